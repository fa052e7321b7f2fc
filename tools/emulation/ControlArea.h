// The control area the rig shares with every process of an emulated camera: plugging, power and failures.
#pragma once

#include "emulation/CameraDescription.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The emulated camera's state lives in each process that opens its nodes (the preloaded library plays the
// kernel there); what the rig changes reaches those processes through this small shared file, which the
// environment variable controlAreaVariable names (a server started by the library keeps the environment but
// not the descriptors). Every field is a lock-free atomic, read and written by several processes at once.
namespace Kestravion::Emulation {

inline constexpr const char* controlAreaVariable = "KESTRAVION_EMULATION_CONTROL";

// What the frames of a video node do.
enum class FrameFault : uint32_t
{
    None,
    // No frame arrives.
    Missing,
    // Every frame is larger than the buffer: it fills the buffer and is marked as an error.
    Oversized,
    // A broken driver: DQBUF reports more bytes used than the buffer holds.
    Overstated,
    // A broken driver: DQBUF reports an index outside the buffers it granted (the buffer stays dequeued).
    Misindexed,
    // A camera that sends frames of another size than its format's: half the bytes, not marked.
    Resized,
};

// Faults of a sound card's capture PCM on demand (sound/CapturePcmPlugin.cpp).
enum class PcmFault : uint32_t
{
    // The card is suspended (a count above 0) until a resume gets past the refusals: its PCM's state reads
    // SUSPENDED and reads fail with -ESTRPIPE.
    Suspend,
    // snd_pcm_resume answers -EAGAIN (still suspended).
    RefuseResume,
    // A read returns fewer frames than asked.
    ShortRead,
    // A read fails with -EIO.
    ReadError,
    // snd_pcm_drop, and the PCM's close, fail with -EIO.
    DropError,
    CloseError,
    // Not a fault but a gentler microphone: while set (a count above 0) it waits for a reader that falls a
    // buffer behind instead of overrunning, so that a stalled reader loses no frame.
    WaitForReader,
    // While set, the microphone delivers nothing more: a read waits until the PCM is stopped.
    StopDelivering,
    // The system suspends the card (Suspend, count 1) as the next write of "Mic" lands.
    SuspendAtMixerWrite,
    Count,
};

// The hardware parameters a capture PCM was last given.
struct PcmParameters
{
    uint32_t access = 0;
    uint32_t format = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t periodFrames = 0;
    uint32_t bufferFrames = 0;
};

// C library and libudev calls of the emulated machine that fail on demand ("fail-call"), so that a plug-in's
// set-up failures can be met.
enum class LibraryCall : uint32_t
{
    Uname,
    // pipe2 only: the sanitizers' runtimes call pipe for their own checks.
    Pipe2,
    // udev_new, which fails with ENOMEM (it can fail no other way).
    UdevNew,
    Count,
};

// Extension-unit transfer kinds, as camera-model's FrameDirection numbers them.
enum class TransferKind : uint32_t
{
    Send,
    Recv,
    Len,
};

class ControlArea
{
public:
    static constexpr std::size_t maxFunctions = 8;
    static constexpr std::size_t maxFaults = 8;
    static constexpr std::size_t releaseSize = 65;
    // Sound cards are kept by card number, below this.
    static constexpr uint32_t maxCards = 8;

    // Makes the file at path for camera (one it knows by name), every function plugged in. Throws
    // std::runtime_error.
    static std::unique_ptr<ControlArea> create(const std::string& path, const CameraDescription& camera);
    // Maps an existing file; none when it is missing or not a control area.
    static std::unique_ptr<ControlArea> attach(const std::string& path);
    // The area the environment names, none when it names none.
    static std::unique_ptr<ControlArea> fromEnvironment();

    ~ControlArea();
    ControlArea(const ControlArea&) = delete;
    ControlArea& operator=(const ControlArea&) = delete;

    const CameraDescription& camera() const { return *m_camera; }
    const std::string& path() const { return m_path; }

