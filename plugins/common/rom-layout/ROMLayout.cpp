// The generic tagged ROM layout of the depth node plug-ins: identity, system calibration, per-configuration
// calibrations and overheating diagnostics, read once from the ROM sections and written back section by
// section.
#include "plugins/common/rom-layout/ROMLayout.h"

#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugins/common/rom-layout/ROMAccessor.h"
#include "rom/records/Diagnostic.h"
#include "rom/sections/ChunkedMemoryManager.h"
#include "rom/sections/Container.h"
#include "rom/sections/ROM.h"

#include <utility>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_WARNING;

// Keeps decoded copies of the ROM's sections in members and answers the getters from them.
// initialize stacks accessor, memory manager, container and ROM, then fills the members from the
// sections, or takes factory defaults when the ROM holds no initialised content. The setters write
// through m_rom first and update the member only afterwards, so a write that throws leaves the
// cached value as it was. Items marked as USER data for the write are marked DEVICE in the cached
// copy. initialize has to run before any setter, since they use m_rom unchecked.
constexpr uint16_t s_systemInfoUid = 1;
constexpr uint16_t s_systemCalibrationUid = 2;
// The overheating counters are stored twice, under 3 and 4, so that one unreadable section does
// not lose them. loadCalibrations relies on the four fixed uids being contiguous.
constexpr uint16_t s_firstDiagnosticUid = 3;
constexpr uint16_t s_secondDiagnosticUid = 4;
constexpr uint8_t s_sectionFlags = 1;
constexpr float s_millimetresPerMetre = 1000.0F;

// Narrows an owned object to T. A null pointer or an object of another class gives null, and the
// rejected object is destroyed with the parameter.
template <typename T>
std::unique_ptr<T> ofClass(std::unique_ptr<ROM::Object> object)
{
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        return nullptr;
    // Ownership moves to the new pointer; without the release both would delete the object.
    object.release();
    return std::unique_ptr<T>(typed);
}

// Applied to cached copies after a write: what was USER data is now what the device holds. Other
// sources keep their value.
void deviceWhenUser(ROM::ObjectSource& source)
{
    if (source == ROM::OBJECT_SOURCE_USER)
        source = ROM::OBJECT_SOURCE_DEVICE;
}

std::vector<CameraIntrinsics> toCameraIntrinsics(const std::vector<ROM::IntrinsicsData>& list)
{
    std::vector<CameraIntrinsics> result;
    result.reserve(list.size());
    for (const ROM::IntrinsicsData& entry : list) {
        CameraIntrinsics intrinsics;
        // An unsupported resolution throws here, so one such entry fails the whole conversion and
        // with it getSystemCalibration.
        intrinsics.frameFormat = FrameFormat_fromResolution(entry.getWidth(), entry.getHeight());
        // The order is that of the parameter struct: k3 comes before p1 and p2.
        intrinsics.parameters = {entry.getWidth(), entry.getHeight(), entry.getFx(), entry.getFy(),
                                 entry.getCx(),    entry.getCy(),     entry.getK1(), entry.getK2(),
                                 entry.getK3(),    entry.getP1(),     entry.getP2()};
        result.push_back(intrinsics);
    }
    return result;
}

std::vector<ROM::IntrinsicsData> toIntrinsicsData(ROM::IntrinsicsData::Type type,
                                                  const std::vector<CameraIntrinsics>& list)
{
    std::vector<ROM::IntrinsicsData> result;
    result.reserve(list.size());
    for (const CameraIntrinsics& entry : list)
        result.emplace_back(type, entry);
    return result;
}

} // namespace

ROMLayout::ROMLayout() = default;

// Takes the stack down from the top, because each layer works on the one below it. m_rom is null
// when initialize never got as far as creating it.
ROMLayout::~ROMLayout()
{
    if (m_rom) {
        // An exception leaving a destructor would end the process, so a PluginException from
        // dispose is only logged and the layers are still released.
        try {
            m_rom->dispose();
        } catch (const PluginException& failure) {
            writeLog(ZQ_LOG_WARNING, "ROMLayout: disposing the ROM failed: %", failure.what());
        }
    }
    m_rom.reset();
    m_container.reset();
    m_memoryManager.reset();
    m_accessor.reset();
}

