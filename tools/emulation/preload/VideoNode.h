// The emulated kernel's side of one video function: the device's state in this process and its open files.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/ExtensionUnitDriver.h"
#include "emulation/CameraDescription.h"
#include "emulation/ControlArea.h"
#include "emulation/FrameRingFile.h"
#include "emulation/MeasuredDepthRings.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Emulation {

using Clock = std::chrono::steady_clock;

class VideoFile;

// The capture buffers one file requested: one memfd, a page-rounded slot each. Mappings keep it alive after
// the file has gone, as the kernel keeps mapped buffers.
struct BufferQueue
{
    struct Buffer
    {
        bool queued = false;
        bool done = false;
        uint32_t bytesUsed = 0;
        uint32_t flags = 0;
        uint32_t sequence = 0;
        Clock::time_point captured{};
        // When the buffer was last queued: a frame due before then finds it outside the driver's queue.
        Clock::time_point queuedAt{};
        int mappings = 0;
    };

    ~BufferQueue();

    int memfd = -1;
    uint32_t length = 0;
    uint32_t slot = 0;
    uint8_t* memory = nullptr;
    std::vector<Buffer> buffers;
    // Queued buffers in the order they were queued; done ones in the order they were filled.
    std::vector<uint32_t> queuedOrder;
    std::vector<uint32_t> doneOrder;
};

// A pre-rendered ring, mapped read-only.
struct MappedRing
{
    ~MappedRing();
    const uint8_t* base = nullptr;
    const FrameRingHeader* header = nullptr; // at base
    std::size_t size = 0;
    uint32_t frameCount = 0;
    uint32_t slotBytes = 0;
    const uint32_t* frameBytes = nullptr;
};

// The ring file at path, mapped once its header and slots are checked against its size; none for a file
// that is missing or does not hold what its header says.
std::unique_ptr<MappedRing> mapFrameRing(const std::string& path);

// The frames a node sends: a ring's header and the slots after it; none without a header.
struct RingFrames
{
    const FrameRingHeader* header = nullptr;
    const uint8_t* slots = nullptr;
};

// One video function as this process sees the device: its format, frame rate, controls and camera model
// (they outlive the open files, as a device keeps them), and which file owns the buffers.
//
// Threads: every member is guarded by mutex; the open files of the function take it for each call and wait
// on wake.
class FunctionState
{
public:
    FunctionState(const ControlArea& control, std::size_t index, std::string folder);
    ~FunctionState();

    const VideoFunction& function() const { return m_function; }
    std::size_t index() const { return m_index; }
    const ControlArea& control() const { return m_control; }

    std::mutex mutex;
    std::condition_variable wake;

    // Guarded by mutex.
    const PixelFormat* format = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    FrameInterval interval{};
    std::map<uint32_t, int32_t> controls;
    std::shared_ptr<CameraModel::BridgeModel> bridge;
    const VideoFile* queueOwner = nullptr;

    // The ring of the current format and size. Raw depth frames: the ring of the scene as the camera
    // measures it now (CameraModel::MeasuringCamera, told the node's frame interval first), rendered in
    // this process on first use; none for a camera model that measures nothing, or a measurement no frame
    // of the format can show (said once on standard error). Colour frames: the rig's ring file, mapped on
    // first use; none when the rig rendered none.
    RingFrames ring();
    // Depth rings rendered so far.
    std::size_t renderedDepthRings() const { return m_depthRings.rendered(); }

private:
    const ControlArea& m_control;
    const std::size_t m_index;
    const VideoFunction& m_function;
    const std::string m_folder;
    // Guarded by mutex.
    std::map<std::string, std::unique_ptr<MappedRing>> m_rings;
    MeasuredDepthRings m_depthRings;
    bool m_depthFailureTold = false;
};

// One open file of a video node. Results are 0 or an errno value.
//
// Threads: any; each call takes the function's mutex. Blocking calls wait on its condition in slices, so an
// unplug is seen within one.
class VideoFile
{
public:
    VideoFile(FunctionState& function, uint32_t connection);
    ~VideoFile();

    FunctionState& function() { return m_function; }

    int ioctl(unsigned long request, void* argument, bool nonBlocking);
    // Validates a mapping of length bytes at offset and hands out the memfd and the buffer it maps.
    int prepareMapping(std::size_t length, off_t offset, int flags, std::shared_ptr<BufferQueue>& queue,
                       uint32_t& buffer);
    // The events ready now; wakeAt is lowered to the time the next frame is due when none is.
    short poll(short events, Clock::time_point& wakeAt);
    // Whether the device has gone since the file was opened.
    bool unplugged() const;

private:
    using Lock = std::unique_lock<std::mutex>;

    int queryCapabilities(void* argument);
    int enumerateFormats(void* argument);
    int format(unsigned long request, void* argument);
    int enumerateSizes(void* argument);
    int enumerateIntervals(void* argument);
    int streamParameters(unsigned long request, void* argument);
    int input(unsigned long request, void* argument);
    int requestBuffers(void* argument);
    int buffer(unsigned long request, void* argument, Lock& lock, bool nonBlocking);
    int stream(unsigned long request, void* argument);
    int queryControl(unsigned long request, void* argument);
    int queryMenu(void* argument);
    int control(unsigned long request, void* argument);
    int extendedControls(unsigned long request, void* argument);
    int extensionUnitQuery(void* argument);
    int legacyExtensionUnit(unsigned long request, void* argument);

    int dequeue(void* argument, Lock& lock, bool nonBlocking);
    void releaseBuffers();
    // Fills queued buffers with the frames due by now (unpaced: one for each queued buffer), each frame in
    // a buffer queued before it was due. Never waits, but may render the stream's first image.
    void receiveFrames(Clock::time_point now);
    // Takes the first queued buffer and fills it with frame.
    void fillNextQueued(uint64_t frame);
    void fill(BufferQueue::Buffer& buffer, uint32_t index, uint64_t frame);
    Clock::time_point frameDue(uint64_t frame) const;
    // When a waiter should look again for a frame.
    Clock::time_point nextWake(Clock::time_point now) const;
    const Control* findControl(uint32_t id) const;
    const Control* nextControl(uint32_t id) const;
    int checkControlValue(const Control& control, int64_t value) const;
    CameraModel::BridgeModel* bridge();
    // The extension-unit driver of the kernel the caller sees; none while its release cannot be read.
    std::optional<CameraModel::ExtensionUnitDriver> driver() const;

    FunctionState& m_function;
    const uint32_t m_connection;
    // Guarded by the function's mutex.
    std::shared_ptr<BufferQueue> m_queue;
    bool m_streaming = false;
    Clock::time_point m_started{};
    uint64_t m_nextFrame = 0;
};

// The kernel release a caller sees: the rig's, or the machine's; none while the rig's cannot be read
// (ControlArea::release).
std::optional<std::string> kernelRelease(const ControlArea& control);

} // namespace Kestravion::Emulation