    // Plugging: a node opened before an unplug stays dead after the next plug (its connection is gone).
    void setPlugged(bool plugged);
    bool plugged() const;
    uint32_t connection() const;
    void setSuspended(bool suspended);
    bool suspended() const;

    // Frames as fast as buffers are queued, for benchmarks.
    void setUnpaced(bool unpaced);
    bool unpaced() const;

    // The release uname reports; empty for the machine's own. One process sets it at a time (the rig, from
    // its command loop), any number read it, and a reader never waits for the writer: it reads the last
    // text set completely, also when the writer stopped (was killed) in the middle of the next. A reader
    // reads again only when a rewrite began and ended during its copy; one whose releaseReadAttempts copies
    // all met such a rewrite (a writer rewriting without pause) gets none, which callers report as EAGAIN.
    static constexpr int releaseReadAttempts = 64;
    void setRelease(const std::string& release);
    std::optional<std::string> release() const;

    // Failures on demand, for the video function at index (of the description). Each take* consumes one.
    void failOpens(std::size_t function, int count);
    bool takeOpenFailure(std::size_t function) const;
    void grantSingleBuffer(std::size_t function, int count);
    bool takeSingleBufferGrant(std::size_t function) const;
    // The next count ioctls of request on the function fail with error. For a USB board's bulk IN URBs of
    // its frames (USBDEVFS_SUBMITURB), the function is the board's index among the described devices.
    void failIoctl(std::size_t function, unsigned long request, int error, int count);
    int takeIoctlFailure(std::size_t function, unsigned long request) const;
    // The failures of request on the function not yet taken, for tests that wait until they were.
    int ioctlFailuresLeft(std::size_t function, unsigned long request) const;
    void setFrameFault(std::size_t function, FrameFault fault);
    FrameFault frameFault(std::size_t function) const;
    // The frames the function's node gave with a fault (oversized, overstated, misindexed or resized), for
    // tests that wait until the back end met some.
    void countFaultyFrame(std::size_t function) const;
    uint32_t faultyFrames(std::size_t function) const;
    // The extension-unit transfers the function's node has served (UVCIOC_CTRL_QUERY and the legacy calls),
    // for benchmarks that weigh a procedure by its control traffic.
    void countExtensionUnitTransfer(std::size_t function) const;
    uint32_t extensionUnitTransfers(std::size_t function) const;
    // The next transfer of that kind to (unit, selector) stalls with error (BridgeModel::failNext).
    void stallControl(std::size_t function, TransferKind kind, unsigned int unit, unsigned int selector,
                      int error);
    struct Stall
    {
        TransferKind kind;
        unsigned int unit;
        unsigned int selector;
        int error;
    };
    // Takes the first stall not yet taken, false when none.
    bool takeStall(std::size_t function, Stall& stall) const;

    // The next count calls fail with error; takeCallFailure consumes one and gives its error, 0 when none.
    void failCalls(LibraryCall call, int error, int count);
    int takeCallFailure(LibraryCall call) const;

    // Sound cards by card number (every call ignores a card at or above maxCards). The mixer's "Mic" level
    // lives here, so that one process reads back what another wrote; none until one was written.
    void failPcm(uint32_t card, PcmFault fault, int count);
    bool takePcmFault(uint32_t card, PcmFault fault) const;
    bool pcmFaultPending(uint32_t card, PcmFault fault) const;
    void setPcmParameters(uint32_t card, const PcmParameters& parameters);
    PcmParameters pcmParameters(uint32_t card) const;
    struct MicLevel
    {
        int32_t volume;
        bool on;
    };
    void setMicLevel(uint32_t card, MicLevel level);
    std::optional<MicLevel> micLevel(uint32_t card) const;

private:
    struct Layout;
    ControlArea(std::string path, Layout* layout, const CameraDescription* camera);

    std::string m_path;
    Layout* m_layout;
    const CameraDescription* m_camera;
};

} // namespace Kestravion::Emulation
