// The KV150 camera's FPGA reset line and ready handshake, and how it measures the scene in each range.
#include "camera-model/KV150CameraModel.h"

#include "camera-model/RegistrationLens.h"

#include <array>
#include <bit>
#include <utility>

namespace Kestravion::CameraModel {
namespace {

// Models the reset line and ready handshake on top of register hooks, and supplies the calibration
// that a measured scene is built from. A write to the reset register only schedules a level
// change; no timer runs, so each later access calls settleLine first to apply a change whose delay
// has passed. The ready register's answer then depends on when the line was released and whether
// the host has written to it since. Separately, fillCalibration stores the phase word and
// registration in ROM, and measureScene reads them back.
constexpr uint32_t dvpFourCC = 'P' | 'I' << 8 | 'Q' << 16;

// The camera's phase delays, in units of 1/32768 of a turn, as its phase word stores them: the word scales
// one turn to 65535 and a fixed 24576 comes before it; close mode's light path adds 6057 (one turn over, it
// comes round again).
uint32_t wordDelay(uint16_t word)
{
    return static_cast<uint32_t>(word) * 32768 / 65535;
}

int16_t closeModeDelay(uint16_t word)
{
    uint32_t closeMode = wordDelay(word) + 6057;
    // Word 65535 gives 32768 + 6057 = 38825, which comes round to 6057; a sum of exactly 32768 is
    // left as it is.
    if (closeMode >= 32769)
        closeMode -= 32768;
    // Sums above 32767 turn negative in the signed result: word 32768 gives 22441 + 24576 = 47017,
    // stored as -18519.
    return static_cast<int16_t>(static_cast<uint16_t>(closeMode + 24576));
}

int16_t longRangeDelay(uint16_t word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(wordDelay(word) + 24576));
}

} // namespace

// The release is dated back by the ready delay, so a new camera is ready at once instead of
// starting in reset. The line's register is set before its hooks are installed, so this first
// level does not pass through resetLineWritten.
KV150CameraModel::KV150CameraModel(std::chrono::milliseconds readyDelay, TimeSource now)
    : m_readyDelay(readyDelay)
    , m_now(std::move(now))
    , m_released(m_now() - readyDelay)
    , m_lineWritten(m_now())
{
    setBridgeRegister(resetRegister, 0x01);
    bridgeRegisterFile().onWrite(resetRegister, [this](uint32_t value) { resetLineWritten(value); });
    bridgeRegisterFile().onRead(resetRegister, [this](uint32_t stored) { return resetLineRead(stored); });
    controllerRegisterFile().onWrite(readyRegister,
                                     [this](uint32_t) { m_answered = m_released.has_value(); });
    controllerRegisterFile().onRead(readyRegister, [this](uint32_t stored) { return readyRead(stored); });
}

KV150CameraModel::~KV150CameraModel() = default;

bool KV150CameraModel::heldInReset()
{
    const auto lock = guard();
    settleLine();
    return !m_released;
}

void KV150CameraModel::setReadyBehaviour(KV150ReadyBehaviour behaviour)
{
    const auto lock = guard();
    m_readyBehaviour = behaviour;
}

// Without a delay a written level never takes effect: settleLine leaves it pending and the
// register keeps reading the old level.
void KV150CameraModel::setResetReadBackDelay(std::optional<std::chrono::milliseconds> delay)
{
    const auto lock = guard();
    m_readBackDelay = delay;
}

void KV150CameraModel::queueReadyReads(std::vector<uint16_t> values)
{
    const auto lock = guard();
    controllerRegisterFile().queueReads(readyRegister, std::vector<uint32_t>(values.begin(), values.end()));
}

std::vector<uint16_t> KV150CameraModel::readyWrites() const
{
    std::vector<uint16_t> values;
    for (const RegisterFile::Write& write : controllerRegisterWrites()) {
        if (write.address == readyRegister)
            values.push_back(static_cast<uint16_t>(write.value));
    }
    return values;
}

void KV150CameraModel::settleLine()
{
    if (!m_pendingLevel || !m_readBackDelay)
        return;
    const Clock::time_point settled = m_lineWritten + *m_readBackDelay;
    if (m_now() < settled)
        return;
    // Going into reset forgets the handshake and clears the ready register, so an echo from before
    // the reset cannot appear after it.
    if (*m_pendingLevel == 0) {
        m_released.reset();
        m_answered = false;
        controllerRegisterFile().set(readyRegister, 0);
    } else if (!m_released) {
        // Dated to when the level took effect, not to when someone looked. Written at 0 ms with a
        // 10 ms delay and first read at 50 ms, the release counts from 10 ms.
        m_released = settled;
    }
    m_lineLevel = *m_pendingLevel;
    m_pendingLevel.reset();
}

