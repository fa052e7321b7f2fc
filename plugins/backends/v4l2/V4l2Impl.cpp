// The V4L2 back end's device side: open and close, formats and frame rates, capture buffers, streaming,
// frame reads and the colour configurations a node offers.
#include "plugins/backends/v4l2/V4l2Impl.h"

#include "device-io/CameraControlRequests.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ToldFailures.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Kestravion::Plugin {
namespace {

using Utils::Threading::AutoLock;

constexpr int openAttempts = 6;
constexpr unsigned long busyRetryMs = 100;
// The fewest buffers a UVC node streams with, and what the back end asks for.
constexpr uint32_t minimumBuffers = 2;
constexpr int readTimeoutMs = 2000;
// Reads that have failed this long end the stream (readBuffer's 3): the node's stream is interrupted.
constexpr long long recoveryLimitMs = 2000;
constexpr int readEnded = 3;
// The kinds of read failures, each logged once in a run of failures; the flagged frames once a stream.
constexpr unsigned int dequeueFailure = 1U << 0;
constexpr unsigned int queueFailure = 1U << 1;
constexpr unsigned int queryFailure = 1U << 2;
constexpr unsigned int misindexedAnswer = 1U << 3;
constexpr unsigned int overstatedAnswer = 1U << 4;
constexpr unsigned int streamEnded = 1U << 5;
constexpr unsigned int flaggedFrame = 1U << 6;
constexpr unsigned int misSizedFrame = 1U << 7;
// A close waits this much longer than a read's own bound before it gives up on the read.
constexpr long long closeMarginMs = 500;
// Depth flag: the frame rate follows from the frame format alone.
constexpr uint64_t rateByFrameFormatFlag = 0x2;
// Camera controls flag: the power-line frequency is written when colour streaming starts.
constexpr uint64_t powerLineFrequencyFlag = 0x20;

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}
constexpr uint32_t pixelFormatYUYV = fourCC('Y', 'U', 'Y', 'V');
constexpr uint32_t pixelFormatMJPG = fourCC('M', 'J', 'P', 'G');

bool isCompressed(uint32_t pixelFormat)
{
    return pixelFormat == pixelFormatMJPG;
}

// A pixel format code as its four characters, unprintable ones as '?'.
std::string fourCCText(uint32_t code)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto character = static_cast<char>(code >> shift & 0xFF);
        text += character >= ' ' && character <= '~' ? character : '?';
    }
    return text;
}

[[noreturn]] void failStreaming(const char* message)
{
    throw StreamingPluginException(Utils::formatLastError(message));
}

// Logs format with errno and its text; errno is the same afterwards, for the exception that follows.
void logErrno(const char* format)
{
    const int error = errno;
    const std::string text = Utils::getLastError();
    Utils::writeLog(Utils::ZQ_LOG_ERROR, format, error, text);
    errno = error;
}

// Frame rates of depth frame formats whose rate the format fixes; 0 for any other format.
int rateOfFrameFormat(FrameFormat format)
{
    switch (format) {
    case FRAME_FORMAT_HVGA:
    case FRAME_FORMAT_KV150:
    case FRAME_FORMAT_WHVGA:
        return 60;
    case FRAME_FORMAT_VGA:
    case FRAME_FORMAT_OVVGA:
        return 30;
    default:
        return 0;
    }
}

// The whole milliseconds a wait takes to reach a deadline in monotonic microseconds: rounded up, so that a
// wait never ends before its deadline.
long long millisecondsUntil(long long deadlineUs)
{
    return (deadlineUs - Utils::Clock::nowUs() + 999) / 1000;
}

} // namespace

V4l2Impl::V4l2Impl()
    : V4l2Impl(V4l2Kernel::system())
{}

V4l2Impl::V4l2Impl(const V4l2Kernel& kernel)
    : VideoDeviceInterface(v4l2BackendGUID)
    , m_kernel(kernel)
    , m_readDone(&m_stateMutex)
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    utsname names{};
    if (m_kernel.uname(&names) != 0) {
        const InitializationPluginException failure(Utils::formatLastError("failed to query system version"));
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        throw failure;
    }
    m_access = extensionUnitAccessFor(kernelReleaseCode(names.release));
    if (m_access == ExtensionUnitAccess::None || m_wakeFd < 0) {
        const InitializationPluginException failure(
                m_wakeFd < 0 ? Utils::formatLastError("failed to create the read wake-up descriptor")
                             : std::string("unsupported kernel"));
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        throw failure;
    }
}

