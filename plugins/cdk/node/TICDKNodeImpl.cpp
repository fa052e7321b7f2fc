// The CDK node's lifecycle: initialisation and disposal, the interpreter choice, the controller checks, the
// serial number, the controller-firmware load and the board programming that initialises again.
#include "plugins/cdk/node/TICDKNodeImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/cdk/node/CdkBoardBus.h"

namespace Kestravion::Plugin {

namespace {

// The reset and settle times are milliseconds, while the ready window is in microseconds because
// it is compared with differences of Clock::nowUs.
constexpr unsigned long s_resetLowMs = 500;
constexpr unsigned long s_readySettleMs = 150;
constexpr unsigned long s_readyPollMs = 10;
constexpr long long s_readyWindowMicros = 999999;
constexpr unsigned s_serialBytes = 40;

// Joins three bytes, lowest first, into a 24-bit value: {0x34, 0x12, 0x05} gives 0x051234. The top
// byte of the result is zero.
uint32_t threeBytes(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | static_cast<uint32_t>(bytes[2]) << 16;
}

} // namespace

TICDKNodeImpl::TICDKNodeImpl()
    : DepthNodeInterface(tiCdkNodeGUID)
{
    m_storedConfigurations.reserve(10);
    m_parameterRanges.reserve(10);
}

TICDKNodeImpl::~TICDKNodeImpl() = default;

// Turns a missing device into an exception, so the transfer methods can use the reference
// unchecked. The teardown paths test getAVDeviceProxy themselves, because a node without a device
// must still be disposable.
IO::VideoDeviceProxy& TICDKNodeImpl::proxy() const
{
    IO::VideoDeviceProxy* device = getAVDeviceProxy();
    if (!device)
        throw IOPluginException("no video device proxy");
    return *device;
}

void TICDKNodeImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data)
{
    DepthNodeInterface::initialize(event, store, data);
    // Taken only after the base class has initialised. The mutex is not re-entrant, so everything
    // the sequence calls has to be a form that expects it to be held.
    const Utils::Threading::AutoLock lock(m_mutex);
    runInitializationSequence();
}

void TICDKNodeImpl::runInitializationSequence()
{
    // Cleared on each run, so that getRange again answers 1.0 for a range that cannot be read
    // until a configuration has programmed the sensor.
    m_configurationWritten = false;
    try {
        proxy().open();
    } catch (const PluginException& failure) {
        // Both a missing proxy and a failed open leave as an initialisation failure that keeps the
        // original message.
        throw InitializationPluginException(failure.message());
    }
    // The boards come first because the interpreter choice passes the hardware version to each
    // candidate.
    identifyBoards();
    selectParameterInterpreter();
    loadIntrinsicsOrDefaults();
    loadConfigurations();
    readSerialNumber();
}

void TICDKNodeImpl::dispose()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // The interpreter goes before the device is closed, since its register callbacks reach the
    // board through that device.
    if (m_interpreter)
        m_interpreter->dispose();
    if (getAVDeviceProxy())
        getAVDeviceProxy()->close();
    clearConfigurationTable();
    DepthNodeInterface::dispose();
}

// Tears down what dispose does, but without the lock, which the caller already holds, and without
// disposing the base class, whose event, store and data stay in use. If the sequence throws, the
// exception reaches the caller with the old tables already cleared.
void TICDKNodeImpl::reinitialize()
{
    if (m_interpreter)
        m_interpreter->dispose();
    if (getAVDeviceProxy())
        getAVDeviceProxy()->close();
    clearConfigurationTable();
    runInitializationSequence();
}

// Tries the registered interpreter libraries in the order the manager lists them and keeps the
// first that accepts this hardware and yields its parameter ranges. When none does, it returns
// without an error.
void TICDKNodeImpl::selectParameterInterpreter()
{
    const Core::PluginManager::Reference manager;
    for (const GUID& guid : manager->getGUIDs(IO::ParameterInterpreter::getImplType())) {
        Core::PluginImplPtr<IO::ParameterInterpreter> candidate(guid);
        if (!candidate)
            continue;
        try {
            candidate->initialize(this, readRegisterCallback, writeRegisterCallback,
                                  getDescriptorStore()->getNodeHardwareIDs(), m_hardwareVersion);
            // Set before the ranges are cached, so a failure there finds the member already
            // pointing at the candidate; the handler therefore clears it as well as disposing the
            // candidate.
            m_interpreter = candidate;
            cacheParameterRanges();
            return;
        } catch (const PluginException&) {
            // The candidate refused the board (or failed its ranges): the next library is tried.
            candidate->dispose();
            m_interpreter = {};
        }
    }
}

void TICDKNodeImpl::resetController()
{
    writePin(CdkBoardBus::resetPin, 0);
    Utils::Threading::ThreadBase::sleep(s_resetLowMs);
    writePin(CdkBoardBus::resetPin, 1);
}

