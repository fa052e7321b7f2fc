// The emulated FPGA camera board: the KV290, older KV290 or Molbrin model with its EEPROM, laser temperature
// and frames.
#include "emulation/preload/FpgaCameraBoard.h"

#include "camera-model/FX2BoardModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "emulation/FrameRingFile.h"
#include "emulation/TaggedRomImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ios>

namespace Kestravion::Emulation {
namespace {

using CameraModel::FX2CameraBoardModel;

constexpr uint32_t laserTemperatureRegister = 19;
constexpr uint32_t coolestDegrees = 40;
constexpr uint32_t temperatureSteps = 8;
constexpr auto temperatureStep = std::chrono::seconds(2);
// The KV290's ROM region: 0x3000 to 0xC000 in chunks of 10 bytes, its header at the end.
constexpr TaggedRomRegion kv290Region{0x3000, 0x9000, 10, false};
// The older boards' serial number record (element 4) and legacy ROM: layout version 2, phase word 0, the
// hardware bytes that mark lens and sensor.
constexpr uint16_t legacySerialAddress = 0x133;
constexpr uint16_t legacyLayoutVersion = 2;
constexpr uint8_t legacyTypeMark = 1;

void appendLine(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (path)
        std::ofstream(path, std::ios::app) << line << '\n';
}

} // namespace

FpgaCameraBoard::FpgaCameraBoard(const FpgaBoard& board, const UsbDevice& device, std::string ringPath)
    : m_board(board)
    , m_ringPath(std::move(ringPath))
{
    if (board.controller == FpgaBoard::Controller::KV290Legacy) {
        m_legacy = std::make_unique<CameraModel::KV290LegacyBoardModel>(board.firmwareVersion,
                                                                        board.controllerVersion);
        setUpLegacy(device);
        return;
    }
    if (board.controller == FpgaBoard::Controller::Molbrin) {
        m_molbrin = std::make_unique<CameraModel::MolbrinBoardModel>(board.firmwareVersion,
                                                                     board.controllerVersion);
        return;
    }
    m_kv290 = std::make_unique<CameraModel::KV290BoardModel>(board.firmwareVersion, board.controllerVersion);
    setUpKV290(device);
}

void FpgaCameraBoard::setUpKV290(const UsbDevice& device)
{
    m_kv290->writeSerialNumber(std::string(device.serial));
    const std::vector<uint8_t> region =
            TaggedRomImage::write(kv290Region, {{1, 1, 1,
                                                 TaggedRomPayload()
                                                         .typeNumber(0x04, m_board.lensType)
                                                         .typeNumber(0x05, m_board.sensorType)
                                                         .typeNumber(0x06, m_board.illuminationType)
                                                         .bytes()}});
    std::copy(region.begin(), region.end(), m_kv290->board().eeprom().begin() + kv290Region.base);
    m_kv290->controller().onRead(laserTemperatureRegister, [this](uint32_t) { return laserTemperature(); });
}

void FpgaCameraBoard::setUpLegacy(const UsbDevice& device)
{
    m_legacy->board().writeSerialRecord(legacySerialAddress, std::string(device.serial));
    m_legacy->writeLegacyROM(legacyLayoutVersion, 0, legacyTypeMark, legacyTypeMark,
                             CameraModel::KV290LegacyBoardModel::productVersionElementAddress);
    m_legacy->controller().onRead(laserTemperatureRegister, [this](uint32_t) { return laserTemperature(); });
}

uint32_t FpgaCameraBoard::laserTemperature()
{
    const auto steps = (std::chrono::steady_clock::now() - m_pluggedAt) / temperatureStep;
    const uint32_t degrees = coolestDegrees + static_cast<uint32_t>(steps % temperatureSteps);
    appendLine(CameraModel::KV1xxCameraModel::sensorLogVariable,
               std::to_string(laserTemperatureRegister) + " " + std::to_string(degrees));
    return degrees;
}

FX2CameraBoardModel& FpgaCameraBoard::model()
{
    if (m_legacy)
        return m_legacy->board();
    return m_kv290 ? m_kv290->board() : m_molbrin->board();
}

int FpgaCameraBoard::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                             uint8_t* data, uint16_t length)
{
    const int result = model().control(requestType, request, value, index, data, length);
    // The model keeps every transfer for the suites that look at them; a stream would grow that without end.
    model().clearTransfers();
    logTransfer(requestType, request, value, index, data, length, result);
    return result;
}

void FpgaCameraBoard::logTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                  const uint8_t* data, uint16_t length, int result)
{
    if (!std::getenv(fpgaTransferLogVariable))
        return;
    const bool in = (requestType & 0x80) != 0;
    char head[32];
    std::snprintf(head, sizeof head, "%s %02x %04x %04x ", in ? "in" : "out", request, value, index);
    std::string line = head;
    // What went out is the request's data; what came in, the bytes answered.
    const int bytes = in ? result : (result < 0 ? 0 : length);
    if (result == CameraModel::FX2CameraBoardModel::unanswered)
        line += "never";
    else if (bytes <= 0)
        line += "-";
    for (int i = 0; i < bytes; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        line += byte;
    }
    appendLine(fpgaTransferLogVariable, line);
}

int FpgaCameraBoard::bulkOut(uint8_t endpoint, const uint8_t* data, int length)
{
    const int taken = model().bulkOut(endpoint, data, length);
    logUploadWhenWhole();
    return taken;
}

void FpgaCameraBoard::logUploadWhenWhole()
{
    FX2CameraBoardModel& board = model();
    if (board.uploadStarts() == m_loggedStart || !board.imageWhole())
        return;
    m_loggedStart = board.uploadStarts();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(board.imageHash()));
    appendLine(fpgaUploadLogVariable, std::to_string(board.uploadStarts()) + " " +
                                              std::to_string(board.announcedSize()) + " " +
                                              std::to_string(board.imageBytes()) + " " + hash);
}

int FpgaCameraBoard::bulkIn(uint8_t endpoint, uint8_t* data, int length)
{
    if (endpoint != CameraModel::FX2BoardModel::frameEndpoint || length <= 0)
        return -1;
    if (m_legacy) {
        if (!m_legacy->sendsFrames()) {
            m_sending = false;
            return 0;
        }
        if (!m_sending)
            appendLine(fpgaTransferLogVariable, "frames");
        m_sending = true;
    }
    if (!m_ring)
        m_ring = mapFrameRing(m_ringPath);
    if (!m_ring)
        return -1;
    const uint32_t slot = m_frame++ % m_ring->frameCount;
    const uint8_t* frame =
            m_ring->base + FrameRingHeader::headerBytes + std::size_t{slot} * m_ring->slotBytes;
    const auto frameBytes = static_cast<int>(m_ring->frameBytes[slot]);
    if (frameBytes <= 0)
        return -1;
    for (int offset = 0; offset < length; offset += frameBytes)
        std::memcpy(data + offset, frame, static_cast<std::size_t>(std::min(frameBytes, length - offset)));
    return length;
}

std::chrono::microseconds FpgaCameraBoard::framePeriod() const
{
    return std::chrono::microseconds(1000000 / std::max<uint32_t>(m_board.framesPerSecond, 1));
}

} // namespace Kestravion::Emulation
