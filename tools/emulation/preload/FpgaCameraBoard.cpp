// The emulated FPGA camera board: the KV290, older KV290 or Molbrin model with its EEPROM, laser temperature
// and the frames it measures.
#include "emulation/preload/FpgaCameraBoard.h"

#include "camera-model/FX2BoardModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/EmulatedScene.h"
#include "emulation/FrameRingFile.h"
#include "emulation/TaggedRomImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <ios>
#include <string>
#include <utility>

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
// The older boards' tagged container: from 0x3000, 0x1000 bytes on the boards with the development ids.
constexpr TaggedRomRegion legacyTaggedRegion{0x3000, 0x1000, 10, false};
// The FX2's GPIO request (its value the pin and level), the power pin, and the sensor's PLL reset
// (reset_pll_reg, bit 2 of register 2).
constexpr uint8_t gpioRequest = 0xA1;
constexpr uint16_t powerPin = 2;
constexpr uint32_t pllResetRegister = 2;
constexpr uint32_t pllResetBit = 0x4;
constexpr uint32_t sensorRegisters = 256;
constexpr uint32_t dualFrequencyBytes = 8;
constexpr uint32_t singleFrequencyBytes = 4;
constexpr uint32_t d8iq = fourCC('D', '8', 'I', 'Q');

// The file is opened and closed again for each line, so a line is in the file before the call
// returns and a reader can follow a running process. Without the variable nothing is written, and
// a path that cannot be opened loses the line silently.
void appendLine(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (path)
        std::ofstream(path, std::ios::app) << line << '\n';
}

} // namespace

