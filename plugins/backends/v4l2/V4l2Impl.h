// The Video4Linux2 video back end: capture nodes of UVC cameras, their camera controls and extension units.
#pragma once

#include "device-io/VideoDeviceInterface.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugins/backends/v4l2/UvcControlCalls.h"
#include "plugins/backends/v4l2/V4l2BufferTable.h"
#include "plugins/backends/v4l2/V4l2Kernel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kestravion {
class ColorConfiguration;
class DepthBaseConfiguration;
} // namespace Kestravion

namespace Kestravion::Plugin {

inline constexpr GUID v4l2BackendGUID = findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid;

// One capture node (AVDeviceInterface::getPath) of a depth or colour function. Closed -> open -> streaming
// (two or more buffers requested, mapped and queued, stream on) -> stream off (buffers still mapped) ->
// closed (buffers released). A failed enable leaves the node closed.
//
// Failures are plug-in exceptions: StreamingPluginException for opening, formats (a driver that grants
// another pixel format or size than the one asked for: "unable to set frame format (...)"), rates, buffers (a
// driver granting fewer than 2 or more than VIDEO_MAX_FRAME) and streaming; ConfigurationPluginException for
// a control the device refuses; NotSupportedPluginException for a control the back end does not write;
// IOPluginException for extension-unit calls. readBuffer never throws: 1 a frame copied, or with 0 bytes a
// frame the driver flagged as bad or an uncompressed frame not of the granted format's size (the node counts
// it, and drops it); 0 none within 2000 ms (or the read was woken by a close); -1 a failure it logged (no
// buffers, a node that vanished, a driver answer outside the buffer table, a buffer it could not give back);
// 3 once reads have failed for 2000 ms: the stream ended.
// With buffers but the stream stopped by a disable that kept the node open it answers 0 at once.
//
// Every buffer goes back to the driver: one whose QBUF failed, or one that a DQBUF naming no buffer of the
// table took out, is queued again by the next read (the buffers neither queued nor done, as QUERYBUF tells).
// A frame captured before the stream's first read began (while a node's start still set the camera up) is
// given back unread, at most one a buffer of the stream (later ones are frames of a driver whose time stamps
// are not what their flags say). A run of failures is logged once, each kind of failure once in it.
//
// The constructor reads the kernel release (uname) and fixes the extension-unit calls; it throws
// InitializationPluginException "failed to query system version (...)" or "unsupported kernel". Every call
// on the node (open, close, ioctl, poll, mmap and munmap) and uname go through the kernel it was made with:
// the running system's, or one that answers in the driver's place.
//
// Threads: every slot but readBuffer runs on the I/O request thread, one at a time. readBuffer runs on the
// node's streaming thread beside them: it takes stateMutex only to note a read in progress and to fetch the
// descriptor and the buffer table, and a close or a re-enable (which release the table) first wakes the
// reader and waits for it, bounded by the read's own 2000 ms.
class V4l2Impl : public IO::VideoDeviceInterface
{
public:
    V4l2Impl();
    // kernel outlives the back end.
    explicit V4l2Impl(const V4l2Kernel& kernel);
    // Releases nothing of the device, which is closed first; only the wake-up descriptor, and a buffer table
    // a stuck read kept mapped.
    ~V4l2Impl() override;

    void threadInitialize() override {}
    void threadUninitialize() override {}
    bool cancelIO() override { return false; }
    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override
            KESTRAVION_EXCLUDES(m_stateMutex);

    // Up to 6 tries, 100 ms apart while the node is busy: StreamingPluginException "unable to open device
    // (...)", after the ERROR "V4l2Impl: cannot open <path>: <reason>" (once while the node fails with the
    // same error). Nothing when open.
    void open(IO::deviceRequest* request) override;
    // Stops the stream, releases the buffers and closes the node; nothing when closed.
    void close(IO::deviceRequest* request) override;
    // Stream off, then close unless request asks to keep the node open; nothing when not streaming.
    void disableStreaming(IO::disableRequest* request) override;
    void getCameraControlRanges(IO::getCameraControlRangesRequest* request) override;
    // Appends the open node's colour configurations at 30 and 25 frames a second.
    void getConfigurations(IO::getColorConfigurationsRequest* request) override;
    // Nothing when streaming already.
    void enableStreaming(IO::enableDepthRequest* request) override;
    void enableStreaming(IO::enableColorRequest* request) override;
    void setCameraControl(IO::setCameraControlRequest* request) override;
    // 0 for a control number outside 0-12.
    void isCameraControlAvailable(IO::isCameraControlAvailableRequest* request) override;
    void send(IO::xuSendRequest* request) override;
    void recv(IO::xuRecvRequest* request) override;
    void len(IO::xuLenRequest* request) override;

