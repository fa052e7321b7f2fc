// The emulated UVC video node: formats, frame rates, buffers, streaming, controls and extension units.
#include "emulation/preload/VideoNode.h"

#include "camera-model/CameraLog.h"
#include "camera-model/KV150CameraModel.h"
#include "camera-model/KV170V1CameraModel.h"
#include "camera-model/KV17Xv3CameraModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/OV0570BridgeModel.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/EmulatedScene.h"
#include "emulation/FrameRingFile.h"
#include "emulation/preload/RealCalls.h"
#include "emulation/preload/UserMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/version.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Kestravion::Emulation {
namespace {

// The older extension-unit calls, gone from current headers, in their 64-bit layout.
struct LegacyXUControl
{
    uint8_t unit;
    uint8_t selector;
    uint16_t size;
    // An address in the caller's memory; it is reached only through copyFromUser() and
    // copyToUser().
    uint8_t* data;
};
// _IOWR encodes the record's size in the request number, so the layout above decides whether an
// old client's call is recognised at all.
constexpr unsigned long legacyGet = _IOWR('U', 3, LegacyXUControl);
constexpr unsigned long legacySet = _IOW('U', 4, LegacyXUControl);
// 1 + 1 + 2 bytes, 4 of padding and an 8-byte pointer make 16. Another size would change the
// request numbers and the switch in ioctl() would no longer match them.
static_assert(sizeof(LegacyXUControl) == 16 && sizeof(uvc_xu_control_query) == 16);

// A request for more is cut down and not refused: asking for 40 buffers grants 32.
constexpr uint32_t maxBuffers = 32;
// Bounds the array that extendedControls() allocates from a count the caller chose.
constexpr uint32_t maxExtendedControls = 1024;
// A blocking wait looks at the control area this often, so an unplug reaches it within a frame period.
constexpr auto unplugSlice = std::chrono::milliseconds(10);
// A blocking DQBUF that sees no frame for this long fails with EIO instead of waiting for ever.
constexpr auto dequeueLimit = std::chrono::seconds(5);

// 0 or EFAULT, as a positive errno: the VideoFile handlers return errors in that form, so the
// result can be passed straight on.
template <typename Record>
int copyIn(Record& record, const void* argument)
{
    return copyFromUser(&record, argument, sizeof(Record));
}

template <typename Record>
int copyOut(void* argument, const Record& record)
{
    return copyToUser(argument, &record, sizeof(Record));
}

// Cuts the text to N - 1 bytes so that the terminator fits: a 32-byte field takes at most 31. The
// overload below does the same for char fields.
template <std::size_t N>
void copyText(uint8_t (&field)[N], std::string_view text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

template <std::size_t N>
void copyText(char (&field)[N], std::string_view text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

// Splits the time since the clock's epoch: 2.5 s is 2500000 microseconds and gives 2 s and 500000
// us.
timeval toTimeval(Clock::time_point time)
{
    const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return timeval{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
}

// Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192 and 4096 stays as it is.
uint32_t pageRounded(uint32_t bytes)
{
    const uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Builds the camera model that answers the function's extension units. It is null for a function
// without a bridge, and for a VC0258 without a KV170 V1 description; extension-unit calls then end
// with ENOENT.
std::unique_ptr<CameraModel::BridgeModel> makeBridge(const VideoFunction& function)
{
    switch (function.bridge) {
    case BridgeKind::KV150: {
        auto camera = std::make_unique<CameraModel::KV150CameraModel>(
                std::chrono::milliseconds(function.readyDelayMs));
        for (const MemoryItem& item : function.memories)
            camera->fillROM(item.address, item.bytes);
        camera->setFirmwareVersion(function.bridgeFirmwareVersion);
        camera->setControllerRegister(CameraModel::KV150CameraModel::controllerFirmwareVersionRegister,
                                      function.controllerFirmwareVersion);
        return camera;
    }
    case BridgeKind::VC0258:
        if (function.kv170v1) {
            auto camera = std::make_unique<CameraModel::KV170V1CameraModel>(*function.kv170v1);
            camera->setFirmwareVersion(function.bridgeFirmwareVersion);
            return camera;
        }
        break;
    case BridgeKind::OV0570:
        // The more specific descriptions come first; a function with neither gets the bare bridge
        // model.
        if (function.kv17xv3)
            return std::make_unique<CameraModel::KV17Xv3CameraModel>(*function.kv17xv3);
        if (function.kv1xx)
            return std::make_unique<CameraModel::KV1xxCameraModel>(*function.kv1xx);
        return std::make_unique<CameraModel::OV0570BridgeModel>();
    case BridgeKind::None:
        break;
    }
    return nullptr;
}

} // namespace

// Also cleans up after a requestBuffers() that failed halfway, which is why each part is tested on
// its own. The size must be the product that was mapped, slot times the number of buffers, so
// buffers may not be resized once memory is set.
BufferQueue::~BufferQueue()
{
    if (memory)
        real().munmap(memory, static_cast<std::size_t>(slot) * buffers.size());
    if (memfd >= 0)
        real().close(memfd);
}

// base is set only after a successful mapping, together with size.
MappedRing::~MappedRing()
{
    if (base)
        real().munmap(const_cast<uint8_t*>(base), size);
}

// Maps a file of ready-made frames read-only. A file that is missing, shorter than the header or
// inconsistent gives null, which ring() treats as no frames.
std::unique_ptr<MappedRing> mapFrameRing(const std::string& path)
{
    const int fd = real().open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status
    {};
    void* memory = MAP_FAILED;
    // The length is tested before the mapping, so the header read below lies within the file.
    if (real().fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(FrameRingHeader::headerBytes))
        memory = real().mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping keeps the file's pages by itself, so the descriptor is not needed any longer.
    real().close(fd);
    if (memory == MAP_FAILED)
        return nullptr;
    // The ring owns the mapping before the header is judged, so each early return below unmaps it.
    auto ring = std::make_unique<MappedRing>();
    ring->base = static_cast<const uint8_t*>(memory);
    ring->size = static_cast<std::size_t>(status.st_size);
    const auto* header = static_cast<const FrameRingHeader*>(memory);
    // The file is the rig's, but it is still checked before any frame is copied out of it.
    const uint64_t needed = FrameRingHeader::headerBytes + uint64_t{header->frameCount} * header->slotBytes;
    // With 8 slots of 614400 bytes the file must hold 4915200 bytes after the header. The product
    // is formed in 64 bits, as two large 32-bit counts could otherwise wrap round to a small one
    // and pass.
    if (header->magic != FrameRingHeader::expectedMagic || !header->consistent() || needed > ring->size)
        return nullptr;
    ring->header = header;
    ring->frameCount = header->frameCount;
    ring->slotBytes = header->slotBytes;
    ring->frameBytes = header->frameBytes;
    return ring;
}

std::optional<std::string> kernelRelease(const ControlArea& control)
{
    // Three cases: no value, which callers answer with EAGAIN; an empty one, which stands for the
    // running kernel's release from uname; and any other text, taken as it is.
    std::optional<std::string> release = control.release();
    if (release && release->empty()) {
        utsname names{};
        if (real().uname(&names) == 0)
            release = names.release;
    }
    return release;
}

// The state shared by all open files of one video function: format, interval, control values,
// frame sources and bridge. It starts as a freshly plugged camera would, with the first format,
// its first size and that size's first interval.
FunctionState::FunctionState(const ControlArea& control, std::size_t index, std::string folder)
    : m_control(control)
    , m_index(index)
    , m_function(control.camera().video[index])
    , m_folder(std::move(folder))
{
    // A function without a format or size skips this and leaves format unset, which ring() and
    // VideoFile::format() test for.
    if (!m_function.formats.empty() && !m_function.formats[0].sizes.empty()) {
        format = &m_function.formats[0];
        width = format->sizes[0].width;
        height = format->sizes[0].height;
        if (!format->sizes[0].intervals.empty())
            interval = format->sizes[0].intervals[0];
    }
    // A control class is only a heading in the list and has no value. All other controls get an
    // entry here, so later lookups by a known id find one.
    for (const Control& control : m_function.controls)
        if (control.type != V4L2_CTRL_TYPE_CTRL_CLASS)
            controls[control.id] = control.defaultValue;
    bridge = makeBridge(m_function);
    // Kept only once a suite asks for them (kestravionEmulationTakeBridgeFrames): a program on the
    // emulated camera would otherwise hold every transfer it ever made.
    if (bridge)
        bridge->keepFrames(false);
}

FunctionState::~FunctionState() = default;

// Finds the frames for the current format and size: depth frames are made by the bridge's camera
// model, others come from a file mapped on first use. An empty result means no frames, and fill()
// then delivers empty buffers. The pointers returned belong to the caches here and are not the
// caller's to free.
RingFrames FunctionState::ring()
{
    if (!format)
        return {};
    if (format->content == FrameContent::RawDepth) {
        // Only a model that measures can make depth frames; any other bridge, or none, yields no
        // frames.
        auto* camera = dynamic_cast<CameraModel::MeasuringCamera*>(bridge.get());
        if (!camera)
            return {};
        // Handed over before each lookup, so that an interval set since the last frame reaches the
        // model.
        camera->setFrameInterval(interval.numerator, interval.denominator);
        try {
            const auto code = static_cast<Core::FourCCs>(m_function.rawFourCC);
            // A reference into m_depthRings; the header and slots returned point into that image.
            const RingImage& image = m_depthRings.ring(
                    *camera, emulatedScene(width, height), m_function.rawFourCC,
                    Test::rawDepthFrameSize(code, static_cast<int>(width), static_cast<int>(height)));
            return {&image.header, image.slots.data()};
        } catch (const std::exception& failure) {
            // A frame the camera cannot make is sent empty, as no frame.
            if (!m_depthFailureTold)
                std::fprintf(stderr, "emulated camera %s: no depth frames: %s\n",
                             std::string(m_function.devicePath).c_str(), failure.what());
            // Told once for each function, as this runs for every frame and would flood stderr.
            m_depthFailureTold = true;
            return {};
        }
    }
    // The path contains the format and size, so it serves as the cache key: a change of format
    // maps another file and leaves the earlier one mapped.
    const std::string path = frameRingPath(m_folder, m_index, format->pixelFormat, width, height);
    // A file that could not be mapped leaves a null entry and is tried again at the next frame, so
    // one written later is still found.
    auto& entry = m_rings[path];
    if (!entry)
        entry = mapFrameRing(path);
    if (!entry)
        return {};
    return {entry->header, entry->base + FrameRingHeader::headerBytes};
}

VideoFile::VideoFile(FunctionState& function, uint32_t connection)
    : m_function(function)
    , m_connection(connection)
{}

VideoFile::~VideoFile()
{
    // releaseBuffers() changes the function's queue owner, which other files read under this
    // mutex.
    const std::lock_guard lock(m_function.mutex);
    releaseBuffers();
}

// The connection number catches an unplug followed by a plug: a file from before it stays dead
// although the camera is present again.
bool VideoFile::unplugged() const
{
    const ControlArea& control = m_function.control();
    return !control.plugged() || control.connection() != m_connection;
}

// Answers a request with 0 or a positive errno. The function's mutex is held throughout, so the
// requests of all files on one function run one after the other; a blocking DQBUF alone gives it
// up, while it waits.
int VideoFile::ioctl(unsigned long request, void* argument, bool nonBlocking)
{
    Lock lock(m_function.mutex);
    if (unplugged())
        return ENODEV;
    // Comes before the switch, so the rig can make any request fail, even one that is not known
    // here, and the request then has no effect.
    if (const int error = m_function.control().takeIoctlFailure(m_function.index(), request))
        return error;
    switch (request) {
    case VIDIOC_QUERYCAP:
        return queryCapabilities(argument);
    case VIDIOC_ENUM_FMT:
        return enumerateFormats(argument);
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT:
        return format(request, argument);
    case VIDIOC_ENUM_FRAMESIZES:
        return enumerateSizes(argument);
    case VIDIOC_ENUM_FRAMEINTERVALS:
        return enumerateIntervals(argument);
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM:
        return streamParameters(request, argument);
    case VIDIOC_ENUMINPUT:
    case VIDIOC_G_INPUT:
    case VIDIOC_S_INPUT:
        return input(request, argument);
    case VIDIOC_G_PRIORITY: {
        const uint32_t priority = V4L2_PRIORITY_DEFAULT;
        return copyOut(argument, priority);
    }
    // The value is checked but not kept; G_PRIORITY goes on answering the default.
    case VIDIOC_S_PRIORITY: {
        uint32_t priority = 0;
        if (const int error = copyIn(priority, argument))
            return error;
        return priority <= V4L2_PRIORITY_RECORD ? 0 : EINVAL;
    }
    case VIDIOC_REQBUFS:
        return requestBuffers(argument);
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF:
        // The lock goes along because dequeue() must release it during its wait.
        return buffer(request, argument, lock, nonBlocking);
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
        return stream(request, argument);
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERY_EXT_CTRL:
        return queryControl(request, argument);
    case VIDIOC_QUERYMENU:
        return queryMenu(argument);
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
        return control(request, argument);
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS:
        return extendedControls(request, argument);
    case UVCIOC_CTRL_QUERY:
        // Counted before the query is looked at, so transfers that fail count too.
        m_function.control().countExtensionUnitTransfer(m_function.index());
        return extensionUnitQuery(argument);
    case legacyGet:
    case legacySet:
        m_function.control().countExtensionUnitTransfer(m_function.index());
        return legacyExtensionUnit(request, argument);
    default:
        return ENOTTY;
    }
}

int VideoFile::queryCapabilities(void* argument)
{
    const VideoFunction& function = m_function.function();
    v4l2_capability capability{};
    copyText(capability.driver, "uvcvideo");
    copyText(capability.card, function.card);
    copyText(capability.bus_info, function.busInfo);
    // Asked at each call, so the version follows the release the control area gives at that time.
    const std::optional<std::string> release = kernelRelease(m_function.control());
    if (!release)
        return EAGAIN;
    // Parts missing from the text stay 0: "6.8" reads as 6.8.0 and gives 0x060800.
    int parts[3] = {0, 0, 0};
    std::sscanf(release->c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    // The patch level has only one byte in the version: 4.9.337 is reported as 4.9.255, where the
    // full number would spill into the minor version.
    capability.version = static_cast<uint32_t>(KERNEL_VERSION(parts[0], parts[1], std::min(parts[2], 255)));
    capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    // V4L2_CAP_DEVICE_CAPS tells the client that device_caps is filled in.
    capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
    return copyOut(argument, capability);
}

int VideoFile::enumerateFormats(void* argument)
{
    v4l2_fmtdesc description{};
    if (const int error = copyIn(description, argument))
        return error;
    const auto& formats = m_function.function().formats;
    // Clients count the index up until EINVAL: with two formats, 0 and 1 are answered and 2 ends
    // the list.
    if (description.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description.index >= formats.size())
        return EINVAL;
    const PixelFormat& format = formats[description.index];
    const uint32_t index = description.index;
    // The record is cleared and built anew, so that nothing the caller left in it comes back; the
    // index is saved above for that reason. The other queries here do the same.
    description = v4l2_fmtdesc{};
    description.index = index;
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    description.flags = format.compressed ? V4L2_FMT_FLAG_COMPRESSED : 0;
    copyText(description.description, format.description);
    description.pixelformat = format.pixelFormat;
    return copyOut(argument, description);
}

// One path for three requests: G_FMT reports the current format, TRY_FMT works out what would be
// chosen, and S_FMT also stores it. All three answer with the full record, so a client must read
// back the size it got.
int VideoFile::format(unsigned long request, void* argument)
{
    v4l2_format record{};
    if (const int error = copyIn(record, argument))
        return error;
    if (record.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return EINVAL;
    const PixelFormat* format = m_function.format;
    uint32_t width = m_function.width;
    uint32_t height = m_function.height;
    if (!format)
        return EINVAL;
    if (request != VIDIOC_G_FMT) {
        // As the UVC driver: an unknown pixel format becomes the first, and the size the nearest one.
        format = findPixelFormat(m_function.function(), record.fmt.pix.pixelformat);
        if (!format)
            format = &m_function.function().formats[0];
        const FrameSize* nearest = nullptr;
        int64_t best = 0;
        // The distance is the sum of both differences. For 800x600, 640x480 is 160 + 120 = 280
        // away and 1280x720 is 480 + 120 = 600, so 640x480 is taken. Signed 64-bit values keep a
        // smaller size from wrapping round, and on a tie the size listed first stays.
        for (const FrameSize& size : format->sizes) {
            const int64_t distance = std::abs(int64_t{size.width} - record.fmt.pix.width) +
                                     std::abs(int64_t{size.height} - record.fmt.pix.height);
            if (!nearest || distance < best) {
                nearest = &size;
                best = distance;
            }
        }
        if (!nearest)
            return EINVAL;
        width = nearest->width;
        height = nearest->height;
        if (request == VIDIOC_S_FMT) {
            // Buffers are sized for the format they were requested under, so it stays fixed while
            // any file, this one included, holds some. TRY_FMT changes nothing and is not refused.
            if (m_function.queueOwner)
                return EBUSY;
            // The interval survives a change of size only if the new size lists the same fraction;
            // otherwise its first one is used. The parts are compared as they stand, so 1/30 and
            // 2/60 count as different.
            const bool sameInterval =
                    std::any_of(nearest->intervals.begin(), nearest->intervals.end(),
                                [this](const FrameInterval& interval) {
                                    return interval.numerator == m_function.interval.numerator &&
                                           interval.denominator == m_function.interval.denominator;
                                });
            m_function.format = format;
            m_function.width = width;
            m_function.height = height;
            if (!sameInterval && !nearest->intervals.empty())
                m_function.interval = nearest->intervals[0];
        }
    }
    const uint32_t type = record.type;
    record = v4l2_format{};
    record.type = type;
    v4l2_pix_format& pix = record.fmt.pix;
    pix.width = width;
    pix.height = height;
    pix.pixelformat = format->pixelFormat;
    pix.field = V4L2_FIELD_NONE;
    // A compressed image has no fixed line length and reports 0; a row of 640 pixels at 2 bytes
    // each gives 1280.
    pix.bytesperline = format->compressed ? 0 : width * format->bytesPerPixel;
    pix.sizeimage = frameBytes(*format, width, height);
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    return copyOut(argument, record);
}

int VideoFile::enumerateSizes(void* argument)
{
    v4l2_frmsizeenum sizes{};
    if (const int error = copyIn(sizes, argument))
        return error;
    // Unlike S_FMT, an unknown pixel format is an error here and is not replaced by the first.
    const PixelFormat* format = findPixelFormat(m_function.function(), sizes.pixel_format);
    if (!format || sizes.index >= format->sizes.size())
        return EINVAL;
    const FrameSize& size = format->sizes[sizes.index];
    const uint32_t index = sizes.index;
    sizes = v4l2_frmsizeenum{};
    sizes.index = index;
    sizes.pixel_format = format->pixelFormat;
    sizes.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    sizes.discrete = {size.width, size.height};
    return copyOut(argument, sizes);
}

int VideoFile::enumerateIntervals(void* argument)
{
    v4l2_frmivalenum intervals{};
    if (const int error = copyIn(intervals, argument))
        return error;
    const PixelFormat* format = findPixelFormat(m_function.function(), intervals.pixel_format);
    if (!format)
        return EINVAL;
    // Intervals belong to a size, so width and height must match a listed one exactly; there is no
    // nearest size here.
    const auto size = std::find_if(format->sizes.begin(), format->sizes.end(), [&](const FrameSize& entry) {
        return entry.width == intervals.width && entry.height == intervals.height;
    });
    if (size == format->sizes.end() || intervals.index >= size->intervals.size())
        return EINVAL;
    const FrameInterval& interval = size->intervals[intervals.index];
    const v4l2_frmivalenum request = intervals;
    intervals = v4l2_frmivalenum{};
    intervals.index = request.index;
    intervals.pixel_format = request.pixel_format;
    intervals.width = request.width;
    intervals.height = request.height;
    intervals.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    intervals.discrete = {interval.numerator, interval.denominator};
    return copyOut(argument, intervals);
}

// Reads or sets the frame interval. A set picks from the list of the current size, and both
// requests answer with the interval now in force, which may differ from the one asked for.
int VideoFile::streamParameters(unsigned long request, void* argument)
{
    v4l2_streamparm parameters{};
    if (const int error = copyIn(parameters, argument))
        return error;
    if (parameters.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return EINVAL;
    if (request == VIDIOC_S_PARM) {
        // The frame rate is the device's: no file may change it while the owner of the buffers streams.
        if (m_function.queueOwner && m_function.queueOwner->m_streaming)
            return EBUSY;
        const auto& sizes = m_function.format->sizes;
        const auto size = std::find_if(sizes.begin(), sizes.end(), [this](const FrameSize& entry) {
            return entry.width == m_function.width && entry.height == m_function.height;
        });
        const v4l2_fract wanted = parameters.parm.capture.timeperframe;
        if (size != sizes.end() && !size->intervals.empty()) {
            // The nearest interval; a zero fraction asks for the default.
            const double seconds =
                    wanted.numerator && wanted.denominator
                            ? double(wanted.numerator) / wanted.denominator
                            : double(size->intervals[0].numerator) / size->intervals[0].denominator;
            // Compared in seconds: for 1/25 (0.040), 1/30 (0.033) is nearer than 1/15 (0.067).
            // Only a strictly nearer interval replaces the choice, so on a tie the earlier one
            // stays.
            const FrameInterval* nearest = &size->intervals[0];
            for (const FrameInterval& interval : size->intervals)
                if (std::abs(double(interval.numerator) / interval.denominator - seconds) <
                    std::abs(double(nearest->numerator) / nearest->denominator - seconds))
                    nearest = &interval;
            m_function.interval = *nearest;
        }
    }
    const uint32_t type = parameters.type;
    parameters = v4l2_streamparm{};
    parameters.type = type;
    parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parameters.parm.capture.timeperframe = {m_function.interval.numerator, m_function.interval.denominator};
    return copyOut(argument, parameters);
}

// The camera has a single input, index 0: selecting it succeeds without effect and any other index
// is refused, which also ends an enumeration.
int VideoFile::input(unsigned long request, void* argument)
{
    if (request == VIDIOC_G_INPUT) {
        const int index = 0;
        return copyOut(argument, index);
    }
    if (request == VIDIOC_S_INPUT) {
        int index = 0;
        if (const int error = copyIn(index, argument))
            return error;
        return index == 0 ? 0 : EINVAL;
    }
    v4l2_input description{};
    if (const int error = copyIn(description, argument))
        return error;
    if (description.index != 0)
        return EINVAL;
    description = v4l2_input{};
    copyText(description.name, "Camera 1");
    description.type = V4L2_INPUT_TYPE_CAMERA;
    return copyOut(argument, description);
}

// Replaces this file's buffers by a new set, or frees them when the count is 0. A function has one
// set at a time, owned by the file that requested it; other files get EBUSY until the owner frees
// it or closes. The count written back is the number granted.
int VideoFile::requestBuffers(void* argument)
{
    v4l2_requestbuffers request{};
    if (const int error = copyIn(request, argument))
        return error;
    if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request.memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    if (m_function.queueOwner && m_function.queueOwner != this)
        return EBUSY;
    if (m_streaming)
        return EBUSY;
    if (m_queue) {
        // A mapped buffer is still in the caller's use, so the set cannot be replaced before it is
        // unmapped.
        for (const auto& buffer : m_queue->buffers)
            if (buffer.mappings > 0)
                return EBUSY;
        // Done before the count is looked at, so a request for 0 buffers has nothing more to do.
        releaseBuffers();
    }
    uint32_t count = std::min(request.count, maxBuffers);
    if (count > 0) {
        // A driver may grant fewer buffers than asked for; the rig uses this to see how a client
        // copes with one.
        if (m_function.control().takeSingleBufferGrant(m_function.index()))
            count = 1;
        auto queue = std::make_shared<BufferQueue>();
        // Fixed for the life of the set; S_FMT is refused while the set has an owner, so frames go
        // on fitting.
        queue->length = frameBytes(*m_function.format, m_function.width, m_function.height);
        // Each buffer starts on a page of its own, as a mapping's offset must be page-aligned.
        // With pages of 4096 bytes, a frame of 460800 takes a slot of 462848.
        queue->slot = pageRounded(queue->length);
        queue->buffers.resize(count);
        const std::size_t bytes = std::size_t{queue->slot} * count;
        // A memfd, so that the pages written here can also be mapped by the caller.
        queue->memfd = memfd_create("kestravion-video-buffers", MFD_CLOEXEC);
        // A failure here or at the mapping returns before m_queue is set: the half-built queue
        // cleans up after itself and the function keeps no owner.
        if (queue->memfd < 0 || ftruncate(queue->memfd, static_cast<off_t>(bytes)) != 0)
            return ENOMEM;
        void* memory = real().mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, queue->memfd, 0);
        if (memory == MAP_FAILED)
            return ENOMEM;
        queue->memory = static_cast<uint8_t*>(memory);
        m_queue = std::move(queue);
        m_function.queueOwner = this;
    }
    const uint32_t type = request.type;
    request = v4l2_requestbuffers{};
    request.type = type;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = count;
    request.capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    return copyOut(argument, request);
}

// The caller holds the function's mutex. This drops the file's own reference to the queue; one
// handed out by prepareMapping() keeps the memory alive until it is dropped as well.
void VideoFile::releaseBuffers()
{
    m_streaming = false;
    m_queue.reset();
    // Another file may own the buffers when this one closes, and its claim must stay.
    if (m_function.queueOwner == this)
        m_function.queueOwner = nullptr;
}

// Handles QUERYBUF and QBUF, which both answer with the buffer's state, and hands DQBUF on. A
// buffer is in one of three states: with the caller, queued, or done and waiting for DQBUF.
int VideoFile::buffer(unsigned long request, void* argument, Lock& lock, bool nonBlocking)
{
    if (request == VIDIOC_DQBUF)
        return dequeue(argument, lock, nonBlocking);
    v4l2_buffer record{};
    if (const int error = copyIn(record, argument))
        return error;
    if (record.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !m_queue || record.index >= m_queue->buffers.size())
        return EINVAL;
    BufferQueue::Buffer& buffer = m_queue->buffers[record.index];
    if (request == VIDIOC_QBUF) {
        // A buffer can be queued only while the caller has it: a done one must be dequeued first,
        // or its index would stand in both orders at once.
        if (record.memory != V4L2_MEMORY_MMAP || buffer.queued || buffer.done)
            return EINVAL;
        buffer.queued = true;
        // receiveFrames() compares this with a frame's due time, so the buffer cannot receive a
        // frame from before it was queued.
        buffer.queuedAt = Clock::now();
        m_queue->queuedOrder.push_back(record.index);
        m_function.wake.notify_all();
    }
    const uint32_t index = record.index;
    record = v4l2_buffer{};
    record.index = index;
    record.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    record.memory = V4L2_MEMORY_MMAP;
    // The offset the client passes to mmap; prepareMapping() divides it by the slot again. Buffer
    // 2 with slots of 462848 bytes has offset 925696.
    record.m.offset = index * m_queue->slot;
    record.length = m_queue->length;
    record.bytesused = buffer.bytesUsed;
    record.field = V4L2_FIELD_NONE;
    record.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE |
                   (buffer.mappings > 0 ? V4L2_BUF_FLAG_MAPPED : 0) |
                   (buffer.queued ? V4L2_BUF_FLAG_QUEUED : 0) | (buffer.done ? V4L2_BUF_FLAG_DONE : 0);
    return copyOut(argument, record);
}

// Hands out the oldest filled buffer, waiting for one if the file is blocking. Frames are produced
// in this loop by receiveFrames(), not by a thread, so each round first brings the stream up to
// the present.
int VideoFile::dequeue(void* argument, Lock& lock, bool nonBlocking)
{
    v4l2_buffer record{};
    if (const int error = copyIn(record, argument))
        return error;
    if (record.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || record.memory != V4L2_MEMORY_MMAP || !m_streaming)
        return EINVAL;
    // Taken once before the loop, so that the many short waits add up to one limit.
    const auto limit = Clock::now() + dequeueLimit;
    for (;;) {
        const auto now = Clock::now();
        receiveFrames(now);
        if (!m_queue->doneOrder.empty())
            break;
        // Nothing queued: no frame can come, and a kernel would wait for ever.
        if (m_queue->queuedOrder.empty() || now >= limit)
            return m_queue->queuedOrder.empty() ? EINVAL : EIO;
        // Tested after receiveFrames(), so a non-blocking call still gets a frame that has just
        // fallen due.
        if (nonBlocking)
            return EAGAIN;
        // Sleeps until the next frame, the next look for an unplug or the limit, whichever comes
        // first. The mutex is free meanwhile, so another thread may stop the stream or free the
        // buffers; the tests below must come before m_queue is used again.
        m_function.wake.wait_until(lock, std::min({nextWake(now), now + unplugSlice, limit}));
        if (unplugged())
            return ENODEV;
        if (!m_streaming || !m_queue)
            return EINVAL;
    }
    const uint32_t index = m_queue->doneOrder.front();
    m_queue->doneOrder.erase(m_queue->doneOrder.begin());
    BufferQueue::Buffer& buffer = m_queue->buffers[index];
    // Neither queued nor done now: the buffer is the caller's until its next QBUF.
    buffer.done = false;
    record = v4l2_buffer{};
    record.index = index;
    record.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    record.memory = V4L2_MEMORY_MMAP;
    record.m.offset = index * m_queue->slot;
    record.length = m_queue->length;
    record.bytesused = buffer.bytesUsed;
    record.field = V4L2_FIELD_NONE;
    record.sequence = buffer.sequence;
    record.timestamp = toTimeval(buffer.captured);
    record.flags = buffer.flags | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE |
                   (buffer.mappings > 0 ? V4L2_BUF_FLAG_MAPPED : 0);
    // A broken driver's answers, for clients that must bound what a driver reports.
    const FrameFault fault = m_function.control().frameFault(m_function.index());
    // One byte more than the buffer holds. Only the answer is falsified; the buffer's own record
    // keeps the true size, and a misindexed answer likewise leaves the queue intact.
    if (fault == FrameFault::Overstated)
        record.bytesused = m_queue->length + 1;
    else if (fault == FrameFault::Misindexed)
        record.index = static_cast<uint32_t>(m_queue->buffers.size());
    // An oversized frame is recognised by the error flag that fill() set, the others by the fault
    // itself.
    if (fault == FrameFault::Overstated || fault == FrameFault::Misindexed || fault == FrameFault::Resized ||
        (buffer.flags & V4L2_BUF_FLAG_ERROR))
        m_function.control().countFaultyFrame(m_function.index());
    return copyOut(argument, record);
}

Clock::time_point VideoFile::nextWake(Clock::time_point now) const
{
    // A suspended camera sends nothing, however many frames are overdue, and an unpaced one has no schedule:
    // its frames came already with the buffers queued, so the next one can only follow a change the rig
    // makes. Only the next slice wakes.
    if (m_function.control().suspended() || m_function.control().unpaced())
        return now + unplugSlice;
    return frameDue(m_nextFrame);
}

// When a frame is due, counted from the start of the stream so that rounding does not add up. At
// 1/30 s, frame 0 is due after 33333333 ns, one interval in, and frame 2 after 100000000 ns. A
// denominator of 0 is taken as 1 to keep the division defined.
Clock::time_point VideoFile::frameDue(uint64_t frame) const
{
    const FrameInterval& interval = m_function.interval;
    const uint64_t nanoseconds = (frame + 1) * uint64_t{interval.numerator} * 1000000000ULL /
                                 std::max<uint64_t>(interval.denominator, 1);
    return m_started + std::chrono::nanoseconds(nanoseconds);
}

// Brings the stream up to now: it fills queued buffers with the frames that fell due and counts
// those that were lost. The caller holds the function's mutex. poll() and dequeue() both call it,
// so a stream nobody asks about catches up at the next call.
void VideoFile::receiveFrames(Clock::time_point now)
{
    if (!m_streaming || !m_queue || m_function.control().suspended())
        return;
    // In this fault frames are lost although buffers are queued; on a schedule their numbers are
    // still used up.
    const bool missing = m_function.control().frameFault(m_function.index()) == FrameFault::Missing;
    if (m_function.control().unpaced()) {
        // A frame for each queued buffer at once; a camera whose frames go missing sends none, and with no
        // schedule there is no frame to drop either.
        while (!missing && !m_queue->queuedOrder.empty())
            fillNextQueued(m_nextFrame++);
        return;
    }
    // The image of the stream's first frame is rendered before that frame is due: rendering is this
    // emulation's work, not the camera's, and a camera sends on its schedule while it goes on. Nothing has
    // been sent or lost on the stream yet, so its schedule starts afresh after a render.
    if (m_nextFrame == 0 && frameDue(0) <= now) {
        // A higher count after ring() tells that it rendered just now; an image already at hand
        // leaves the count and the schedule as they were.
        const std::size_t rendered = m_function.renderedDepthRings();
        m_function.ring();
        if (m_function.renderedDepthRings() != rendered) {
            // now moves along with the start, so frame 0 lies one interval ahead again and the
            // loop below sends nothing in this call.
            m_started = Clock::now();
            now = m_started;
        }
    }
    // Suppose frame 5 is next, ten intervals have passed since the start and two buffers were
    // queued long ago. Frames 5 to 9 are due: 5 and 6 fill the buffers, 7 to 9 are dropped, and
    // the next buffer gets sequence 10 or later.
    while (frameDue(m_nextFrame) <= now) {
        const uint64_t frame = m_nextFrame++;
        // A frame that finds no buffer queued when it is due is dropped, as the driver drops it; the sequence
        // shows the gap. This catch-up runs later than the frames' times, so a buffer queued since then
        // counts for the frames due after it only.
        if (!missing && !m_queue->queuedOrder.empty() &&
            m_queue->buffers[m_queue->queuedOrder.front()].queuedAt <= frameDue(frame))
            fillNextQueued(frame);
    }
}

// Moves the buffer that has waited longest to the end of the done buffers, which keeps both orders
// first in, first out. Callers make sure that a buffer is queued.
void VideoFile::fillNextQueued(uint64_t frame)
{
    const uint32_t index = m_queue->queuedOrder.front();
    m_queue->queuedOrder.erase(m_queue->queuedOrder.begin());
    fill(m_queue->buffers[index], index, frame);
    m_queue->doneOrder.push_back(index);
}

// Writes one frame into a buffer and records what DQBUF will report. The faults that concern the
// frame itself are applied here; those that concern only the answer are left to dequeue().
void VideoFile::fill(BufferQueue::Buffer& buffer, uint32_t index, uint64_t frame)
{
    buffer.queued = false;
    buffer.done = true;
    buffer.sequence = static_cast<uint32_t>(frame);
    // A paced frame carries the time it was due and not the time of this copy, so timestamps stay
    // evenly spaced however late the caller asks.
    buffer.captured = m_function.control().unpaced() ? Clock::now() : frameDue(frame);
    buffer.flags = 0;
    // Slots lie one after the other in the mapping, at the same offsets that buffer() reports.
    uint8_t* destination = m_queue->memory + std::size_t{index} * m_queue->slot;
    const RingFrames ring = m_function.ring();
    uint32_t bytes = 0;
    // The copy is told the buffer's length; a result above it means that the frame did not fit.
    if (ring.header)
        bytes = static_cast<uint32_t>(
                copyRingFrame(*ring.header, ring.slots, frame, destination, m_queue->length));
    if (bytes > m_queue->length ||
        m_function.control().frameFault(m_function.index()) == FrameFault::Oversized) {
        // The driver fills the buffer and marks the frame as broken.
        bytes = m_queue->length;
        buffer.flags = V4L2_BUF_FLAG_ERROR;
    } else if (m_function.control().frameFault(m_function.index()) == FrameFault::Resized) {
        // A short frame without an error flag: 614400 bytes become 307200, and only the size
        // tells.
        bytes /= 2;
    }
    // Without a source of frames the buffer is still delivered, with 0 bytes, even under a fault
    // that set bytes above.
    buffer.bytesUsed = ring.header ? bytes : 0;
}

// Starts or stops the stream. Both may be repeated: a second STREAMON leaves the running schedule
// alone, and STREAMOFF succeeds on a file that is not streaming or has no buffers.
int VideoFile::stream(unsigned long request, void* argument)
{
    int type = 0;
    if (const int error = copyIn(type, argument))
        return error;
    if (type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return EINVAL;
    if (request == VIDIOC_STREAMON) {
        if (!m_queue)
            return EINVAL;
        if (!m_streaming) {
            m_streaming = true;
            // Frame times and sequence numbers count from here, so each start begins again with
            // sequence 0.
            m_started = Clock::now();
            m_nextFrame = 0;
            CameraModel::appendCameraLog("streamon " + std::string(m_function.function().devicePath));
        }
        return 0;
    }
    if (m_streaming)
        CameraModel::appendCameraLog("streamoff " + std::string(m_function.function().devicePath));
    // Stopping returns all buffers to the caller, filled ones included, so they must be queued
    // again before the next start. This also holds for buffers queued before any STREAMON.
    if (m_queue) {
        for (auto& buffer : m_queue->buffers)
            buffer.queued = buffer.done = false;
        m_queue->queuedOrder.clear();
        m_queue->doneOrder.clear();
    }
    m_streaming = false;
    // A DQBUF blocked in another thread wakes, finds the stream stopped and returns EINVAL.
    m_function.wake.notify_all();
    return 0;
}

const Control* VideoFile::findControl(uint32_t id) const
{
    for (const Control& control : m_function.function().controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// Takes the first listed control above id, so a walk through the controls visits all of them only
// if the description lists them in ascending order of id.
const Control* VideoFile::nextControl(uint32_t id) const
{
    for (const Control& control : m_function.function().controls)
        if (control.id > id)
            return &control;
    return nullptr;
}

int VideoFile::queryControl(unsigned long request, void* argument)
{
    uint32_t id = 0;
    // Both records begin with the id, and it is all that is read from the caller, so one read
    // serves both requests.
    if (const int error = copyIn(id, argument))
        return error;
    // Either flag asks for the next control. A client starts with the flag and id 0, passes each
    // id it gets back with the flag again, and stops at EINVAL.
    const bool next = id & (V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    const uint32_t bareId = id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    const Control* control = next ? nextControl(bareId) : findControl(bareId);
    if (!control)
        return EINVAL;
    const bool isClass = control->type == V4L2_CTRL_TYPE_CTRL_CLASS;
    // A class is a heading with no value to get or set, which having both flags at once expresses.
    const uint32_t flags = isClass ? V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY : 0;
    if (request == VIDIOC_QUERYCTRL) {
        v4l2_queryctrl query{};
        query.id = control->id;
        query.type = control->type;
        copyText(query.name, control->name);
        query.minimum = control->minimum;
        query.maximum = control->maximum;
        query.step = control->step;
        query.default_value = control->defaultValue;
        query.flags = flags;
        return copyOut(argument, query);
    }
    v4l2_query_ext_ctrl query{};
    query.id = control->id;
    query.type = control->type;
    copyText(query.name, control->name);
    query.minimum = control->minimum;
    query.maximum = control->maximum;
    query.step = static_cast<uint64_t>(control->step);
    query.default_value = control->defaultValue;
    query.flags = flags;
    // Values are 32 bits wide; a class has none.
    query.elem_size = isClass ? 0 : 4;
    query.elems = 1;
    return copyOut(argument, query);
}

int VideoFile::queryMenu(void* argument)
{
    v4l2_querymenu menu{};
    if (const int error = copyIn(menu, argument))
        return error;
    const Control* control = findControl(menu.id);
    // A menu may have gaps: an entry with an empty name is not offered and gives EINVAL, so
    // clients must try each index from minimum to maximum. The size test comes before the entry is
    // read.
    if (!control || control->type != V4L2_CTRL_TYPE_MENU ||
        menu.index > static_cast<uint32_t>(control->maximum) ||
        static_cast<int64_t>(menu.index) < control->minimum || menu.index >= control->menu.size() ||
        control->menu[menu.index].empty())
        return EINVAL;
    const v4l2_querymenu request = menu;
    menu = v4l2_querymenu{};
    menu.id = request.id;
    menu.index = request.index;
    // The record is packed: the name is written through a copy.
    uint8_t name[sizeof menu.name];
    copyText(name, control->menu[request.index]);
    std::memcpy(menu.name, name, sizeof name);
    return copyOut(argument, menu);
}

// The one check for both ways of setting a control. A class gives EACCES, a value outside the
// range ERANGE, and a menu index without an entry EINVAL. Values are refused and not clamped, and
// the step is not checked.
int VideoFile::checkControlValue(const Control& control, int64_t value) const
{
    if (control.type == V4L2_CTRL_TYPE_CTRL_CLASS)
        return EACCES;
    if (value < control.minimum || value > control.maximum)
        return ERANGE;
    if (control.type == V4L2_CTRL_TYPE_MENU && (static_cast<std::size_t>(value) >= control.menu.size() ||
                                                control.menu[static_cast<std::size_t>(value)].empty()))
        return EINVAL;
    return 0;
}

int VideoFile::control(unsigned long request, void* argument)
{
    v4l2_control record{};
    if (const int error = copyIn(record, argument))
        return error;
    const Control* control = findControl(record.id);
    if (!control)
        return EINVAL;
    if (control->type == V4L2_CTRL_TYPE_CTRL_CLASS)
        return EACCES;
    if (request == VIDIOC_S_CTRL) {
        if (const int error = checkControlValue(*control, record.value))
            return error;
        m_function.controls[record.id] = record.value;
    }
    // The entry exists: the id was found and is no class, and the constructor stored a default for
    // all such controls.
    record.value = m_function.controls[record.id];
    return copyOut(argument, record);
}

// Works in two passes: the whole list is checked first and applied only if each entry passes, so
// one bad control leaves all values as they were.
int VideoFile::extendedControls(unsigned long request, void* argument)
{
    v4l2_ext_controls list{};
    if (const int error = copyIn(list, argument))
        return error;
    // An empty list succeeds without its array being read.
    if (list.count == 0)
        return 0;
    if (list.count > maxExtendedControls)
        return EINVAL;
    // The array lies in the caller's memory, apart from the list record, so it is copied in as a
    // second step, after its count was bounded.
    std::vector<v4l2_ext_control> controls(list.count);
    if (const int error =
                copyFromUser(controls.data(), list.controls, controls.size() * sizeof(v4l2_ext_control)))
        return error;
    int result = 0;
    for (uint32_t i = 0; i < list.count && result == 0; ++i) {
        const Control* control = findControl(controls[i].id);
        result = !control                        ? EINVAL
                 : request == VIDIOC_G_EXT_CTRLS ? (control->type == V4L2_CTRL_TYPE_CTRL_CLASS ? EACCES : 0)
                                                 : checkControlValue(*control, controls[i].value);
        // For a get, the index of the control that failed. For S_EXT_CTRLS an index equal to the
        // count tells the client that the check failed before any control was set.
        if (result != 0)
            list.error_idx = request == VIDIOC_G_EXT_CTRLS ? i : list.count;
    }
    if (result == 0) {
        for (auto& control : controls) {
            if (request == VIDIOC_S_EXT_CTRLS)
                m_function.controls[control.id] = control.value;
            control.value = m_function.controls[control.id];
        }
        if (request != VIDIOC_TRY_EXT_CTRLS)
            if (const int error = copyToUser(list.controls, controls.data(),
                                             controls.size() * sizeof(v4l2_ext_control)))
                return error;
    }
    // Written back on failure too, as error_idx is part of this record and the caller needs it
    // then.
    if (const int error = copyOut(argument, list))
        return error;
    return result;
}

// The model for an extension-unit call, or null if the function has none. Both kinds of call come
// through here, so stalls requested by the rig reach the model before the transfer they are meant
// for.
CameraModel::BridgeModel* VideoFile::bridge()
{
    CameraModel::BridgeModel* model = m_function.bridge.get();
    if (!model)
        return nullptr;
    // Stalls the rig asked for become the model's own injected failures.
    ControlArea::Stall stall{};
    // Takes all the waiting stalls, in the order in which the control area gives them.
    while (m_function.control().takeStall(m_function.index(), stall))
        model->failNext(static_cast<CameraModel::FrameDirection>(stall.kind), stall.unit, stall.selector,
                        stall.error);
    return model;
}

std::optional<CameraModel::ExtensionUnitDriver> VideoFile::driver() const
{
    // Built anew for each call, as the release decides which calls the driver has and how it
    // treats a transfer; a change made by the rig applies from the next call.
    std::optional<std::string> release = kernelRelease(m_function.control());
    if (!release)
        return std::nullopt;
    return CameraModel::ExtensionUnitDriver(
            CameraModel::ModelTransport{.kernelRelease = std::move(*release)});
}

// Answers a query on an extension unit with the model behind it. A kernel release without this
// call gives ENOTTY before the argument is read, as for an unknown request, which lets a client
// fall back to the older calls.
int VideoFile::extensionUnitQuery(void* argument)
{
    const std::optional<CameraModel::ExtensionUnitDriver> kernelDriver = driver();
    if (!kernelDriver)
        return EAGAIN;
    const CameraModel::ExtensionUnitDriver& driver = *kernelDriver;
    if (!driver.hasQueryCall())
        return ENOTTY;
    uvc_xu_control_query query{};
    if (const int error = copyIn(query, argument))
        return error;
    CameraModel::BridgeModel* model = bridge();
    if (!model)
        return ENOENT;
    // The size field has 16 bits, so the caller cannot ask for more than 65535 bytes here.
    std::vector<uint8_t> bytes(query.size);
    switch (query.query) {
    case UVC_SET_CUR:
        // The data is copied in before the model sees the request, so a bad pointer leaves the
        // model's state alone.
        if (const int error = copyFromUser(bytes.data(), query.data, bytes.size()))
            return error;
        return driver.setCurrent(*model, query.unit, query.selector, bytes);
    case UVC_GET_CUR:
        if (const int error = driver.getCurrent(*model, query.unit, query.selector, bytes))
            return error;
        return copyToUser(query.data, bytes.data(), bytes.size());
    case UVC_GET_LEN: {
        if (query.size != 2)
            return ENOBUFS;
        uint16_t length = 0;
        if (const int error = driver.getLength(*model, query.unit, query.selector, length))
            return error;
        // Low byte first, as USB has it: a length of 0x0123 is sent as 23 01.
        const uint8_t answer[2] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
        return copyToUser(query.data, answer, sizeof answer);
    }
    case UVC_GET_INFO:
    case UVC_GET_MIN:
    case UVC_GET_MAX:
    case UVC_GET_RES:
    case UVC_GET_DEF: {
        std::size_t length = 0;
        // The model reports a failure by an exception; it is turned into an errno here, as none
        // may leave an ioctl called from C.
        try {
            length = model->controlLength(query.unit, query.selector);
        } catch (const CameraModel::BridgeModelError& failure) {
            return failure.error();
        }
        if (query.query == UVC_GET_INFO) {
            if (query.size != 1)
                return ENOBUFS;
            // GET and SET supported.
            const uint8_t info = 0x03;
            return copyToUser(query.data, &info, 1);
        }
        // These answers are as long as the control itself, so the caller must have asked for the
        // length first.
        if (query.size != length)
            return ENOBUFS;
        // The limits do not come from the model: for a 4-byte control the maximum is FF FF FF FF,
        // minimum and default are all zero, and the resolution is 01 00 00 00, a little-endian 1.
        std::fill(bytes.begin(), bytes.end(), query.query == UVC_GET_MAX ? 0xFF : 0x00);
        if (query.query == UVC_GET_RES && !bytes.empty())
            bytes[0] = 1;
        return copyToUser(query.data, bytes.data(), bytes.size());
    }
    default:
        return EINVAL;
    }
}

// The two older calls, which can only set or get the current value; they reach the same model
// functions as the query call. The control area's release decides whether they exist, and ENOTTY
// says that they do not.
int VideoFile::legacyExtensionUnit(unsigned long request, void* argument)
{
    const std::optional<CameraModel::ExtensionUnitDriver> kernelDriver = driver();
    if (!kernelDriver)
        return EAGAIN;
    const CameraModel::ExtensionUnitDriver& driver = *kernelDriver;
    if (!driver.hasOlderCalls())
        return ENOTTY;
    LegacyXUControl control{};
    if (const int error = copyIn(control, argument))
        return error;
    CameraModel::BridgeModel* model = bridge();
    if (!model)
        return ENOENT;
    std::vector<uint8_t> bytes(control.size);
    if (request == legacySet) {
        if (const int error = copyFromUser(bytes.data(), control.data, bytes.size()))
            return error;
        return driver.setCurrent(*model, control.unit, control.selector, bytes);
    }
    if (const int error = driver.getCurrent(*model, control.unit, control.selector, bytes))
        return error;
    return copyToUser(control.data, bytes.data(), bytes.size());
}

// Checks a mapping of one buffer and counts it; on success queue and buffer tell the caller what
// to map. The shared pointer keeps the memory alive even if this file is closed before the mapping
// ends.
int VideoFile::prepareMapping(std::size_t length, off_t offset, int flags,
                              std::shared_ptr<BufferQueue>& queue, uint32_t& buffer)
{
    const std::lock_guard lock(m_function.mutex);
    if (unplugged())
        return ENODEV;
    // The mapping must be shared, or frames written here later might not show in it, and it must
    // start exactly at a buffer. m_queue is tested before its slot is used.
    if (!(flags & MAP_SHARED) || !m_queue || offset < 0 || offset % m_queue->slot != 0)
        return EINVAL;
    // Reverses the offset that buffer() reports: 925696 with slots of 462848 is buffer 2.
    const std::size_t index = static_cast<std::size_t>(offset) / m_queue->slot;
    // A mapping may be shorter than the slot but may not reach into the next buffer.
    if (index >= m_queue->buffers.size() || length == 0 || length > m_queue->slot)
        return EINVAL;
    // Counted here, under the lock, so that a REQBUFS from now on finds the buffer in use and gets
    // EBUSY.
    ++m_queue->buffers[index].mappings;
    queue = m_queue;
    buffer = static_cast<uint32_t>(index);
    return 0;
}

// The ready events, or 0 with wakeAt lowered to the time at which to look again. A file that could
// not become ready by waiting, because it is not streaming or has nothing queued, gets POLLERR so
// that the caller does not sleep for ever.
short VideoFile::poll(short events, Clock::time_point& wakeAt)
{
    const std::lock_guard lock(m_function.mutex);
    if (unplugged())
        return POLLERR | POLLHUP;
    if (!m_streaming || !m_queue)
        return POLLERR;
    const auto now = Clock::now();
    // Must come before the test, as frames are made only when someone looks.
    receiveFrames(now);
    if (!m_queue->doneOrder.empty())
        return static_cast<short>(events & (POLLIN | POLLRDNORM));
    // Tested after the filled buffers: a frame still waiting for DQBUF is reported even when no
    // buffer is queued behind it.
    if (m_queue->queuedOrder.empty())
        return POLLERR;
    wakeAt = std::min(wakeAt, nextWake(now));
    return 0;
}

} // namespace Kestravion::Emulation