// Wraps the node in an accessor limited to [start, end) and hands over to the overload below. The
// node must outlive this layout.
bool ROMLayout::initialize(Core::DepthNodeInterface& node, uint32_t start, uint32_t end, uint32_t chunk,
                           bool headerAtStart, ROM::ObjectFactory factory, void* context)
{
    return initialize(std::make_unique<ROMAccessor>(node, start, end), start, end, chunk, headerAtStart,
                      factory, context);
}

// Returns true when the sections were loaded from the ROM, false when it is not initialised and
// the defaults stand in. Nothing is written to the ROM by this code in the second case; a later
// setter does that. Failures of the ROM layers pass to the caller.
bool ROMLayout::initialize(std::unique_ptr<ROM::Accessor> accessor, uint32_t start, uint32_t end,
                           uint32_t chunk, bool headerAtStart, ROM::ObjectFactory factory, void* context)
{
    // The order of the tests matters: end - start is unsigned and is only evaluated once end is
    // known to be larger. A chunk as large as the whole region passes.
    if (end <= start || chunk == 0 || chunk > end - start)
        throw ArgumentPluginException("ROMLayout: the ROM region must be larger than one chunk");
    // The context belongs to the caller's factory, so the built-in one gets null instead.
    m_factory = factory ? factory : ROM::createROMObject;
    m_factoryContext = factory ? context : nullptr;
    m_accessor = std::move(accessor);
    // The manager takes a length, not an end address. Each layer is built on the one before it, so
    // this sequence cannot be changed.
    m_memoryManager = std::make_unique<ROM::ChunkedMemoryManager>(*m_accessor, start, end - start, chunk,
                                                                  headerAtStart);
    m_container = std::make_unique<ROM::Container>(*m_memoryManager);
    m_rom = std::make_unique<ROM::ROM>(m_container.get());
    m_rom->initialize(m_factory, m_factoryContext);

    if (m_rom->romInitialized()) {
        loadSystemInfo();
        loadSystemCalibration();
        loadCalibrations();
        loadDiagnosticData();
        return true;
    }
    // System info and system calibration take factory defaults, and keep their present value if
    // the factory gives nothing of the right class. No calibrations are loaded, so getCalibration
    // answers with defaults.
    if (auto info = ofClass<ROM::SystemInfo>(
                m_factory(m_factoryContext, ROM::ContainerSectionType::SystemInfo, s_systemInfoUid)))
        m_systemInfo = *info;
    if (auto calibration = ofClass<ROM::SystemCalibration>(m_factory(
                m_factoryContext, ROM::ContainerSectionType::SystemCalibration, s_systemCalibrationUid)))
        m_systemCalibration = *calibration;
    return false;
}

// Turns the ArgumentPluginException of a failed lookup into null, so callers can fall back. Other
// exceptions pass, and so end the load.
std::unique_ptr<ROM::Object> ROMLayout::findObject(uint16_t uid) const
{
    try {
        return m_rom->get(uid);
    } catch (const ArgumentPluginException&) {
        return nullptr;
    }
}

// Falls back in three steps: the ROM's section, the factory's default, a default-constructed
// object. A section of another class counts as absent.
void ROMLayout::loadSystemInfo()
{
    auto info = ofClass<ROM::SystemInfo>(findObject(s_systemInfoUid));
    if (!info) {
        info = ofClass<ROM::SystemInfo>(
                m_factory(m_factoryContext, ROM::ContainerSectionType::SystemInfo, s_systemInfoUid));
    }
    m_systemInfo = info ? *info : ROM::SystemInfo();
}

// The same three steps as loadSystemInfo, for section 2.
void ROMLayout::loadSystemCalibration()
{
    auto calibration = ofClass<ROM::SystemCalibration>(findObject(s_systemCalibrationUid));
    if (!calibration) {
        calibration = ofClass<ROM::SystemCalibration>(m_factory(
                m_factoryContext, ROM::ContainerSectionType::SystemCalibration, s_systemCalibrationUid));
    }
    m_systemCalibration = calibration ? *calibration : ROM::SystemCalibration();
}