void TICDKNodeImpl::waitForControllerReady()
{
    // The settling time is not part of the window: the clock starts after it, so a controller that
    // never gets ready is reported after roughly 1.15 seconds.
    Utils::Threading::ThreadBase::sleep(s_readySettleMs);
    const long long start = Utils::Clock::nowUs();
    while (Utils::Clock::nowUs() - start <= s_readyWindowMicros) {
        if (readPin(CdkBoardBus::readyPin))
            return;
        Utils::Threading::ThreadBase::sleep(s_readyPollMs);
    }
    throw IOPluginException("TFC not ready after one second");
}

// Without controller firmware there is nothing to check, so it returns before touching the
// register.
void TICDKNodeImpl::checkPllLocks()
{
    if (!m_hardwareVersion.tofFirmwareLoaded)
        return;
    Utils::Threading::ThreadBase::sleep(10);
    uint8_t bytes[3] = {};
    readRegister(CdkBoardBus::tfc, CdkBoardBus::pllRegister, bytes, 3);
    // Bit 8 of the firmware version selects which lock bits are required. With that bit clear the
    // mask is 0x38, so a register value of 0x18 fails; with it set the same value passes. Every
    // bit of the mask must be set, and other bits are ignored.
    const uint32_t expected = (m_hardwareVersion.tofFirmwareVersion & 0x100) ? 0x18 : 0x38;
    if ((threeBytes(bytes) & expected) != expected)
        throw IOPluginException("pll locks are not set");
}

void TICDKNodeImpl::readUsbFirmwareVersion()
{
    try {
        uint8_t bytes[2] = {};
        proxy().read(CdkBoardBus::versionRequest, CdkBoardBus::usbFirmwareVersionValue, 0, bytes, 2);
        m_hardwareVersion.usbFirmwareVersion = bytes[0] | bytes[1] << 8;
        m_hardwareVersion.usbFirmwareVersionRead = true;
    } catch (const IOPluginException&) {
        // A failed read is recorded rather than passed on, so initialisation can continue without
        // this version.
        m_hardwareVersion.usbFirmwareVersionRead = false;
    }
}

void TICDKNodeImpl::detectControllerFirmware()
{
    try {
        uint8_t marker[2] = {};
        proxy().read(CdkBoardBus::versionRequest, CdkBoardBus::noFirmwareMarkerValue, 0, marker, 2);
        uint8_t version[3] = {};
        readRegister(CdkBoardBus::tfc, CdkBoardBus::tfcVersionRegister, version, 3);
        const uint32_t value = threeBytes(version);
        // A controller without firmware answers its version register with the marker in the low 16
        // bits. Marker bytes {0x34, 0x12} and version 0x051234 match, so no firmware is loaded;
        // the third byte plays no part.
        if ((value & 0xFFFF) == static_cast<uint32_t>(marker[0] | marker[1] << 8)) {
            m_hardwareVersion.tofFirmwareLoaded = false;
            return;
        }
        m_hardwareVersion.tofFirmwareVersion = value;
        m_hardwareVersion.tofFirmwareLoaded = true;
    } catch (const IOPluginException&) {
        // A transfer failure counts as no firmware, which makes checkPllLocks return early and
        // getRange answer 1.0.
        m_hardwareVersion.tofFirmwareLoaded = false;
    }
}

void TICDKNodeImpl::readSerialNumber()
{
    std::string text;
    // Steps by one UTF-16 code unit, so 40 bytes give at most 20 characters.
    for (unsigned i = 0; i < s_serialBytes; i += 2) {
        const uint8_t byte = readMemoryByte(CdkBoardBus::serialMemory, CdkBoardBus::serialFirstRegister + i);
        // The second byte of each UTF-16 code unit is read too, as the memory is read whole.
        readMemoryByte(CdkBoardBus::serialMemory, CdkBoardBus::serialFirstRegister + i + 1);
        // Zero units are skipped, not taken as the end: 'A', 0, 'B' becomes "AB".
        if (byte != 0)
            text.push_back(static_cast<char>(byte));
    }
    m_serialNumber = Utils::toUpper(text);
}

bool TICDKNodeImpl::readPin(unsigned pin)
{
    uint8_t level = 0;
    proxy().read(CdkBoardBus::pinRequest, static_cast<uint16_t>(pin), 0, &level, 1);
    // Only a level of exactly 1 counts as high.
    return level == 1;
}

void TICDKNodeImpl::writePin(unsigned pin, unsigned level)
{
    proxy().write(CdkBoardBus::pinRequest, static_cast<uint16_t>(pin), static_cast<uint16_t>(level), nullptr,
                  0);
}

void TICDKNodeImpl::resetDevice()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    resetController();
    waitForControllerReady();
}