V4l2Impl::~V4l2Impl()
{
    ::close(m_wakeFd);
}

int V4l2Impl::descriptor() const
{
    const AutoLock lock(m_stateMutex);
    return m_fd;
}

void V4l2Impl::open(IO::deviceRequest*)
{
    if (descriptor() >= 0)
        return;
    const std::string path = getPath();
    for (int attempt = 1;; ++attempt) {
        // Non-blocking, so that a frame read is bounded by its poll alone.
        const int fd = m_kernel.open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            Utils::ToldFailures::cleared("device node " + path);
            const AutoLock lock(m_stateMutex);
            m_fd = fd;
            m_goneLogged = false;
            return;
        }
        if (errno != EBUSY || attempt == openAttempts) {
            // The node's own path and the system's reason, once while the node fails so: the device server
            // tries an open three times, and a program may ask again and again.
            const int error = errno;
            if (Utils::ToldFailures::isNew("device node " + path, error))
                Utils::writeLog(Utils::ZQ_LOG_ERROR, "V4l2Impl: cannot open %: %", path,
                                Utils::errorText(error));
            errno = error;
            failStreaming("unable to open device");
        }
        Utils::Threading::ThreadBase::sleep(busyRetryMs);
    }
}

void V4l2Impl::close(IO::deviceRequest*)
{
    closeDevice();
}

void V4l2Impl::closeDevice()
{
    if (descriptor() < 0 || m_closing)
        return;
    m_closing = true;
    if (m_streaming)
        disableStreaming(nullptr);
    releaseBuffers(false);
    int fd;
    {
        const AutoLock lock(m_stateMutex);
        fd = m_fd;
        m_fd = -1;
    }
    m_kernel.close(fd);
    m_closing = false;
}

void V4l2Impl::disableStreaming(IO::disableRequest* request)
{
    if (!m_streaming)
        return;
    // A read waiting for a frame ends before the stream does, so that it takes the end for no frame, not for
    // a vanished device.
    static_cast<void>(stopReads());
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The stream is off whatever the driver answers.
    static_cast<void>(m_kernel.ioctl(descriptor(), VIDIOC_STREAMOFF, &type));
    m_streaming = false;
    if (!request || !request->keepOpen())
        closeDevice();
}

void V4l2Impl::enableStreaming(IO::enableDepthRequest* request)
{
    if (m_streaming)
        return;
    enable([&] { setDepthFormat(*request->configuration()); });
}

void V4l2Impl::enableStreaming(IO::enableColorRequest* request)
{
    if (m_streaming)
        return;
    enable([&] {
        const ColorConfiguration& configuration = *request->configuration();
        setColorFormat(configuration);
        applyDefaultControls(request->controls());
        const Core::DescriptorStore* store = getDescriptorStore();
        if (store && (store->getCameraControlsFlags() & powerLineFrequencyFlag)) {
            const auto powerLine = Utils::makeCounted<IO::setCameraControlRequest>(
                    this, IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY,
                    IO::CameraControlValue{static_cast<int32_t>(configuration.getPowerLineFrequency()), 1});
            setCameraControl(powerLine.get());
        }
    });
}

template <typename Negotiate>
void V4l2Impl::enable(Negotiate negotiate)
{
    try {
        open(nullptr);
        // A table kept by a disable that left the node open goes first: drivers refuse S_FMT and REQBUFS
        // while any buffer is requested or mapped.
        releaseBuffers(true);
        negotiate();
        requestBuffers();
        queueBuffers();
    } catch (const PluginException& failure) {
        closeDevice();
        kv_throw(failure);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_kernel.ioctl(descriptor(), VIDIOC_STREAMON, &type) != 0) {
        const StreamingPluginException failure(Utils::formatLastError("VIDIOC_STREAMON failed"));
        closeDevice();
        throw failure;
    }
    {
        const AutoLock lock(m_stateMutex);
        m_goneLogged = false;
        m_streamOn = true;
        m_reads = StreamReads{};
        m_reads.frameBytes = m_grantedFrameBytes;
    }
    m_streaming = true;
}