void ROMLayout::loadCalibrations()
{
    for (const uint16_t uid : m_rom->getUIDs()) {
        // Uids 1 to 4 have loaders of their own. Any other uid, 0 included, is kept if its object
        // is a Configuration and skipped if not.
        if (uid >= s_systemInfoUid && uid <= s_secondDiagnosticUid)
            continue;
        if (auto calibration = ofClass<ROM::Configuration>(m_rom->get(uid)))
            m_calibrations.insert_or_assign(uid, *calibration);
    }
}

void ROMLayout::loadDiagnosticData()
{
    const auto first = ofClass<ROM::Diagnostic>(findObject(s_firstDiagnosticUid));
    const auto second = ofClass<ROM::Diagnostic>(findObject(s_secondDiagnosticUid));
    // The first copy wins when both are readable; their counters are not compared. This pointer
    // refers into first or second, which must live until the counters have been copied.
    const ROM::Diagnostic* found = first ? first.get() : second.get();
    if (!found) {
        writeLog(ZQ_LOG_WARNING, "readDiagnosticData: diagnostic blocks not present");
        m_diagnosticData.setStatus(DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE);
        return;
    }
    const ROM::OverheatingDiagnosticData& counters = found->getOverheatingDiagnosticData();
    // Both sections give VALID. If only section 4 can be read, with counters 3 and 1, the result
    // is 3 and 1 marked PARTIALLY_CORRUPTED.
    m_diagnosticData = DiagnosticData(counters.getSoftCounter(), counters.getHardCounter(),
                                      first && second ? DiagnosticData::DIAGNOSTIC_DATA_VALID
                                                      : DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED);
}

ROM::Configuration ROMLayout::getCalibration(uint16_t uid)
{
    if (const auto entry = m_calibrations.find(uid); entry != m_calibrations.end())
        return entry->second;
    writeLog(ZQ_LOG_WARNING,
             "Couldn't find matching calibration for % - using default calibration value instead", uid);
    // The default is not put into m_calibrations, so each call for an unknown uid warns again and
    // asks the factory again. A factory without a Configuration for it leaves an empty one.
    if (auto calibration = ofClass<ROM::Configuration>(
                m_factory(m_factoryContext, ROM::ContainerSectionType::Configuration, uid)))
        return *calibration;
    return {};
}

void ROMLayout::setCalibration(uint16_t uid, ROM::Configuration calibration)
{
    // The write comes before the loop so that the ROM gets the sources as the caller set them; the
    // calibration is a by-value copy, so the caller's object stays unchanged.
    m_rom->set(uid, &calibration, s_sectionFlags);
    for (ROM::ObjectSource* source :
         {&calibration.m_phaseOffset1Source, &calibration.m_phaseOffset2Source,
          &calibration.m_temperatureCalibration1Source, &calibration.m_temperatureCompensation1Source,
          &calibration.m_cyclicErrorCorrection1Source, &calibration.m_cyclicErrorCorrection2Source,
          &calibration.m_gradientDistortionCorrection1Source,
          &calibration.m_gradientDistortionCorrection2Source})
        deviceWhenUser(*source);
    m_calibrations.insert_or_assign(uid, std::move(calibration));
}

// Builds a new record from the cached calibration on each call, so changing the result affects
// nothing until it goes through setSystemCalibration.
ImageRegistrationCalibration ROMLayout::getSystemCalibration() const
{
    ImageRegistrationCalibration record;
    record.depthIntrinsics = toCameraIntrinsics(m_systemCalibration.getDepthIntrinsics());
    record.colorIntrinsics = toCameraIntrinsics(m_systemCalibration.getColorIntrinsics());
    record.depthIntrinsicsSource = m_systemCalibration.getDepthIntrinsicsSource();
    record.colorIntrinsicsSource = m_systemCalibration.getColorIntrinsicsSource();
    record.extrinsicsSource = m_systemCalibration.getExtrinsicsSource();
    const ROM::ExtrinsicsData& extrinsics = m_systemCalibration.getExtrinsics();
    // The ROM stores the translation in millimetres and the record uses metres: 52 becomes 0.052.
    record.extrinsics = {extrinsics.getR11(),
                         extrinsics.getR12(),
                         extrinsics.getR13(),
                         extrinsics.getR21(),
                         extrinsics.getR22(),
                         extrinsics.getR23(),
                         extrinsics.getR31(),
                         extrinsics.getR32(),
                         extrinsics.getR33(),
                         extrinsics.getT1() / s_millimetresPerMetre,
                         extrinsics.getT2() / s_millimetresPerMetre,
                         extrinsics.getT3() / s_millimetresPerMetre};
    return record;
}

