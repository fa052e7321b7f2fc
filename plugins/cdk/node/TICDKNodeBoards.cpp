// The CDK node's board stack: identification, the one-byte memory forms, the write-protection bracket, the
// intrinsics table of the sensor board and the serial number.
#include "plugins/cdk/node/TICDKNodeImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugins/cdk/node/BoardId.h"
#include "plugins/cdk/node/CdkBoardBus.h"
#include "plugins/cdk/node/Intrinsics.h"

namespace Kestravion::Plugin {

namespace {

// Applied after every single byte, so a 40-byte record takes at least 200 ms to write. Callers
// that hold m_mutex hold it for all of that time.
constexpr unsigned long s_writePauseMs = 5;

// The board id starts at register 0, so its length is also the first register of the data behind
// it. Any format other than 1 counts as the longer form, the same split that controllerFormatTwo
// makes.
unsigned dataAddressBehind(const BoardVersion& board)
{
    return board.idFormat == 1 ? BoardId::s_formatOneLength : BoardId::s_formatTwoLength;
}

} // namespace

uint8_t TICDKNodeImpl::readMemoryByte(unsigned address, unsigned registerAddress)
{
    uint8_t byte = 0;
    readRegister(static_cast<uint16_t>(address), registerAddress, &byte, 1);
    return byte;
}

// Each byte is its own transfer followed by the pause. If a transfer throws, the bytes before it
// are already in the memory, which is why the callers order their writes so that a half-written
// slot is marked free.
void TICDKNodeImpl::writeRegisterBytes(unsigned address, unsigned firstRegister, const uint8_t* bytes,
                                       std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        writeRegister(static_cast<uint16_t>(address), static_cast<uint32_t>(firstRegister + i), bytes + i, 1);
        Utils::Threading::ThreadBase::sleep(s_writePauseMs);
    }
}

void TICDKNodeImpl::setRomWriteProtection(bool on)
{
    proxy().write(CdkBoardBus::pinRequest, CdkBoardBus::protectionPin, on ? 1 : 0, nullptr, 0);
}

// Runs write with the protection pin released, where the USB firmware is recent enough to have
// one; on older firmware write simply runs. On a PluginException the protection is switched back
// on before the failure goes on to the caller. Whatever type was thrown inside, it leaves as an
// IOPluginException, so checks whose exception type matters to the caller belong before this call.
void TICDKNodeImpl::withWriteProtectionOff(const std::function<void()>& write)
{
    const bool bracket = m_hardwareVersion.usbFirmwareVersion >= CdkBoardBus::protectionFirmware;
    try {
        if (bracket)
            setRomWriteProtection(false);
        write();
        if (bracket)
            setRomWriteProtection(true);
    } catch (const PluginException& failure) {
        if (bracket) {
            try {
                setRomWriteProtection(true);
            } catch (const PluginException&) {
                // The write's own failure is the one the caller needs to see.
            }
        }
        throw IOPluginException(failure.message());
    }
}

// The id is read into a local first, so a failed read leaves the old fields of board alone and
// only clears present. A board that does not answer is therefore a normal result, not an error for
// the caller; exceptions other than IOPluginException still pass through.
void TICDKNodeImpl::readBoardVersion(unsigned address, BoardVersion& board)
{
    try {
        const BoardVersion read = BoardId::read(
                [&](unsigned registerAddress) KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
                    return readMemoryByte(address, registerAddress);
                },
                0);
        board = read;
        board.present = true;
    } catch (const IOPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to read board version 0x%{:x}", address);
        board.present = false;
    }
}

