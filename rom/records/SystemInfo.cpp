// The system information section payload: serialising, reading, comparing and printing it.
#include "rom/records/SystemInfo.h"

#include "foundation/messages/ZQLogger.h"
#include "rom/sections/RomBytes.h"

#include <algorithm>
#include <span>

namespace Kestravion::ROM {

namespace {

enum BlockType : uint8_t
{
    CalibrationToolBlock = 0x02,
    CalibrationTimestampBlock = 0x03,
    LensTypeBlock = 0x04,
    SensorTypeBlock = 0x05,
    IlluminationTypeBlock = 0x06,
    DiffuserTypeBlock = 0x07,
};

void appendBlock(std::vector<uint8_t>& payload, uint8_t type, std::vector<uint8_t> data)
{
    const std::vector<uint8_t> block =
            SerializedDataBlock(type, SerializedDataBlock::s_version, std::move(data)).serialize();
    payload.insert(payload.end(), block.begin(), block.end());
}

void appendBytes(std::vector<uint8_t>& payload, const std::vector<uint8_t>& bytes)
{
    payload.insert(payload.end(), bytes.begin(), bytes.end());
}

// An enumeration is stored as the low 16 bits of its value.
std::vector<uint8_t> enumData(int32_t value)
{
    std::vector<uint8_t> data;
    appendBigEndian(data, static_cast<uint16_t>(value));
    return data;
}

// Reads the 16-bit number of an enumeration block into the item; a block too short for it is skipped.
template <typename E>
void readEnumItem(std::span<const uint8_t> data, E& value, ObjectSource& source)
{
    if (data.size() < 2)
        return;
    value = enum_cast<E, uint16_t>(Utils::BigEndian::load<uint16_t>(data.data()));
    source = OBJECT_SOURCE_DEVICE;
}

} // namespace

SystemInfo::SystemInfo() = default;

SystemInfo::~SystemInfo() = default;

ContainerSectionType SystemInfo::getType() const
{
    return ContainerSectionType::SystemInfo;
}

std::vector<uint8_t> SystemInfo::serialize() const
{
    std::vector<uint8_t> payload;
    if (systemInfoDataSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendBytes(payload, systemInfoData.serialize());
    if (hardwareInfoSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendBytes(payload, hardwareInfo.serialize());
    if (calibrationToolStringSource != OBJECT_SOURCE_IMPLEMENTATION) {
        std::vector<uint8_t> text(calibrationToolString.begin(), calibrationToolString.end());
        text.push_back(0);
        appendBlock(payload, CalibrationToolBlock, std::move(text));
    }
    if (lensTypeSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, LensTypeBlock, enumData(lensType));
    if (sensorTypeSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, SensorTypeBlock, enumData(sensorType));
    if (illuminationTypeSource != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, IlluminationTypeBlock, enumData(illuminationType));
    if (calibrationTimestampSource != OBJECT_SOURCE_IMPLEMENTATION) {
        std::vector<uint8_t> data;
        appendBigEndian(data, calibrationTimestamp);
        appendBlock(payload, CalibrationTimestampBlock, std::move(data));
    }
    return payload;
}

bool SystemInfo::operator==(const SystemInfo& other) const
{
    return systemInfoDataSource == other.systemInfoDataSource && systemInfoData == other.systemInfoData &&
           hardwareInfoSource == other.hardwareInfoSource && hardwareInfo == other.hardwareInfo &&
           calibrationToolStringSource == other.calibrationToolStringSource &&
           calibrationToolString == other.calibrationToolString && lensTypeSource == other.lensTypeSource &&
           lensType == other.lensType && sensorTypeSource == other.sensorTypeSource &&
           sensorType == other.sensorType && illuminationTypeSource == other.illuminationTypeSource &&
           illuminationType == other.illuminationType && diffuserTypeSource == other.diffuserTypeSource &&
           diffuserType == other.diffuserType &&
           calibrationTimestampSource == other.calibrationTimestampSource &&
           calibrationTimestamp == other.calibrationTimestamp;
}

std::unique_ptr<SystemInfo> SystemInfo::deserialize(const std::vector<uint8_t>& payload, uint16_t uid,
                                                    ObjectFactory factory, void* context)
{
    std::unique_ptr<SystemInfo> info =
            createObjectOfClass<SystemInfo>(factory, context, ContainerSectionType::SystemInfo, uid);
    if (!info)
        return nullptr;

    SerializedDataBlock::forEachBlock(payload, [&info](const SerializedDataBlockView& block) {
        const std::span<const uint8_t> data = block.getSerializedData();
        switch (block.getType()) {
        case SystemInfoData::s_blockType:
            if (const auto record = SystemInfoData::fromBlock(block)) {
                info->systemInfoData = *record;
                info->systemInfoDataSource = OBJECT_SOURCE_DEVICE;
            } else {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized SystemInfoData");
            }
            break;
        case KV290HardwareInfoData::s_blockType:
            if (const auto record = KV290HardwareInfoData::fromBlock(block)) {
                info->hardwareInfo = *record;
                info->hardwareInfoSource = OBJECT_SOURCE_DEVICE;
            } else {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized KV290HardwareInfoData");
            }
            break;
        case CalibrationToolBlock:
            info->calibrationToolString = std::string(data.begin(), std::find(data.begin(), data.end(), 0));
            info->calibrationToolStringSource = OBJECT_SOURCE_DEVICE;
            break;
        case CalibrationTimestampBlock:
            if (data.size() >= 4) {
                info->calibrationTimestamp = Utils::BigEndian::load<uint32_t>(data.data());
                info->calibrationTimestampSource = OBJECT_SOURCE_DEVICE;
            }
            break;
        case LensTypeBlock:
            readEnumItem(data, info->lensType, info->lensTypeSource);
            break;
        case SensorTypeBlock:
            readEnumItem(data, info->sensorType, info->sensorTypeSource);
            break;
        case IlluminationTypeBlock:
            readEnumItem(data, info->illuminationType, info->illuminationTypeSource);
            break;
        case DiffuserTypeBlock:
            readEnumItem(data, info->diffuserType, info->diffuserTypeSource);
            break;
        default:
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialize data for %",
                            unsigned{block.getType()});
        }
    });
    return info;
}

std::ostream& operator<<(std::ostream& stream, const SystemInfo& info)
{
    stream << "SystemInfo" << std::endl << "{" << std::endl;
    const auto line = [&stream](const char* label, const auto& value, ObjectSource source) {
        stream << "\t" << label << value << " (" << source << ")" << std::endl;
    };
    line("SystemInfoData: ", info.systemInfoData, info.systemInfoDataSource);
    line("HardwareInfo (Legacy): ", info.hardwareInfo, info.hardwareInfoSource);
    line("Lens Type: ", info.lensType, info.lensTypeSource);
    line("Sensor Type: ", info.sensorType, info.sensorTypeSource);
    line("Illumination Type: ", info.illuminationType, info.illuminationTypeSource);
    line("Diffuser Type: ", info.diffuserType, info.diffuserTypeSource);
    line("Calibration Tool String: ", info.calibrationToolString, info.calibrationToolStringSource);
    line("Calibration Timestamp: ", info.calibrationTimestamp, info.calibrationTimestampSource);
    return stream << "}" << std::endl;
}

} // namespace Kestravion::ROM