void V4l2Impl::setDepthFormat(const DepthBaseConfiguration& configuration)
{
    int framerate = configuration.getFramerate();
    const Core::DescriptorStore* store = getDescriptorStore();
    int width = 0;
    int height = 0;
    FrameFormat_toResolution(configuration.getFrameFormat(), &width, &height);
    if (store && (store->getDepthFlags() & rateByFrameFormatFlag)) {
        framerate = rateOfFrameFormat(configuration.getFrameFormat());
        if (framerate == 0)
            failStreaming("Bad frame format");
    }
    setFormat(width, height, pixelFormatYUYV, framerate);
}

void V4l2Impl::setColorFormat(const ColorConfiguration& configuration)
{
    int width = 0;
    int height = 0;
    FrameFormat_toResolution(configuration.getFrameFormat(), &width, &height);
    uint32_t pixelFormat = 0;
    switch (configuration.getCompressionType()) {
    case COMPRESSION_TYPE_YUY2:
        pixelFormat = pixelFormatYUYV;
        break;
    case COMPRESSION_TYPE_MJPEG:
        pixelFormat = pixelFormatMJPG;
        break;
    default:
        failStreaming("unsupported compression type");
    }
    setFormat(width, height, pixelFormat, configuration.getFramerate());
}

void V4l2Impl::setFormat(int width, int height, uint32_t pixelFormat, int framerate)
{
    const int fd = descriptor();
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_kernel.ioctl(fd, VIDIOC_G_FMT, &format) != 0)
        failStreaming("unable to get frame format");
    format.fmt.pix.width = static_cast<uint32_t>(width);
    format.fmt.pix.height = static_cast<uint32_t>(height);
    format.fmt.pix.pixelformat = pixelFormat;
    if (m_kernel.ioctl(fd, VIDIOC_S_FMT, &format) != 0)
        failStreaming("unable to set frame format");
    // A driver answers S_FMT with the format it will send, the nearest it has to the one asked for: frames of
    // another format or size would reach the node as if they were of its configuration.
    const v4l2_pix_format& granted = format.fmt.pix;
    if (granted.pixelformat != pixelFormat || granted.width != static_cast<uint32_t>(width) ||
        granted.height != static_cast<uint32_t>(height))
        throw StreamingPluginException(Utils::Format("unable to set frame format (the device offers %x% % "
                                                     "for %x% %)") %
                                       granted.width % granted.height % fourCCText(granted.pixelformat) %
                                       width % height % fourCCText(pixelFormat));
    // Uncompressed frames are all of the size the driver gives; a compressed frame's varies.
    m_grantedFrameBytes = isCompressed(granted.pixelformat) ? 0 : granted.sizeimage;
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_kernel.ioctl(fd, VIDIOC_G_PARM, &parameters) != 0)
        failStreaming("unable to get streaming parameters");
    parameters.parm.capture.timeperframe.numerator = 1;
    parameters.parm.capture.timeperframe.denominator = static_cast<uint32_t>(framerate);
    if (m_kernel.ioctl(fd, VIDIOC_S_PARM, &parameters) != 0)
        failStreaming("unable to set streaming parameters");
}

void V4l2Impl::requestBuffers()
{
    const int fd = descriptor();
    v4l2_requestbuffers request{};
    request.count = minimumBuffers;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (m_kernel.ioctl(fd, VIDIOC_REQBUFS, &request) != 0)
        failStreaming("VIDIOC_REQBUFS");
    if (request.count < minimumBuffers)
        throw StreamingPluginException("reqbuf.count is less than UVC_DEVICE_MIN_BUFFERS");
    // No driver queue holds more; a larger count is no answer to map buffers by.
    if (request.count > VIDEO_MAX_FRAME)
        throw StreamingPluginException("reqbuf.count is more than VIDEO_MAX_FRAME");
    auto table = std::make_unique<V4l2BufferTable>(m_kernel, fd, request.count);
    const AutoLock lock(m_stateMutex);
    m_buffers = std::move(table);
}

