// The plain interface every model of a camera's USB bridge implements, and the log of the frames it saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The camera side of the bridges' extension-unit protocols, for tests and emulation only: never linked into
// product code. A model knows nothing of the transport that reaches it (a test back end, an emulated kernel):
// bytes go in, bytes come out, and every frame is logged while the log is kept.
namespace Kestravion::CameraModel {

enum class FrameDirection
{
    // A SET_CUR: bytes the host wrote to the control.
    Send,
    // A GET_CUR: bytes the camera answered.
    Recv,
    // A GET_LEN: the control's length, as the two little-endian bytes the camera answers.
    Len,
};

// One extension-unit transfer as the camera saw it. A transfer the camera refused carries the errno value a
// driver would report and, for a GET_CUR or GET_LEN, no bytes.
struct XUFrame
{
    FrameDirection direction = FrameDirection::Send;
    unsigned int unit = 0;
    unsigned int selector = 0;
    std::vector<uint8_t> bytes;
    int error = 0;

    bool operator==(const XUFrame&) const = default;
};

// Frames as tests write them down.
XUFrame sendFrame(unsigned int unit, unsigned int selector, std::vector<uint8_t> bytes);
XUFrame recvFrame(unsigned int unit, unsigned int selector, std::vector<uint8_t> bytes);
XUFrame lenFrame(unsigned int unit, unsigned int selector, uint16_t length);

// "send 6/2 8a140000000000", "recv 6/1 (28 bytes) 00...", "len 6/1 28", with " failed <errno>" when refused.
std::string toString(const XUFrame& frame);
std::ostream& operator<<(std::ostream& stream, const XUFrame& frame);

// A transfer the camera or its driver refuses; error is the errno value a driver would report (EINVAL for an
// unknown control, EIO for a stalled one, ...).
class BridgeModelError : public std::runtime_error
{
public:
    BridgeModelError(int error, const std::string& message);
    int error() const { return m_error; }

private:
    int m_error;
};

// The base of every bridge model. The public transfers log the frame and run the model's own handling under
// the model's mutex, so the protocol code of a subclass sees one transfer at a time.
//
// Threads: any thread (the I/O request thread of a test back end, the test thread reading the log). A
// subclass's own accessors take guard() too.
class BridgeModel
{
public:
    virtual ~BridgeModel();

    BridgeModel(const BridgeModel&) = delete;
    BridgeModel& operator=(const BridgeModel&) = delete;

    // SET_CUR of bytes to (unit, selector). Throws BridgeModelError when the camera refuses it.
    void send(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes);
    // GET_CUR of size bytes from (unit, selector).
    std::vector<uint8_t> recv(unsigned int unit, unsigned int selector, std::size_t size);
    // GET_LEN of (unit, selector).
    uint16_t len(unsigned int unit, unsigned int selector);

    // The control's length as GET_LEN would give it, without a frame: what a driver learnt when it probed the
    // camera and checks the size of every SET_CUR and GET_CUR against.
    uint16_t controlLength(unsigned int unit, unsigned int selector) const;

    // Makes the next transfer of that direction to (unit, selector) fail with error, as a stalled control
    // does; several failures queue up in order.
    void failNext(FrameDirection direction, unsigned int unit, unsigned int selector, int error);

    // Whether transfers are logged: from construction on, until a caller says otherwise. A model whose log
    // nobody reads (the emulated camera's, until a suite asks for it) keeps none, or the log would grow with
    // every transfer of a process that runs for long.
    void keepFrames(bool keep);

    // Every frame logged since construction or the last clear, in order.
    std::vector<XUFrame> frames() const;
    // The frames, which are then forgotten.
    std::vector<XUFrame> takeFrames();
    void clearFrames();

protected:
    BridgeModel();

    // The model's mutex, held during every transfer; recursive, so an accessor may call another.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> guard() const;

    // The protocol of the subclass; each throws BridgeModelError for a transfer the camera refuses.
    virtual void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) = 0;
    // Exactly size bytes (padded with zeros or cut by the subclass as its control does).
    virtual std::vector<uint8_t> answer(unsigned int unit, unsigned int selector, std::size_t size) = 0;
    virtual uint16_t length(unsigned int unit, unsigned int selector) const = 0;

private:
    struct InjectedFailure
    {
        FrameDirection direction;
        unsigned int unit;
        unsigned int selector;
        int error;
    };

    // Removes and returns the first injected failure of that transfer, 0 when none.
    int takeFailure(FrameDirection direction, unsigned int unit, unsigned int selector);
    void log(XUFrame frame);

    mutable std::recursive_mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<XUFrame> m_frames;
    bool m_keepFrames = true;
    std::deque<InjectedFailure> m_failures;
};

} // namespace Kestravion::CameraModel