void TICDKNodeImpl::loadControllerFirmware(const std::vector<uint8_t>& image, bool reinitializeAfter)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    const std::size_t size = image.size();
    // The size is announced in 16-bit words, split into a high and a low half. An image of 200000
    // bytes is 100000 words, sent as 1 and 34464. The announcement has to precede the data.
    proxy().write(CdkBoardBus::firmwareAnnouncement, static_cast<uint16_t>(size >> 17),
                  static_cast<uint16_t>((size >> 1) & 0xFFFF), nullptr, 0);
    proxy().write(CdkBoardBus::firmwareEndpoint, image.data(), static_cast<int>(size));
    if (reinitializeAfter)
        reinitialize();
}

void TICDKNodeImpl::writeBoardIds(const BoardIdentifications& boards)
{
    // The argument's order is 0x56, 0x53, 0x52, 0x54, 0x55; the controller board is written first.
    struct Target
    {
        unsigned address;
        std::size_t entry;
    };
    constexpr Target order[] = {{0x52, 2}, {0x56, 0}, {0x53, 1}, {0x54, 3}, {0x55, 4}};
    const Utils::Threading::AutoLock lock(m_mutex);
    // The lambda runs while this method holds m_mutex, which the thread-safety analysis cannot see
    // through the std::function, hence the exemption.
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        for (const Target& target : order) {
            BoardIdentification board = boards[target.entry];
            if (!board.idFlag)
                continue;
            // Every board gets a format-2 id, whatever format its entry names.
            board.idFormat = 2;
            writeBoardId(target.address, board);
            // m_hardwareVersion still describes the boards as they were before this call, because
            // it is refreshed only by the reinitialisation at the end. The other three addresses
            // have no data area to reset here.
            const BoardVersion* own = target.address == 0x52   ? &m_hardwareVersion.controllerBoard
                                      : target.address == 0x53 ? &m_hardwareVersion.sensorBoard
                                                               : nullptr;
            // A board that had no format-2 id gets an empty data area behind its new one.
            if (own && (!own->present || own->idFormat == 1)) {
                const uint8_t empty = 0;
                writeRegisterBytes(target.address, 11, &empty, 1);
            }
        }
    });
    reinitialize();
}

void TICDKNodeImpl::writeIntrinsics(const std::vector<IntrinsicParametersInternal>& intrinsics)
{
    std::vector<CameraIntrinsics> list;
    for (const IntrinsicParametersInternal& entry : intrinsics)
        list.push_back({FrameFormat_fromResolution(entry.width, entry.height), entry});
    const Utils::Threading::AutoLock lock(m_mutex);
    // The list is built before locking, and the form that expects the lock to be held is used. If
    // storing throws, the node is not reinitialised.
    storeSystemCalibrationLocked(list);
    reinitialize();
}

float TICDKNodeImpl::getPhaseScaling()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // A neutral factor of 1.0 stands in when no interpreter was chosen.
    return m_interpreter ? m_interpreter->getPhaseScaling() : 1.0F;
}

float TICDKNodeImpl::getRange()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_interpreter || !m_hardwareVersion.tofFirmwareLoaded)
        return 1.0F;
    // A sensor whose PLL makes no frequency (the QVGA-D's at reset, before a configuration programs it) has
    // no range yet: it answers as a board without firmware does, so that its node can open and be programmed.
    // The interpreter does not tell that from a read that failed, so the answer is logged; once a
    // configuration has set the frequencies, a failed read is a failure.
    try {
        return m_interpreter->getRange();
    } catch (const IOPluginException& failure) {
        if (m_configurationWritten)
            throw;
        Utils::writeLog(Utils::ZQ_LOG_INFO, "% - the range is 1.0 until a configuration sets it",
                        failure.message());
        return 1.0F;
    }
}

int32_t TICDKNodeImpl::getDVPFrameMode()
{
    // The answer is fixed, but the lock still makes the call wait for a running operation, such as
    // a firmware load, to finish.
    const Utils::Threading::AutoLock lock(m_mutex);
    return 4;
}

ImageRegistrationCalibration TICDKNodeImpl::getImageRegistrationCalibration()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_imageRegistration;
}

std::string TICDKNodeImpl::getSerialNumber() const
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_serialNumber;
}

TICDKNodeImpl::ConfigurationPtr TICDKNodeImpl::getDefaultConfiguration()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_defaultConfiguration;
}

std::vector<TICDKNodeImpl::ConfigurationPtr> TICDKNodeImpl::getConfigurations()
{
    // The vector is copied under the lock, so a later reload of the node's table does not change
    // the caller's list.
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_configurations;
}

HardwareVersionInternal TICDKNodeImpl::getHardwareVersion()
{
    // Returned by value: the caller holds a snapshot that a later reinitialisation does not
    // update.
    const Utils::Threading::AutoLock lock(m_mutex);
    return m_hardwareVersion;
}

} // namespace Kestravion::Plugin
