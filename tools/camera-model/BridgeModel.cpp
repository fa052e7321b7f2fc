// The bridge model base: frame logging, injected failures and the frames' text form.
#include "BridgeModel.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace Kestravion::CameraModel {
namespace {

const char* directionName(FrameDirection direction)
{
    switch (direction) {
    case FrameDirection::Send:
        return "send";
    case FrameDirection::Recv:
        return "recv";
    case FrameDirection::Len:
        return "len";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "?";
}

// Two lowercase digits a byte with no separator: the bytes 0x8a and 0x14 give "8a14", and no bytes
// give an empty string.
std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        // Room for two digits and the terminating null that snprintf writes.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

} // namespace

// The error is 0, so the result compares equal only to the logged frame of a send that succeeded.
XUFrame sendFrame(unsigned int unit, unsigned int selector, std::vector<uint8_t> bytes)
{
    return XUFrame{FrameDirection::Send, unit, selector, std::move(bytes), 0};
}

XUFrame recvFrame(unsigned int unit, unsigned int selector, std::vector<uint8_t> bytes)
{
    return XUFrame{FrameDirection::Recv, unit, selector, std::move(bytes), 0};
}

XUFrame lenFrame(unsigned int unit, unsigned int selector, uint16_t length)
{
    // Low byte first, as len() logs it, so that the two compare equal: 28 becomes 1c 00.
    return XUFrame{FrameDirection::Len,
                   unit,
                   selector,
                   {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)},
                   0};
}

// Sending 8a 14 to selector 2 of unit 6 reads "send 6/2 (2 bytes) 8a14".
std::string toString(const XUFrame& frame)
{
    std::string text = std::string(directionName(frame.direction)) + " " + std::to_string(frame.unit) + "/" +
                       std::to_string(frame.selector);
    // A refused GET_LEN has no bytes to decode and takes the other branch, which prints "(0
    // bytes)". Otherwise 1c 00 is put together again as 28.
    if (frame.direction == FrameDirection::Len && frame.bytes.size() == 2)
        text += " " + std::to_string(frame.bytes[0] | frame.bytes[1] << 8);
    else
        text += " (" + std::to_string(frame.bytes.size()) + " bytes) " + hex(frame.bytes);
    if (frame.error != 0)
        text += " failed " + std::to_string(frame.error);
    return text;
}

std::ostream& operator<<(std::ostream& stream, const XUFrame& frame)
{
    return stream << toString(frame);
}

BridgeModelError::BridgeModelError(int error, const std::string& message)
    : std::runtime_error(message)
    , m_error(error)
{}

BridgeModel::BridgeModel() = default;

BridgeModel::~BridgeModel() = default;

// The lock belongs to the caller, who must keep it in a named variable: a discarded result unlocks
// at once.
std::unique_lock<std::recursive_mutex> BridgeModel::guard() const
{
    return std::unique_lock<std::recursive_mutex>(m_mutex);
}

void BridgeModel::send(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    const auto lock = guard();
    // The bytes are copied because the log outlives the caller's buffer.
    XUFrame frame{FrameDirection::Send, unit, selector, {bytes.begin(), bytes.end()}, 0};
    // Injected failures are taken before receive() runs, so such a transfer leaves the subclass's
    // state untouched.
    frame.error = takeFailure(FrameDirection::Send, unit, selector);
    if (frame.error != 0) {
        log(frame);
        throw BridgeModelError(frame.error, "control stalled");
    }
    try {
        receive(unit, selector, bytes);
    } catch (const BridgeModelError& failure) {
        // Only a BridgeModelError is logged as a refusal; any other exception passes through and
        // leaves no frame.
        frame.error = failure.error();
        log(std::move(frame));
        throw;
    }
    log(std::move(frame));
}

std::vector<uint8_t> BridgeModel::recv(unsigned int unit, unsigned int selector, std::size_t size)
{
    const auto lock = guard();
    XUFrame frame{FrameDirection::Recv, unit, selector, {}, 0};
    frame.error = takeFailure(FrameDirection::Recv, unit, selector);
    if (frame.error != 0) {
        log(frame);
        throw BridgeModelError(frame.error, "control stalled");
    }
    try {
        frame.bytes = answer(unit, selector, size);
    } catch (const BridgeModelError& failure) {
        frame.error = failure.error();
        log(std::move(frame));
        throw;
    }
    // Holds the reply to the size asked for whatever the subclass returned: 20 bytes for a request
    // of 28 gain 8 zeros.
    frame.bytes.resize(size);
    // Logs a copy, since the bytes are still needed for the return value.
    log(frame);
    return frame.bytes;
}

uint16_t BridgeModel::len(unsigned int unit, unsigned int selector)
{
    const auto lock = guard();
    XUFrame frame{FrameDirection::Len, unit, selector, {}, 0};
    frame.error = takeFailure(FrameDirection::Len, unit, selector);
    if (frame.error != 0) {
        log(frame);
        throw BridgeModelError(frame.error, "control stalled");
    }
    uint16_t value = 0;
    try {
        value = length(unit, selector);
    } catch (const BridgeModelError& failure) {
        frame.error = failure.error();
        log(std::move(frame));
        throw;
    }
    // Filled in only after length() succeeded, which keeps the frame of a refused transfer empty.
    frame.bytes = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    log(std::move(frame));
    return value;
}

// Does not consult the injected failures, so one queued for a GET_LEN stays for the next len(). A
// refusal by the subclass reaches the caller as its exception.
uint16_t BridgeModel::controlLength(unsigned int unit, unsigned int selector) const
{
    const auto lock = guard();
    return length(unit, selector);
}

void BridgeModel::failNext(FrameDirection direction, unsigned int unit, unsigned int selector, int error)
{
    const auto lock = guard();
    m_failures.push_back(InjectedFailure{direction, unit, selector, error});
}

// Turning the log off keeps the frames already in it; clearFrames() or takeFrames() drops them.
void BridgeModel::keepFrames(bool keep)
{
    const auto lock = guard();
    m_keepFrames = keep;
}

// Returns a copy made under the lock, so the caller can read it while transfers go on.
std::vector<XUFrame> BridgeModel::frames() const
{
    const auto lock = guard();
    return m_frames;
}

std::vector<XUFrame> BridgeModel::takeFrames()
{
    const auto lock = guard();
    // Reading and emptying happen under one lock, so no frame logged by another thread falls
    // between the two.
    return std::exchange(m_frames, {});
}

void BridgeModel::clearFrames()
{
    const auto lock = guard();
    m_frames.clear();
}

// The caller must hold the mutex. Only the oldest match is removed: with two failures queued for
// the same control, the first transfer gets the first error and the next transfer the second.
int BridgeModel::takeFailure(FrameDirection direction, unsigned int unit, unsigned int selector)
{
    for (auto failure = m_failures.begin(); failure != m_failures.end(); ++failure) {
        if (failure->direction == direction && failure->unit == unit && failure->selector == selector) {
            // Copied out first, because erasing destroys the entry and invalidates the iterator.
            const int error = failure->error;
            m_failures.erase(failure);
            return error;
        }
    }
    return 0;
}

// Called with the mutex held. Taking the frame by value lets a caller move in one it has finished
// with or copy one it still needs.
void BridgeModel::log(XUFrame frame)
{
    if (m_keepFrames)
        m_frames.push_back(std::move(frame));
}

} // namespace Kestravion::CameraModel