// The description is kept by reference, so it must outlive the board. The device is read only
// here, for its serial number.
FpgaCameraBoard::FpgaCameraBoard(const FpgaBoard& board, const UsbDevice& device)
    : m_board(board)
{
    // Exactly one of the three model pointers is set and stays set; model() and frames()
    // dereference m_molbrin unchecked when the other two are empty. The Molbrin board gets no
    // EEPROM contents and no temperature handler.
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

void FpgaCameraBoard::writeTypesRegion(FX2CameraBoardModel& model, const TaggedRomRegion& region,
                                       bool withIntrinsics)
{
    std::vector<TaggedRomSection> sections{{1, 1, 1,
                                            TaggedRomPayload()
                                                    .typeNumber(0x04, m_board.lensType)
                                                    .typeNumber(0x05, m_board.sensorType)
                                                    .typeNumber(0x06, m_board.illuminationType)
                                                    .bytes()}};
    if (withIntrinsics) {
        // The system calibration: each frame size's lens, the cameras' axes aligned.
        TaggedRomPayload calibration;
        // Each lens adds a record of its own to the one calibration section, keyed by its frame
        // size.
        for (const FpgaLens& lens : m_board.lenses)
            calibration.intrinsics(false, static_cast<uint16_t>(lens.width),
                                   static_cast<uint16_t>(lens.height),
                                   {lens.focalLengthX, lens.focalLengthY, lens.principalPointX,
                                    lens.principalPointY, lens.k1, lens.k2, 0.0F, 0.0F, lens.k3});
        // The first nine numbers are an identity rotation, the last three a zero shift.
        calibration.extrinsics({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
        sections.push_back({2, 2, 1, calibration.bytes()});
    }
    const std::vector<uint8_t> bytes = TaggedRomImage::write(region, sections);
    // The copy is as long as the written image, so the model's EEPROM must reach at least that far
    // past region.base. Bytes outside the image keep what they held.
    std::copy(bytes.begin(), bytes.end(), model.eeprom().begin() + region.base);
}

void FpgaCameraBoard::setUpKV290(const UsbDevice& device)
{
    m_kv290->writeSerialNumber(std::string(device.serial));
    writeTypesRegion(m_kv290->board(), kv290Region, false);
    // The handler holds this, so the board must stay at its address once it is set up. The model
    // that keeps the handler is the board's own member.
    m_kv290->controller().onRead(laserTemperatureRegister, [this](uint32_t) { return laserTemperature(); });
}

void FpgaCameraBoard::setUpLegacy(const UsbDevice& device)
{
    m_legacy->board().writeSerialRecord(legacySerialAddress, std::string(device.serial));
    // An older board carries one of two ROM forms, never both; the serial number record above is
    // written for either.
    if (m_board.taggedRom) {
        writeTypesRegion(m_legacy->board(), legacyTaggedRegion, true);
    } else {
        m_legacy->writeLegacyROM(legacyLayoutVersion, 0, legacyTypeMark, legacyTypeMark,
                                 CameraModel::KV290LegacyBoardModel::productVersionElementAddress);
    }
    m_legacy->controller().onRead(laserTemperatureRegister, [this](uint32_t) { return laserTemperature(); });
}

uint32_t FpgaCameraBoard::laserTemperature()
{
    // Dividing one duration by another gives a whole count, rounded down. A read 5 s after
    // construction is step 2 and gives 42 degrees; one at 17 s is step 8, which wraps to 0 and
    // gives 40 again. The highest value is 47.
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
    // The model takes the request first: the log needs the bytes it answered in data, and
    // watchLegacyStart reads the pin, sensor and frame state the request leaves behind.
    const int result = model().control(requestType, request, value, index, data, length);
    // The model keeps every transfer for the suites that look at them; a stream would grow that without end.
    model().clearTransfers();
    logTransfer(requestType, request, value, index, data, length, result);
    if (m_legacy)
        watchLegacyStart(requestType, request, value);
    return result;
}

void FpgaCameraBoard::watchLegacyStart(uint8_t requestType, uint8_t request, uint16_t value)
{
    // One reading of the clock serves the whole request, so a wait that ends and another that
    // starts here share the same moment.
    const auto now = std::chrono::steady_clock::now();
    const auto milliseconds = [&](std::chrono::steady_clock::time_point since) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
    };
    // The power-on wait ends with the request after the one that raised the pin.
    if (m_poweredAt) {
        // This must come before the check for a new rise below; after it, the request that raises
        // the pin would end its own wait at 0 ms. Any request ends the wait, reads included.
        appendLine(legacyBoardLogVariable, "power-on " + milliseconds(*m_poweredAt));
        m_poweredAt.reset();
    }
    const bool gpioWrite = (requestType & 0x80) == 0 && request == gpioRequest;
    // The level is asked of the model, which has already taken the write, so only a write that
    // leaves the pin high starts the timing.
    if (gpioWrite && value == powerPin && m_legacy->board().pin(powerPin) == 1)
        m_poweredAt = now;
    // A stop holds the frames back, whether or not a read came meanwhile.
    if (!m_legacy->sendsFrames())
        m_sending = false;
    // Only the changes of the bit matter: the first request that finds it set starts the timing,
    // and the first that finds it clear again logs the time and ends it. Requests in between
    // change nothing, so the time runs from request to request.
    const bool held = (m_legacy->sensor().value(pllResetRegister) & pllResetBit) != 0;
    if (held && !m_pllResetAt) {
        m_pllResetAt = now;
    } else if (!held && m_pllResetAt) {
        appendLine(legacyBoardLogVariable, "pll-reset " + milliseconds(*m_pllResetAt));
        m_pllResetAt.reset();
    }
}

// Writes one line of "address=value" pairs in hexadecimal. Registers that hold 0 are left out, so
// an address missing from the line reads as 0. Needs m_legacy.
void FpgaCameraBoard::logSensor()
{
    std::string line = "sensor";
    for (uint32_t address = 0; address < sensorRegisters; ++address) {
        const uint32_t value = m_legacy->sensor().value(address);
        if (value == 0)
            continue;
        char item[24];
        std::snprintf(item, sizeof item, " %x=%x", address, value);
        line += item;
    }
    appendLine(legacyBoardLogVariable, line);
    // The sensor keeps every write for the suites that look at them; a long run's starts would grow that.
    m_legacy->sensor().clearWrites();
}

void FpgaCameraBoard::logLegacyFrames(const Frames& frames)
{
    // Rounded and not cut, since a float of megahertz may lie just under the whole kilohertz:
    // 79.9999 gives 80000.
    const auto kilohertz = [](float megahertz) {
        return static_cast<long>(std::lround(megahertz * 1000.0F));
    };
    const bool dual = frames.fourCC == d8iq;
    char line[64];
    std::snprintf(line, sizeof line, "frames %08x %ld %ld %d", frames.fourCC, kilohertz(frames.frequency1MHz),
                  dual ? kilohertz(frames.frequency2MHz) : 0L, frames.modeBit);
    appendLine(legacyBoardLogVariable, line);
}

// An empty answer means the Molbrin board, and frames() relies on that to read m_molbrin.
std::optional<CameraModel::ProgrammedFrames> FpgaCameraBoard::kv290Programming() const
{
    if (m_legacy)
        return m_legacy->programmedFrames();
    if (m_kv290)
        return m_kv290->programmedFrames();
    return std::nullopt;
}

// Must run once for each frame, before frames() reads the mode bit. With modeBitRun at 30, calls 1
// to 30 leave the bit at 0; call 31 counts to 31, flips it to 1 and counts itself as the first of
// the new run; call 61 flips it back. Programming that does not switch clears both, so a later
// switching run starts with bit 0.
void FpgaCameraBoard::advanceTimingSet()
{
    const std::optional<CameraModel::ProgrammedFrames> programmed = kv290Programming();
    if (!programmed || !programmed->switchesTimingSets) {
        m_modeBit = 0;
        m_timingSetFrames = 0;
    } else if (++m_timingSetFrames > modeBitRun) {
        m_modeBit ^= 1;
        m_timingSetFrames = 1;
    }
}

FpgaCameraBoard::Frames FpgaCameraBoard::frames() const
{
    // The description's values stand until the programming replaces them one by one: a pixel size
    // other than 8 or 4 bytes keeps its layout, and a width or height of 0 keeps that dimension
    // alone.
    Frames frames{m_board.rawFourCC, m_board.width, m_board.height};
    const std::optional<CameraModel::ProgrammedFrames> programmed = kv290Programming();
    if (!programmed) {
        frames.frequency1MHz = m_molbrin->modulationMHz();
        return frames;
    }
    if (programmed->bytesPerPixel == dualFrequencyBytes)
        frames.fourCC = d8iq;
    else if (programmed->bytesPerPixel == singleFrequencyBytes)
        frames.fourCC = m_board.fourByteFourCC;
    if (programmed->width != 0)
        frames.width = programmed->width;
    if (programmed->height != 0)
        frames.height = programmed->height;
    frames.frequency1MHz = programmed->frequency1MHz;
    // For other layouts the second frequency and mode bit stay 0, so two frames that differ only
    // in these compare equal in bulkIn and are not logged as a change.
    if (frames.fourCC == d8iq) {
        frames.frequency2MHz = programmed->frequency2MHz;
        frames.modeBit = m_modeBit;
    }
    return frames;
}

const FpgaLens& FpgaCameraBoard::lensOf(uint32_t width, uint32_t height) const
{
    for (const FpgaLens& lens : m_board.lenses)
        if (lens.width == width && lens.height == height)
            return lens;
    // A size no lens was described for is seen through the first lens, so the description must
    // hold at least one.
    return m_board.lenses.front();
}

uint32_t FpgaCameraBoard::measureScene(uint32_t, Test::DepthScene& scene) const
{
    // Worked out anew on each call, so the measurement follows the latest request and timing set.
    const Frames now = frames();
    scene.width = static_cast<int>(now.width);
    scene.height = static_cast<int>(now.height);
    scene.frequency1 = now.frequency1MHz;
    scene.frequency2 = now.frequency2MHz;
    scene.modeBit = now.modeBit;
    // Light and pixels modulated at no frequency, or at frequencies a PLL cannot make, correlate to nothing.
    const bool modulated =
            std::isfinite(now.frequency1MHz) && now.frequency1MHz > 0.0F &&
            (now.fourCC != d8iq || (std::isfinite(now.frequency2MHz) && now.frequency2MHz > 0.0F));
    if (!modulated) {
        scene.amplitude = scene.edgeAmplitude = 0;
        // With the amplitudes at 0 the frequencies no longer matter to the echo; 1 keeps them
        // finite and above zero.
        scene.frequency1 = scene.frequency2 = 1.0F;
    }
    seeThrough(lensOf(now.width, now.height), scene);
    return now.fourCC;
}

void FpgaCameraBoard::logTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                  const uint8_t* data, uint16_t length, int result)
{
    // Checked here as well as in appendLine, so that a run without the log does not format every
    // request.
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
    // The number of upload starts marks which image was logged last: further transfers after a
    // whole image add no line, while a new upload raises the number and gets its own.
    if (board.uploadStarts() == m_loggedStart || !board.imageWhole())
        return;
    m_loggedStart = board.uploadStarts();
    // Sixteen digits, padded with zeros, and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(board.imageHash()));
    appendLine(fpgaUploadLogVariable, std::to_string(board.uploadStarts()) + " " +
                                              std::to_string(board.announcedSize()) + " " +
                                              std::to_string(board.imageBytes()) + " " + hash);
}

int FpgaCameraBoard::bulkIn(uint8_t endpoint, uint8_t* data, int length)
{
    // An empty request is turned away like a wrong endpoint, before it can count as a frame.
    if (endpoint != CameraModel::FX2BoardModel::frameEndpoint || length <= 0)
        return -1;
    if (m_legacy) {
        if (!m_legacy->sendsFrames()) {
            m_sending = false;
            return 0;
        }
        // Only the first frame after a hold logs the registers, so they show what the start has
        // programmed by the time frames flow.
        if (!m_sending) {
            appendLine(fpgaTransferLogVariable, "frames");
            logSensor();
        }
        m_sending = true;
    }
    // Before frames(), so that the mode bit is this frame's own. The frame counts here even if
    // rendering it fails below.
    advanceTimingSet();
    const Frames now = frames();
    // m_sent is empty at first, so the first frame is always logged. It is not cleared by a stop:
    // a restart with the same programming and mode bit adds no line.
    if (m_legacy && now != m_sent)
        logLegacyFrames(now);
    m_sent = now;
    try {
        const auto code = static_cast<Core::FourCCs>(now.fourCC);
        const int width = static_cast<int>(now.width);
        const int height = static_cast<int>(now.height);
        Test::DepthScene scene = m_board.scene == FpgaBoard::Scene::BrightEdge ? brightEdge() : barePlane();
        scene.width = width;
        scene.height = height;
        const RingImage& ring =
                m_rings.ring(*this, scene, now.fourCC, Test::rawDepthFrameSize(code, width, height));
        // The frame number moves on only once a ring was made, so a failed frame does not skip an
        // image.
        fillRingTransfer(ring, m_frame++, data, static_cast<std::size_t>(length));
        return length;
    } catch (const std::exception& failure) {
        // A frame the board cannot make goes out empty, as no frame.
        if (!m_failureTold)
            std::fprintf(stderr, "emulated FPGA board: no depth frames: %s\n", failure.what());
        m_failureTold = true;
        return 0;
    }
}

std::chrono::microseconds FpgaCameraBoard::framePeriod()
{
    // A KV290's frames last as its programming says, those of the timing set it measures with now.
    const uint64_t ticks = m_legacy  ? m_legacy->frameTicks(m_modeBit)
                           : m_kv290 ? m_kv290->frameTicks(m_modeBit)
                                     : 0;
    if (ticks > 0)
        return std::chrono::microseconds(ticks / CameraModel::qvgadTicksPerMicrosecond);
    // The floor of 1 avoids a division by zero for a description without a rate, which gives one
    // frame a second; 30 a second gives 33333 microseconds.
    return std::chrono::microseconds(1000000 / std::max<uint32_t>(m_board.framesPerSecond, 1));
}

} // namespace Kestravion::Emulation