void V4l2Impl::queueBuffers()
{
    const AutoLock lock(m_stateMutex);
    for (std::size_t index = 0; index < m_buffers->count(); ++index) {
        v4l2_buffer buffer = m_buffers->descriptor(index);
        if (m_kernel.ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) {
            logErrno("V4l2Impl: QBUF: errno=% (%)");
            failStreaming("VIDIOC_QBUF failed");
        }
    }
}

bool V4l2Impl::stopReads()
{
    const Utils::Threading::ConditionAutoLock guard(m_readDone);
    m_stateMutex.assertHeld();
    m_streamOn = false;
    if (m_readers == 0)
        return true;
    const uint64_t wake = 1;
    static_cast<void>(::write(m_wakeFd, &wake, sizeof wake));
    const long long deadline = Utils::Clock::nowUs() + (readTimeoutMs + closeMarginMs) * 1000;
    for (long long left = readTimeoutMs + closeMarginMs; m_readers > 0 && left > 0;
         left = millisecondsUntil(deadline))
        m_readDone.timedWait(static_cast<unsigned long>(left));
    uint64_t drained = 0;
    static_cast<void>(::read(m_wakeFd, &drained, sizeof drained));
    return m_readers == 0;
}

void V4l2Impl::releaseBuffers(bool freeInDriver)
{
    if (!stopReads()) {
        // Unmapping now would pull the memory from under the read: the table stays until the next release
        // or the back end's end.
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "V4l2Impl: a frame read did not end; buffers kept");
        return;
    }
    std::unique_ptr<V4l2BufferTable> table;
    int fd = -1;
    {
        const AutoLock lock(m_stateMutex);
        if (!m_buffers)
            return;
        table = std::move(m_buffers);
        fd = m_fd;
    }
    table.reset();
    if (!freeInDriver)
        return;
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (m_kernel.ioctl(fd, VIDIOC_REQBUFS, &request) != 0)
        failStreaming("VIDIOC_REQBUFS");
}

int V4l2Impl::finishRead(int result)
{
    {
        const AutoLock lock(m_stateMutex);
        --m_readers;
    }
    m_readDone.notifyAll();
    return result;
}

void V4l2Impl::reportGone(const std::string& how)
{
    bool first;
    {
        const AutoLock lock(m_stateMutex);
        first = !m_goneLogged;
        m_goneLogged = true;
    }
    if (first)
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "V4l2Impl: the device is gone (%)", how);
}

V4l2Impl::Dequeued V4l2Impl::dequeue(int fd, v4l2_buffer& record)
{
    if (m_kernel.ioctl(fd, VIDIOC_DQBUF, &record) == 0)
        return Dequeued::Buffer;
    if (errno == EAGAIN)
        return Dequeued::None;
    if (errno == ENODEV) {
        reportGone("DQBUF: " + Utils::getLastError());
        return Dequeued::Gone;
    }
    // Whatever the driver took out is queued again by the next read.
    m_reads.reclaim = true;
    logErrnoOnce(dequeueFailure, "V4l2Impl: DQBUF: errno=% (%)");
    return Dequeued::Failed;
}

template <typename... Arguments>
void V4l2Impl::logOnce(unsigned int failure, const char* format, const Arguments&... arguments)
{
    if (m_reads.logged & failure)
        return;
    m_reads.logged |= failure;
    Utils::writeLog(Utils::ZQ_LOG_ERROR, format, arguments...);
}

void V4l2Impl::logErrnoOnce(unsigned int failure, const char* format)
{
    if (m_reads.logged & failure)
        return;
    m_reads.logged |= failure;
    logErrno(format);
}

bool V4l2Impl::requeue(int fd, const V4l2BufferTable& table, uint32_t index)
{
    v4l2_buffer back = table.descriptor(index);
    if (m_kernel.ioctl(fd, VIDIOC_QBUF, &back) == 0)
        return true;
    m_reads.reclaim = true;
    logErrnoOnce(queueFailure, "V4l2Impl: QBUF: errno=% (%)");
    return false;
}