void ROMLayout::setSystemCalibration(const ImageRegistrationCalibration& record)
{
    const ExtrinsicParametersInternal& r = record.extrinsics;
    // The reverse of getSystemCalibration: 0.052 metres is written as 52 millimetres.
    const ROM::ExtrinsicsData extrinsics(r.R11, r.R12, r.R13, r.R21, r.R22, r.R23, r.R31, r.R32, r.R33,
                                         r.T1 * s_millimetresPerMetre, r.T2 * s_millimetresPerMetre,
                                         r.T3 * s_millimetresPerMetre);
    // The record has no accelerometer part, so zeros fill that argument.
    ROM::SystemCalibration calibration(ROM::AccelerometerData(0, 0, 0), extrinsics,
                                       toIntrinsicsData(ROM::IntrinsicsData::DEPTH, record.depthIntrinsics),
                                       toIntrinsicsData(ROM::IntrinsicsData::COLOR, record.colorIntrinsics),
                                       record.depthIntrinsicsSource, record.colorIntrinsicsSource,
                                       record.extrinsicsSource, ROM::OBJECT_SOURCE_IMPLEMENTATION);
    m_rom->set(s_systemCalibrationUid, &calibration, s_sectionFlags);
    // These sources are reached through a getter and a setter, so member pointer pairs replace the
    // list of addresses that setCalibration uses.
    for (auto [get, set] : {std::pair{&ROM::SystemCalibration::getDepthIntrinsicsSource,
                                      &ROM::SystemCalibration::setDepthIntrinsicsSource},
                            std::pair{&ROM::SystemCalibration::getColorIntrinsicsSource,
                                      &ROM::SystemCalibration::setColorIntrinsicsSource},
                            std::pair{&ROM::SystemCalibration::getExtrinsicsSource,
                                      &ROM::SystemCalibration::setExtrinsicsSource}}) {
        ROM::ObjectSource source = (calibration.*get)();
        deviceWhenUser(source);
        (calibration.*set)(source);
    }
    m_systemCalibration = calibration;
}

// Shared path of the single-item setters. change edits the given object and returns a reference to
// the source mark of the item it touched; the reference must point into that object, because it is
// used again after the write.
template <typename Change>
void ROMLayout::changeSystemInfo(Change change)
{
    // Starts from the section in the ROM, not from m_systemInfo, so the other items are written
    // back as stored there. Without a readable section it starts from an empty object, not from
    // the factory's default.
    auto info = ofClass<ROM::SystemInfo>(findObject(s_systemInfoUid));
    if (!info)
        info = std::make_unique<ROM::SystemInfo>();
    ROM::ObjectSource& source = change(*info);
    // The item is USER data only while it is being written; the mark changes to DEVICE before the
    // object is cached.
    source = ROM::OBJECT_SOURCE_USER;
    m_rom->set(s_systemInfoUid, info.get(), s_sectionFlags);
    source = ROM::OBJECT_SOURCE_DEVICE;
    m_systemInfo = *info;
}

uint16_t ROMLayout::getPrvNumber() const
{
    return m_systemInfo.systemInfoData.getPrvNumber();
}

void ROMLayout::setPrvNumber(uint16_t prvNumber)
{
    // The explicit reference return type is required: a deduced one would return a copy of the
    // mark, which changeSystemInfo could not bind.
    changeSystemInfo([prvNumber](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        // The number shares one data block and one source mark with the production id and the
        // GUID, so the block is copied with the others intact, and the whole block is marked.
        ROM::SystemInfoData data = info.systemInfoData;
        data.setPrvNumber(prvNumber);
        info.systemInfoData = data;
        return info.systemInfoDataSource;
    });
}

std::string ROMLayout::getProductionId() const
{
    return m_systemInfo.systemInfoData.getProductionId();
}