void KV150CameraModel::fillCalibration(std::string_view serial, std::string_view productionId,
                                       uint16_t phaseWord, KV150Registration registration)
{
    const auto stringDescriptor = [](std::string_view text) {
        // The length byte limits text to 126 characters. "AB" becomes 06 03 41 00 42 00.
        std::vector<uint8_t> bytes{static_cast<uint8_t>(2 + 2 * text.size()), 3};
        for (const char character : text) {
            bytes.push_back(static_cast<uint8_t>(character));
            bytes.push_back(0);
        }
        return bytes;
    };
    fillROM(serialNumberAddress, stringDescriptor(serial));
    fillROM(productionIdAddress, stringDescriptor(productionId));
    fillROM(phaseWordAddress,
            std::vector<uint8_t>{static_cast<uint8_t>(phaseWord), static_cast<uint8_t>(phaseWord >> 8)});
    fillROM(registrationAddress, registrationRecord(registration));
}

std::vector<uint8_t> KV150CameraModel::registrationRecord(KV150Registration registration)
{
    // An erased record has the full size, 40 floats of 4 bytes, with every bit set.
    if (registration == KV150Registration::Erased)
        return std::vector<uint8_t>(160, 0xFF);
    // Colour camera block, depth camera block (each a 3 x 3 matrix and k1, k2, p1, p2, k3), rotation and the
    // translation in millimetres.
    std::array<float, 40> record{781.5F, 0.0F, 320.0F, 0.0F,   772.0F, 240.0F, 0.0F,  0.0F,  1.0F,   0.24F,
                                 -1.07F, 0.0F, 0.0F,   1.98F,  166.0F, 0.0F,   80.0F, 0.0F,  166.0F, 60.0F,
                                 0.0F,   0.0F, 1.0F,   -0.43F, 0.11F,  0.0F,   0.0F,  0.22F, 1.0F,   0.0F,
                                 0.0F,   0.0F, 1.0F,   0.0F,   0.0F,   0.0F,   1.0F,  17.5F, 0.0F,   0.0F};
    if (registration == KV150Registration::Invalid)
        record[8] = 0.999F;
    std::vector<uint8_t> bytes;
    for (const float value : record) {
        // Shifting the bits out sends the low byte first on any host: 1.0F is 0x3F800000 and
        // becomes 00 00 80 3F.
        const auto word = std::bit_cast<uint32_t>(value);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
    }
    return bytes;
}

uint32_t KV150CameraModel::measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const
{
    const auto lock = guard();
    // Any non-zero value selects long range, which changes both the frequency and the way the
    // phase word becomes an offset.
    const bool longRange = controllerRegister(rangeRegister) != 0;
    const std::vector<uint8_t> bytes = romBytes(phaseWordAddress, 2);
    const auto word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    scene.frequency1 = longRange ? longRangeMHz : closeModeMHz;
    scene.phaseOffset1 = longRange ? longRangeDelay(word) : closeModeDelay(word);
    useRegistrationLens(romBytes(registrationAddress, registrationRecordBytes), rawFourCC == dvpFourCC,
                        scene);
    return rawFourCC;
}

void KV150CameraModel::resetLineWritten(uint32_t value)
{
    // Applies an earlier change that is already due, so that the new level is compared with the
    // line as it stands now.
    settleLine();
    // A write of the level already on its way does not restart the delay; one of the line's present level
    // takes back a change still on its way.
    const uint32_t level = value & 0x01;
    if (level == m_lineLevel) {
        m_pendingLevel.reset();
    } else if (!m_pendingLevel) {
        m_pendingLevel = level;
        m_lineWritten = m_now();
    }
    // Lets a delay of zero take effect within the write itself.
    settleLine();
}

uint32_t KV150CameraModel::resetLineRead(uint32_t stored)
{
    settleLine();
    // Only bit 0 follows the line; a stored 0x03 reads as 0x02 while the line is low.
    return (stored & ~0x01U) | m_lineLevel;
}

uint32_t KV150CameraModel::readyRead(uint32_t stored)
{
    settleLine();
    if (!m_released || m_readyBehaviour == KV150ReadyBehaviour::Never)
        return 0;
    // Once the host has answered, the register echoes its value, and the wrong echo flips the
    // lowest bit: 0x0102 reads as 0x0103. Before that it reads 0 until the ready delay has passed
    // since the release.
    if (m_answered)
        return m_readyBehaviour == KV150ReadyBehaviour::WrongEcho ? stored ^ 0x0001 : stored;
    return m_now() - *m_released >= m_readyDelay ? readyValue : 0;
}

} // namespace Kestravion::CameraModel