bool V4l2Impl::reclaimBuffers(int fd, const V4l2BufferTable& table)
{
    bool all = true;
    for (std::size_t index = 0; index < table.count(); ++index) {
        v4l2_buffer state = table.descriptor(index);
        if (m_kernel.ioctl(fd, VIDIOC_QUERYBUF, &state) != 0) {
            logErrnoOnce(queryFailure, "V4l2Impl: QUERYBUF: errno=% (%)");
            all = false;
            continue;
        }
        if ((state.flags & (V4L2_BUF_FLAG_QUEUED | V4L2_BUF_FLAG_DONE)) == 0)
            all = requeue(fd, table, static_cast<uint32_t>(index)) && all;
    }
    m_reads.reclaim = !all;
    return all;
}

int V4l2Impl::failedRead()
{
    const long long now = Utils::Clock::nowUs();
    if (m_reads.failingSince == 0)
        m_reads.failingSince = now;
    if (now - m_reads.failingSince < recoveryLimitMs * 1000)
        return -1;
    logOnce(streamEnded, "V4l2Impl: the stream did not recover within % ms: it ends", recoveryLimitMs);
    return readEnded;
}

int V4l2Impl::readBuffer(void* buffer, int size, long long* timestamp, int* bytes)
{
    int fd;
    const V4l2BufferTable* table;
    {
        const AutoLock lock(m_stateMutex);
        if (!m_buffers) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "V4l2Impl: no buffers");
            return -1;
        }
        // Stopped by this back end: no frame can come, and the node has not vanished.
        if (!m_streamOn)
            return 0;
        ++m_readers;
        fd = m_fd;
        table = m_buffers.get();
    }
    return finishRead(readFrame(fd, *table, buffer, size, timestamp, bytes));
}