void ROMLayout::setProductionId(const std::string& productionId)
{
    // Capturing by reference is enough, as the lambda runs before this call returns.
    changeSystemInfo([&productionId](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        ROM::SystemInfoData data = info.systemInfoData;
        data.setProductionId(productionId);
        info.systemInfoData = data;
        return info.systemInfoDataSource;
    });
}

ROM::LensType ROMLayout::getLensType() const
{
    return m_systemInfo.lensType;
}

void ROMLayout::setLensType(ROM::LensType type)
{
    // The lens type has its own source mark, so the system info data and the other types keep
    // theirs. The three setters for sensor, illumination and diffuser work the same way.
    changeSystemInfo([type](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        info.lensType = type;
        return info.lensTypeSource;
    });
}

ROM::SensorType ROMLayout::getSensorType() const
{
    return m_systemInfo.sensorType;
}

void ROMLayout::setSensorType(ROM::SensorType type)
{
    changeSystemInfo([type](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        info.sensorType = type;
        return info.sensorTypeSource;
    });
}

ROM::IlluminationType ROMLayout::getIlluminationType() const
{
    return m_systemInfo.illuminationType;
}

void ROMLayout::setIlluminationType(ROM::IlluminationType type)
{
    changeSystemInfo([type](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        info.illuminationType = type;
        return info.illuminationTypeSource;
    });
}

ROM::DiffuserType ROMLayout::getDiffuserType() const
{
    return m_systemInfo.diffuserType;
}

void ROMLayout::setDiffuserType(ROM::DiffuserType type)
{
    changeSystemInfo([type](ROM::SystemInfo& info) -> ROM::ObjectSource& {
        info.diffuserType = type;
        return info.diffuserTypeSource;
    });
}

ROM::SystemInfo ROMLayout::getSystemInfo() const
{
    return m_systemInfo;
}

ROM::AccelerometerData ROMLayout::getAccelerometerCalibration() const
{
    return m_systemCalibration.getAccelerometerCalibration();
}

DiagnosticData ROMLayout::getDiagnosticData() const
{
    return m_diagnosticData;
}

// Writes changed counters to both sections. Data that was never loaded, is unavailable or has not
// changed is ignored without a message, which also spares the ROM needless writes.
void ROMLayout::setDiagnosticData(DiagnosticData data)
{
    const DiagnosticData::DiagnosticDataStatus status = data.getStatus();
    if (status == DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED ||
        status == DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE || !data.changedSinceLastRead())
        return;
    const ROM::Diagnostic diagnostic(
            ROM::OverheatingDiagnosticData(data.getSoftOverheatingCount(), data.getHardOverheatingCount()),
            ROM::OBJECT_SOURCE_USER);
    // Section 3 is written first, the copy that loadDiagnosticData prefers. If either write
    // throws, m_diagnosticData keeps its old value.
    m_rom->set(s_firstDiagnosticUid, &diagnostic, s_sectionFlags);
    m_rom->set(s_secondDiagnosticUid, &diagnostic, s_sectionFlags);
    // Cached as passed in, status included.
    m_diagnosticData = data;
}

void ROMLayout::writeSystemInfo(const ROM::SystemInfo& info, GUID guid)
{
    ROM::SystemInfo copy = info;
    // The GUID is stamped only on data the user supplied; data with another source keeps the GUID
    // it has. This must precede the write, and it works on a copy, so the caller's info is not
    // changed.
    if (copy.systemInfoDataSource == ROM::OBJECT_SOURCE_USER)
        copy.systemInfoData.setGUID(guid);
    m_rom->set(s_systemInfoUid, &copy, s_sectionFlags);
    // Unlike changeSystemInfo, this writes a complete object in which several items may be marked
    // USER, so all seven marks are visited.
    for (ROM::ObjectSource* source :
         {&copy.calibrationTimestampSource, &copy.calibrationToolStringSource, &copy.systemInfoDataSource,
          &copy.lensTypeSource, &copy.sensorTypeSource, &copy.illuminationTypeSource,
          &copy.diffuserTypeSource})
        deviceWhenUser(*source);
    m_systemInfo = copy;
}

} // namespace Kestravion::Plugin