// Missing boards are tolerated, but a failure in the firmware steps ends the initialisation. A
// data address is set only for a board that answered, so code using one has to look at present
// first. The addresses depend on the id format and must be known before the intrinsics or the
// configurations are loaded.
void TICDKNodeImpl::identifyBoards()
{
    readBoardVersion(0x56, m_hardwareVersion.board56);
    readBoardVersion(CdkBoardBus::sensorMemory, m_hardwareVersion.sensorBoard);
    readBoardVersion(CdkBoardBus::controllerMemory, m_hardwareVersion.controllerBoard);
    readBoardVersion(0x54, m_hardwareVersion.board54);
    readBoardVersion(0x55, m_hardwareVersion.board55);
    if (m_hardwareVersion.sensorBoard.present)
        m_intrinsicsDataAddress = dataAddressBehind(m_hardwareVersion.sensorBoard);
    if (m_hardwareVersion.controllerBoard.present)
        m_configurationDataAddress = dataAddressBehind(m_hardwareVersion.controllerBoard);
    try {
        readUsbFirmwareVersion();
        waitForControllerReady();
        detectControllerFirmware();
    } catch (const IOPluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
}

// The buffer has the format-2 length whatever format is given, and goes out from register 0, where
// readBoardVersion looks for it.
void TICDKNodeImpl::writeBoardId(unsigned address, const BoardIdentification& board)
{
    BoardId_v2 id;
    id.moduleType = board.moduleType;
    id.hwVersion = board.hwVersion;
    id.idValue = board.idValue;
    char bytes[BoardId::s_formatTwoLength];
    id.marshal(bytes, sizeof bytes);
    // The format byte is the one given; the CRC always follows.
    bytes[0] = static_cast<char>(board.idFormat);
    writeRegisterBytes(address, 0, reinterpret_cast<const uint8_t*>(bytes), sizeof bytes);
}

// The principal point is the middle of the 320 by 240 image, and the frame format has to name that
// same size. The source value marks the numbers as built in, not read from the board.
void TICDKNodeImpl::setDefaultIntrinsics()
{
    IntrinsicParametersInternal parameters;
    parameters.width = 320;
    parameters.height = 240;
    parameters.fx = 224.5F;
    parameters.fy = 230.5F;
    parameters.cx = 160.0F;
    parameters.cy = 120.0F;
    m_imageRegistration.depthIntrinsics = {{FRAME_FORMAT_QVGA, parameters}};
    m_imageRegistration.depthIntrinsicsSource = ROM::OBJECT_SOURCE_IMPLEMENTATION;
}

// The list is emptied and its source reset before the read, and the source becomes the device only
// after everything has succeeded. A failure thus leaves an empty list that does not claim to come
// from the board. A record size without a frame format also ends as an
// InitializationPluginException.
void TICDKNodeImpl::loadIntrinsics()
{
    m_imageRegistration.depthIntrinsics.clear();
    m_imageRegistration.depthIntrinsicsSource = ROM::OBJECT_SOURCE_IMPLEMENTATION;
    try {
        const std::vector<Intrinsics> records = IntrinsicsTable::read(
                [&](unsigned registerAddress) KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
                    return readMemoryByte(CdkBoardBus::sensorMemory, registerAddress);
                },
                m_intrinsicsDataAddress, m_hardwareVersion.sensorBoard.idFormat >= 2);
        m_imageRegistration.depthIntrinsics = IntrinsicsTable::toCameraIntrinsics(records);
    } catch (const InitializationPluginException&) {
        throw;
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
    m_imageRegistration.depthIntrinsicsSource = ROM::OBJECT_SOURCE_DEVICE;
}

// A missing board and an unreadable table end alike, with the built-in record in place, so
// depthIntrinsics is not left empty by the failed load.
void TICDKNodeImpl::loadIntrinsicsOrDefaults()
{
    if (!m_hardwareVersion.sensorBoard.present) {
        setDefaultIntrinsics();
        return;
    }
    try {
        loadIntrinsics();
    } catch (const PluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "Failed to load camera intrinsics parameters for the current setup");
        setDefaultIntrinsics();
    }
}

void TICDKNodeImpl::storeSystemCalibration(const std::vector<CameraIntrinsics>& intrinsics)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    storeSystemCalibrationLocked(intrinsics);
}

// The caller holds m_mutex. The size check is made here although build repeats it, because an
// exception thrown inside withWriteProtectionOff would reach the caller as an IOPluginException
// instead.
void TICDKNodeImpl::storeSystemCalibrationLocked(const std::vector<CameraIntrinsics>& intrinsics)
{
    if (!m_hardwareVersion.sensorBoard.present)
        throw InvalidOperationPluginException("cannot store system calibration - no sensor board found");
    const bool withCrc = m_hardwareVersion.sensorBoard.idFormat >= 2;
    // A list that cannot end below register 256 would wrap onto the board id: refused before any write.
    if (!IntrinsicsTable::fits(m_intrinsicsDataAddress, intrinsics.size(), withCrc))
        throw ArgumentPluginException(
                Utils::Format("cannot store % intrinsics records - the sensor board memory holds at most %") %
                intrinsics.size() % ((256 - m_intrinsicsDataAddress - 1 - (withCrc ? 2 : 0)) / 40));
    const std::vector<CameraIntrinsics> copy = intrinsics;
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        const std::vector<uint8_t> bytes = IntrinsicsTable::build(IntrinsicsTable::fromCameraIntrinsics(copy),
                                                                  m_intrinsicsDataAddress, withCrc);
        writeRegisterBytes(CdkBoardBus::sensorMemory, m_intrinsicsDataAddress, bytes.data(), bytes.size());
    });
    // Reached only when the write has gone through, so after a failure the node keeps the list it
    // had.
    m_imageRegistration.depthIntrinsics = copy;
    m_imageRegistration.depthIntrinsicsSource = ROM::OBJECT_SOURCE_DEVICE;
}

void TICDKNodeImpl::setSerialNumber(const std::string& serialNumber)
{
    if (serialNumber.size() > CdkBoardBus::serialCharacters)
        throw ArgumentPluginException("serial number must be less than 20 characters long");
    // Each character takes two bytes, the character and a zero: "A1" becomes 41 00 31 00. The
    // zero-filled array is written at full length, so a shorter number also overwrites the tail of
    // a longer earlier one.
    uint8_t bytes[2 * CdkBoardBus::serialCharacters] = {};
    for (std::size_t i = 0; i < serialNumber.size(); ++i)
        bytes[2 * i] = static_cast<uint8_t>(serialNumber[i]);
    const Utils::Threading::AutoLock lock(m_mutex);
    withWriteProtectionOff([&]() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS {
        writeRegisterBytes(CdkBoardBus::serialMemory, CdkBoardBus::serialFirstRegister, bytes, sizeof bytes);
    });
}

} // namespace Kestravion::Plugin