    ExtensionUnitAccess extensionUnitAccess() const { return m_access; }

private:
    // The node's descriptor, -1 when closed.
    int descriptor() const KESTRAVION_EXCLUDES(m_stateMutex);
    void closeDevice() KESTRAVION_EXCLUDES(m_stateMutex);
    template <typename Negotiate>
    void enable(Negotiate negotiate);
    void setDepthFormat(const DepthBaseConfiguration& configuration);
    void setColorFormat(const ColorConfiguration& configuration);
    void setFormat(int width, int height, uint32_t pixelFormat, int framerate);
    void requestBuffers() KESTRAVION_EXCLUDES(m_stateMutex);
    void queueBuffers() KESTRAVION_EXCLUDES(m_stateMutex);
    // Turns new reads away and wakes a read in progress and waits for it, bounded by the read's own time-out
    // and a margin; false when a read is still in progress then.
    bool stopReads() KESTRAVION_EXCLUDES(m_stateMutex);
    // stopReads, then unmaps the table; then, with freeInDriver, REQBUFS 0.
    void releaseBuffers(bool freeInDriver) KESTRAVION_EXCLUDES(m_stateMutex);
    int finishRead(int result) KESTRAVION_EXCLUDES(m_stateMutex);
    enum class Dequeued
    {
        Buffer,
        None,
        Failed,
        Gone,
    };
    // DQBUF without waiting; a failure is logged.
    Dequeued dequeue(int fd, v4l2_buffer& record) KESTRAVION_EXCLUDES(m_stateMutex);
    // The body of readBuffer, between the read count's rise and fall.
    int readFrame(int fd, const V4l2BufferTable& table, void* buffer, int size, long long* timestamp,
                  int* bytes);
    // QBUF of buffer index of the table: false (logged, and the buffer left to reclaimBuffers) when it fails.
    bool requeue(int fd, const V4l2BufferTable& table, uint32_t index);
    // Queues every buffer of the table that is neither queued nor done; false when one could not be.
    bool reclaimBuffers(int fd, const V4l2BufferTable& table);
    // A read that failed: -1, or 3 once the reads have failed for the recovery limit.
    int failedRead();
    // Logs the line of a failure once in a run of failures (the flagged frames once a stream).
    template <typename... Arguments>
    void logOnce(unsigned int failure, const char* format, const Arguments&... arguments);
    void logErrnoOnce(unsigned int failure, const char* format);
    // Logs that the node vanished, once for each stream.
    void reportGone(const std::string& how) KESTRAVION_EXCLUDES(m_stateMutex);

    // Camera controls (V4l2ImplControls.cpp).
    void readRange(CameraControlRange& range, uint32_t id, uint32_t autoId, int32_t autoOnDefault);
    void writeControl(uint32_t id, int32_t value);
    void setControl(IO::CameraControlsEnum control, IO::CameraControlValue value);
    void applyDefaultControls(const CameraControls& controls);
    void sendCurrent(uint32_t unit, int32_t selector, uint32_t length, void* data);
    void checkOpenForTransfer() const;

    const V4l2Kernel& m_kernel;
    mutable Utils::Threading::Mutex m_stateMutex;
    // Signalled when a read ends; bound to m_stateMutex.
    Utils::Threading::Condition m_readDone;
    int m_fd KESTRAVION_GUARDED_BY(m_stateMutex) = -1;
    std::unique_ptr<V4l2BufferTable> m_buffers KESTRAVION_GUARDED_BY(m_stateMutex);
    int m_readers KESTRAVION_GUARDED_BY(m_stateMutex) = 0;
    // Between a stream-on and the stop of reads before its stream-off: reads wait for frames only then.
    bool m_streamOn KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    // A vanished node is logged once for each stream.
    bool m_goneLogged KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    // An eventfd in every read's poll set, written to wake the read before its buffers go.
    const int m_wakeFd;

    // The reads' own state of a stream: set by the enable before the stream's first read, then used by the
    // reads alone (each read's count under m_stateMutex hands it on).
    struct StreamReads
    {
        // Monotonic microseconds at which the stream's first read began; 0 before it.
        long long firstReadAt = 0;
        // Frames captured before then that were given back unread.
        std::size_t earlyFrames = 0;
        // A buffer may be outside the driver's queue.
        bool reclaim = false;
        // Monotonic microseconds of the first failed read of the current run of failures; 0 outside one.
        long long failingSince = 0;
        // The failures logged (bits of V4l2Impl.cpp's failure kinds).
        unsigned int logged = 0;
        // Bytes of every frame of the granted format; 0 for a compressed one, whose frames vary.
        uint32_t frameBytes = 0;
    };
    StreamReads m_reads;

    // The I/O request thread's alone.
    // The image size the driver granted at the last format negotiation; 0 for a compressed format.
    uint32_t m_grantedFrameBytes = 0;
    bool m_closing = false;
    bool m_streaming = false;
    CameraControlRanges m_rangeCache{};
    std::array<bool, 13> m_available{};
    ExtensionUnitAccess m_access = ExtensionUnitAccess::None;
};

} // namespace Kestravion::Plugin
