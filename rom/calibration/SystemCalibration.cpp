// The system calibration section payload: serialising, reading and printing it.
#include "rom/calibration/SystemCalibration.h"

#include "foundation/messages/ZQLogger.h"

#include <optional>

namespace Kestravion::ROM {

namespace {

void appendSerialized(std::vector<uint8_t>& payload, const std::vector<uint8_t>& bytes)
{
    payload.insert(payload.end(), bytes.begin(), bytes.end());
}

} // namespace

SystemCalibration::SystemCalibration()
    : m_extrinsics(ExtrinsicsData::identity())
    , m_accelerometerCalibration(0, 0, 0)
{}

SystemCalibration::SystemCalibration(AccelerometerData accelerometerCalibration, ExtrinsicsData extrinsics,
                                     std::vector<IntrinsicsData> depthIntrinsics,
                                     std::vector<IntrinsicsData> colorIntrinsics,
                                     ObjectSource depthIntrinsicsSource, ObjectSource colorIntrinsicsSource,
                                     ObjectSource extrinsicsSource,
                                     ObjectSource accelerometerCalibrationSource)
    : m_depthIntrinsicsSource(depthIntrinsicsSource)
    , m_depthIntrinsics(std::move(depthIntrinsics))
    , m_colorIntrinsicsSource(colorIntrinsicsSource)
    , m_colorIntrinsics(std::move(colorIntrinsics))
    , m_extrinsicsSource(extrinsicsSource)
    , m_extrinsics(std::move(extrinsics))
    , m_accelerometerCalibrationSource(accelerometerCalibrationSource)
    , m_accelerometerCalibration(std::move(accelerometerCalibration))
{}

SystemCalibration::~SystemCalibration() = default;

ContainerSectionType SystemCalibration::getType() const
{
    return ContainerSectionType::SystemCalibration;
}

std::vector<uint8_t> SystemCalibration::serialize() const
{
    std::vector<uint8_t> payload;
    if (m_depthIntrinsicsSource != OBJECT_SOURCE_IMPLEMENTATION) {
        for (const IntrinsicsData& entry : m_depthIntrinsics)
            appendSerialized(payload, entry.serialize());
    }
    if (m_colorIntrinsicsSource != OBJECT_SOURCE_IMPLEMENTATION) {
        for (const IntrinsicsData& entry : m_colorIntrinsics)
            appendSerialized(payload, entry.serialize());
    }
    if (m_extrinsicsSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendSerialized(payload, m_extrinsics.serialize());
    if (m_accelerometerCalibrationSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendSerialized(payload, m_accelerometerCalibration.serialize());
    return payload;
}

std::vector<IntrinsicsData> SystemCalibration::getDepthIntrinsics() const
{
    return m_depthIntrinsics;
}

std::vector<IntrinsicsData> SystemCalibration::getColorIntrinsics() const
{
    return m_colorIntrinsics;
}

const ExtrinsicsData& SystemCalibration::getExtrinsics() const
{
    return m_extrinsics;
}

const AccelerometerData& SystemCalibration::getAccelerometerCalibration() const
{
    return m_accelerometerCalibration;
}

void SystemCalibration::setDepthIntrinsics(const std::vector<IntrinsicsData>& intrinsics)
{
    m_depthIntrinsics = intrinsics;
}

void SystemCalibration::setColorIntrinsics(const std::vector<IntrinsicsData>& intrinsics)
{
    m_colorIntrinsics = intrinsics;
}

void SystemCalibration::setExtrinsics(ExtrinsicsData extrinsics)
{
    m_extrinsics = extrinsics;
}

void SystemCalibration::setAccelerometerCalibration(AccelerometerData calibration)
{
    m_accelerometerCalibration = calibration;
}

ObjectSource SystemCalibration::getDepthIntrinsicsSource() const
{
    return m_depthIntrinsicsSource;
}

ObjectSource SystemCalibration::getColorIntrinsicsSource() const
{
    return m_colorIntrinsicsSource;
}

ObjectSource SystemCalibration::getExtrinsicsSource() const
{
    return m_extrinsicsSource;
}

ObjectSource SystemCalibration::getAccelerometerCalibrationSource() const
{
    return m_accelerometerCalibrationSource;
}

void SystemCalibration::setDepthIntrinsicsSource(ObjectSource source)
{
    m_depthIntrinsicsSource = source;
}

void SystemCalibration::setColorIntrinsicsSource(ObjectSource source)
{
    m_colorIntrinsicsSource = source;
}

void SystemCalibration::setExtrinsicsSource(ObjectSource source)
{
    m_extrinsicsSource = source;
}

void SystemCalibration::setAccelerometerCalibrationSource(ObjectSource source)
{
    m_accelerometerCalibrationSource = source;
}

std::unique_ptr<SystemCalibration> SystemCalibration::deserialize(const std::vector<uint8_t>& data,
                                                                  uint16_t uid, ObjectFactory factory,
                                                                  void* userData)
{
    std::optional<std::vector<IntrinsicsData>> depthIntrinsics;
    std::optional<std::vector<IntrinsicsData>> colorIntrinsics;
    std::optional<ExtrinsicsData> extrinsics;
    std::optional<AccelerometerData> accelerometer;

    SerializedDataBlock::forEachBlock(data, [&](const SerializedDataBlockView& block) {
        switch (block.getType()) {
        case IntrinsicsData::s_depthBlockType:
        case IntrinsicsData::s_colorBlockType:
            if (const auto entry = IntrinsicsData::fromBlock(block)) {
                auto& list = block.getType() == IntrinsicsData::s_depthBlockType ? depthIntrinsics
                                                                                 : colorIntrinsics;
                if (!list)
                    list.emplace();
                list->push_back(*entry);
            } else {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized IntrinsicsData");
            }
            break;
        case ExtrinsicsData::s_blockType:
            if (const auto entry = ExtrinsicsData::fromBlock(block))
                extrinsics = *entry;
            else
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized ExtrinsicsData");
            break;
        case AccelerometerData::s_blockType:
            if (const auto entry = AccelerometerData::fromBlock(block))
                accelerometer = *entry;
            else
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized AccelerometerData");
            break;
        default:
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialize data for %",
                            unsigned{block.getType()});
        }
    });

    std::unique_ptr<SystemCalibration> calibration = createObjectOfClass<SystemCalibration>(
            factory, userData, ContainerSectionType::SystemCalibration, uid);
    if (!calibration)
        return nullptr;
    if (accelerometer) {
        calibration->setAccelerometerCalibration(*accelerometer);
        calibration->setAccelerometerCalibrationSource(OBJECT_SOURCE_DEVICE);
    }
    if (colorIntrinsics) {
        calibration->setColorIntrinsics(*colorIntrinsics);
        calibration->setColorIntrinsicsSource(OBJECT_SOURCE_DEVICE);
    }
    if (depthIntrinsics) {
        calibration->setDepthIntrinsics(*depthIntrinsics);
        calibration->setDepthIntrinsicsSource(OBJECT_SOURCE_DEVICE);
    }
    if (extrinsics) {
        calibration->setExtrinsics(*extrinsics);
        calibration->setExtrinsicsSource(OBJECT_SOURCE_DEVICE);
    }
    return calibration;
}

std::ostream& operator<<(std::ostream& stream, const SystemCalibration& calibration)
{
    stream << "SystemCalibration" << std::endl << "{" << std::endl;
    stream << "\t[Depth] " << calibration.getDepthIntrinsics() << "\t\t("
           << calibration.getDepthIntrinsicsSource() << ")" << std::endl;
    stream << "\t[Color] " << calibration.getColorIntrinsics() << "\t\t("
           << calibration.getColorIntrinsicsSource() << ")" << std::endl;
    stream << "\t" << calibration.getExtrinsics() << " (" << calibration.getExtrinsicsSource() << ")"
           << std::endl;
    stream << "\t" << calibration.getAccelerometerCalibration() << " ("
           << calibration.getAccelerometerCalibrationSource() << ")" << std::endl;
    return stream << "}" << std::endl;
}

} // namespace Kestravion::ROM