int V4l2Impl::readFrame(int fd, const V4l2BufferTable& table, void* buffer, int size, long long* timestamp,
                        int* bytes)
{
    const long long startedAt = Utils::Clock::nowUs();
    if (m_reads.firstReadAt == 0)
        m_reads.firstReadAt = startedAt;
    // A buffer still outside the driver's queue goes back first; the others are read meanwhile.
    if (m_reads.reclaim)
        static_cast<void>(reclaimBuffers(fd, table));
    // Kept in microseconds, so that a read never gives up before its full time.
    const long long deadline = startedAt + readTimeoutMs * 1000;
    for (;;) {
        v4l2_buffer record{};
        record.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        record.memory = V4L2_MEMORY_MMAP;
        // A frame that is done already needs no wait: the poll comes only when the first try finds none.
        Dequeued dequeued = dequeue(fd, record);
        if (dequeued == Dequeued::None) {
            const long long left = millisecondsUntil(deadline);
            if (left <= 0)
                return 0;
            pollfd waits[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            const int ready = m_kernel.poll(waits, 2, static_cast<int>(left));
            // A signal cut the wait short: it goes on to the same deadline.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || waits[1].revents != 0)
                return 0;
            if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                reportGone(Utils::Format("poll events 0x%{:x}") % static_cast<int>(waits[0].revents));
                return -1;
            }
            if (!(waits[0].revents & POLLIN))
                return 0;
            dequeued = dequeue(fd, record);
        }
        if (dequeued == Dequeued::None)
            continue;
        if (dequeued == Dequeued::Gone)
            return -1;
        if (dequeued == Dequeued::Failed)
            return failedRead();
        // The driver's answer is bounded by the table before a byte is read. A buffer it took out without
        // naming it is found by its state.
        if (record.index >= table.count()) {
            logOnce(misindexedAnswer, "V4l2Impl: DQBUF: buffer index % outside the % mapped", record.index,
                    table.count());
            static_cast<void>(reclaimBuffers(fd, table));
            return failedRead();
        }
        if (record.bytesused > table.mappedLength(record.index)) {
            logOnce(overstatedAnswer, "V4l2Impl: DQBUF: % bytes used in a buffer of %", record.bytesused,
                    table.mappedLength(record.index));
            static_cast<void>(requeue(fd, table, record.index));
            return failedRead();
        }
        const long long capturedAt =
                static_cast<long long>(record.timestamp.tv_sec) * 1000000 + record.timestamp.tv_usec;
        const bool monotonic =
                (record.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        // Only a buffer queued before the first read can hold such a frame, so a stream has at most one a
        // buffer; a driver that stamps more so does not stamp by the clock it names, and its frames count.
        if (monotonic && capturedAt < m_reads.firstReadAt && m_reads.earlyFrames < table.count()) {
            ++m_reads.earlyFrames;
            if (!requeue(fd, table, record.index))
                return failedRead();
            continue;
        }
        // A frame the driver flagged is no frame: it counts, without a byte of it. So does an uncompressed
        // frame of another size than the format the driver granted, which no configuration describes.
        const bool flagged = (record.flags & V4L2_BUF_FLAG_ERROR) != 0;
        const uint32_t frameBytes = m_reads.frameBytes;
        const bool misSized = !flagged && frameBytes != 0 && record.bytesused != frameBytes;
        uint32_t copied = 0;
        if (flagged) {
            logOnce(flaggedFrame,
                    "V4l2Impl: DQBUF: the driver flagged a frame as bad; such frames are dropped");
        } else if (misSized) {
            logOnce(misSizedFrame,
                    "V4l2Impl: DQBUF: a frame of % bytes where the format's are %; such frames "
                    "are dropped",
                    record.bytesused, frameBytes);
        } else {
            copied = std::min(record.bytesused, static_cast<uint32_t>(std::max(size, 0)));
            std::memcpy(buffer, table.memory(record.index), copied);
        }
        *bytes = static_cast<int>(copied);
        *timestamp = capturedAt;
        // The frame is in; a buffer that did not go back is queued again by the next read.
        if (requeue(fd, table, record.index) && !m_reads.reclaim) {
            m_reads.failingSince = 0;
            m_reads.logged &= flaggedFrame | misSizedFrame;
        } else if (m_reads.failingSince == 0) {
            m_reads.failingSince = Utils::Clock::nowUs();
        }
        return 1;
    }
}

void V4l2Impl::getConfigurations(IO::getColorConfigurationsRequest* request)
{
    const int fd = descriptor();
    CompressionType compression = COMPRESSION_TYPE_YUY2;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; m_kernel.ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        // Another pixel format keeps the compression type of the one before it.
        if (format.pixelformat == pixelFormatYUYV)
            compression = COMPRESSION_TYPE_YUY2;
        else if (format.pixelformat == pixelFormatMJPG)
            compression = COMPRESSION_TYPE_MJPEG;
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; m_kernel.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                continue;
            FrameFormat frameFormat;
            try {
                frameFormat = FrameFormat_fromResolution(static_cast<int>(size.discrete.width),
                                                         static_cast<int>(size.discrete.height));
            } catch (const ArgumentPluginException&) {
                continue; // logged when it was built; a size no frame format has is not offered
            }
            v4l2_frmivalenum interval{};
            interval.pixel_format = format.pixelformat;
            interval.width = size.discrete.width;
            interval.height = size.discrete.height;
            for (interval.index = 0; m_kernel.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
                 ++interval.index) {
                if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE || interval.discrete.numerator == 0)
                    continue;
                const uint32_t rate = interval.discrete.denominator / interval.discrete.numerator;
                if (rate != 30 && rate != 25)
                    continue;
                auto first = makeCounted<ColorConfiguration>(frameFormat, static_cast<int>(rate),
                                                             POWER_LINE_FREQUENCY_50HZ, compression);
                auto second = makeSmartPtr(first->clone());
                second->setPowerLineFrequency(POWER_LINE_FREQUENCY_60HZ);
                auto third = makeSmartPtr(first->clone());
                third->setPowerLineFrequency(POWER_LINE_FREQUENCY_DISABLED);
                request->configurations().push_back(std::move(first));
                request->configurations().push_back(std::move(second));
                request->configurations().push_back(std::move(third));
            }
        }
    }
}

} // namespace Kestravion::Plugin
