// The shared control area: its layout and the atomic claims on it.
#include "emulation/ControlArea.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestravion::Emulation {

// Lays out a fixed-size file that cooperating processes map shared, and reads and changes its
// fields in place, so a change by one process is visible to the others without any message. One
// process builds the file with create, which writes the magic number last, and others join through
// attach, which refuses a file that lacks it. Failures on demand are counters: the fail side
// stores a count, and the take side, in whichever process meets the call, claims one use at a
// time. Records of several fields need an order of stores, so that a taker finds them complete. A
// process-local lock would not protect the other processes, hence the demand for lock-free
// atomics.
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
              "the control area is shared between processes");

// Both create and attach cast the mapped bytes to this struct, so its field order and sizes are
// the file format. It can hold no pointers, since each process may map it at another address.
struct ControlArea::Layout
{
    static constexpr uint32_t expectedMagic = 0x4B454D55;
    // Raise this when the layout changes: attach accepts a file larger than Layout, so the size
    // alone does not tell two layouts apart.
    static constexpr uint32_t expectedVersion = 7;

    struct IoctlFault
    {
        // Holds the low 32 bits of the ioctl request; failIoctl and the readers cast to the same
        // width before they compare.
        std::atomic<uint32_t> request;
        std::atomic<int32_t> error;
        // At 0 or below the slot is spent, and failIoctl may reuse it for another request.
        std::atomic<int32_t> remaining;
    };

    // The state field guards the others: stallControl moves it 0 to 1 to 2, and takeStall moves it
    // back to 0.
    struct StallEntry
    {
        std::atomic<uint32_t> kind;
        std::atomic<uint32_t> unit;
        std::atomic<uint32_t> selector;
        std::atomic<int32_t> error;
        // 0 free, 1 being written, 2 waiting to be taken.
        std::atomic<uint32_t> state;
    };

    // Callers reach an entry by index modulo maxFunctions, so index 8 lands on entry 0 instead of
    // outside the array.
    struct Function
    {
        std::atomic<int32_t> failedOpens;
        std::atomic<int32_t> singleBufferGrants;
        std::atomic<uint32_t> frameFault;
        std::atomic<uint32_t> extensionUnitTransfers;
        std::atomic<uint32_t> faultyFrames;
        IoctlFault ioctlFaults[maxFaults];
        StallEntry stalls[maxFaults];
    };

    struct SoundCard
    {
        std::atomic<int32_t> faults[static_cast<std::size_t>(PcmFault::Count)];
        // In the order access, format, channels, rate, periodFrames, bufferFrames, which
        // setPcmParameters and pcmParameters must both keep.
        std::atomic<uint32_t> parameters[6];
        // Means something only once micSwitch is not 0.
        std::atomic<int32_t> micVolume;
        // 0 never written, 1 off, 2 on.
        std::atomic<uint32_t> micSwitch;
    };

    // A plain integer that create and attach access with atomic builtins. It covers version and
    // camera, which are written before it and not changed afterwards, so they need no atomics of
    // their own.
    uint32_t magic;
    uint32_t version;
    char camera[32];
    std::atomic<uint32_t> plugged;
    std::atomic<uint32_t> connection;
    std::atomic<uint32_t> suspended;
    std::atomic<uint32_t> unpaced;
    // Two copies of the release: the rig rewrites the one readers are not sent to, then sends them there.
    struct Release
    {
        // Odd while the rig rewrites the text.
        std::atomic<uint32_t> sequence;
        char text[releaseSize];
    };
    Release releases[2];
    // The copy to read.
    std::atomic<uint32_t> currentRelease;
    Function functions[maxFunctions];
    SoundCard cards[maxCards];
    struct CallFault
    {
        std::atomic<int32_t> error;
        std::atomic<int32_t> remaining;
    };
    CallFault calls[static_cast<std::size_t>(LibraryCall::Count)];
};

namespace {

// Takes one of a counter's remaining uses; false when none is left.
bool claim(std::atomic<int32_t>& counter)
{
    // A failed exchange reloads value, so the loop tests the current count again. With one use
    // left and two processes claiming, one moves 1 to 0 and the other then sees 0 and gets false;
    // the count is not taken below 0.
    int32_t value = counter.load();
    while (value > 0)
        if (counter.compare_exchange_weak(value, value - 1))
            return true;
    return false;
}

} // namespace

ControlArea::ControlArea(std::string path, Layout* layout, const CameraDescription* camera)
    : m_path(std::move(path))
    , m_layout(layout)
    , m_camera(camera)
{}

ControlArea::~ControlArea()
{
    // Only this process's mapping goes; the file stays at its path, and other processes keep their
    // own mappings.
    munmap(m_layout, sizeof(Layout));
}

std::unique_ptr<ControlArea> ControlArea::create(const std::string& path, const CameraDescription& camera)
{
    // A name has to be shorter than the array, at most 31 characters, so that a zero byte follows
    // it in the file.
    if (camera.name.size() >= sizeof(Layout::camera) || !findCamera(camera.name))
        throw std::runtime_error("no emulated camera named " + std::string(camera.name));
    // Truncating an existing file first drops its old contents, so that ftruncate below extends it
    // with zeros only.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot make the control area " + path + ": " + std::strerror(errno));
    void* memory = MAP_FAILED;
    if (ftruncate(fd, sizeof(Layout)) == 0)
        memory = mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved before close, which may overwrite errno. A failed ftruncate leaves memory at
    // MAP_FAILED, so the one check below covers both calls.
    const int error = errno;
    close(fd);
    if (memory == MAP_FAILED)
        throw std::runtime_error("cannot map the control area " + path + ": " + std::strerror(error));
    // The file is zeros: every atomic starts at 0.
    auto* layout = static_cast<Layout*>(memory);
    std::copy(camera.name.begin(), camera.name.end(), layout->camera);
    layout->plugged.store(1);
    layout->connection.store(1);
    layout->version = Layout::expectedVersion;
    // Last: a reader takes the file for a control area only once the rest is written.
    __atomic_store_n(&layout->magic, Layout::expectedMagic, __ATOMIC_RELEASE);
    // Keeps the description findCamera returns, not the address of the caller's argument.
    return std::unique_ptr<ControlArea>(new ControlArea(path, layout, findCamera(camera.name)));
}

std::unique_ptr<ControlArea> ControlArea::attach(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status
    {};
    void* memory = MAP_FAILED;
    // Touching a mapped page that lies wholly beyond the end of the file raises SIGBUS, so a file
    // that is too short is refused before it is mapped.
    if (fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(Layout)))
        memory = mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* layout = static_cast<Layout*>(memory);
    const CameraDescription* camera = nullptr;
    // The acquire load pairs with the release store in create: once the magic is seen, the version
    // and the camera's name are there to read. The version is compared before the name is looked
    // at.
    if (__atomic_load_n(&layout->magic, __ATOMIC_ACQUIRE) == Layout::expectedMagic &&
        layout->version == Layout::expectedVersion)
        camera =
                findCamera(std::string_view(layout->camera, strnlen(layout->camera, sizeof(layout->camera))));
    // Reached with a wrong magic, a wrong version or a camera name this process does not know. No
    // ControlArea owns the mapping yet, so it is undone by hand.
    if (!camera) {
        munmap(memory, sizeof(Layout));
        return nullptr;
    }
    return std::unique_ptr<ControlArea>(new ControlArea(path, layout, camera));
}

std::unique_ptr<ControlArea> ControlArea::fromEnvironment()
{
    const char* path = std::getenv(controlAreaVariable);
    // An empty value counts as unset.
    return path && *path ? attach(path) : nullptr;
}

void ControlArea::setPlugged(bool plugged)
{
    // Counts only a change from unplugged to plugged: create leaves connection at 1, an unplug
    // keeps it, the next plug makes it 2, and plugging again leaves it at 2. It is raised before
    // plugged is stored, so that a process which sees the camera return also sees the new number.
    if (plugged && !m_layout->plugged.load())
        m_layout->connection.fetch_add(1);
    m_layout->plugged.store(plugged ? 1 : 0);
}

bool ControlArea::plugged() const
{
    return m_layout->plugged.load() != 0;
}

uint32_t ControlArea::connection() const
{
    return m_layout->connection.load();
}

void ControlArea::setSuspended(bool suspended)
{
    m_layout->suspended.store(suspended ? 1 : 0);
}

bool ControlArea::suspended() const
{
    return m_layout->suspended.load() != 0;
}

void ControlArea::setUnpaced(bool unpaced)
{
    m_layout->unpaced.store(unpaced ? 1 : 0);
}

bool ControlArea::unpaced() const
{
    return m_layout->unpaced.load() != 0;
}

void ControlArea::setRelease(const std::string& release)
{
    // With currentRelease at 4, readers use copy 0 and this rewrites copy 1. The counter's wrap to
    // 0 keeps the alternation, as its range is even.
    Layout::Release& spare = m_layout->releases[(m_layout->currentRelease.load() + 1) % 2];
    // Odd whatever a writer that stopped halfway left there. Each byte is released, so a reader that sees one
    // of this rewrite sees the odd sequence too (without fences, which the thread sanitizer build refuses).
    const uint32_t writing = (spare.sequence.load(std::memory_order_relaxed) + 1) | 1;
    // From an even 2 the sequence goes to 3 and ends at 4; from a 3 left by an interrupted rewrite
    // it goes to 5 and ends at 6. A reader thus never finds the value it started with after a
    // rewrite.
    spare.sequence.store(writing, std::memory_order_relaxed);
    // Keeps at most 64 characters, cutting a longer text, and the loop fills the rest with zeros
    // so that nothing of an older text remains.
    const std::size_t length = std::min(release.size(), releaseSize - 1);
    for (std::size_t i = 0; i < releaseSize; ++i)
        __atomic_store_n(&spare.text[i], i < length ? release[i] : '\0', __ATOMIC_RELEASE);
    spare.sequence.store(writing + 1, std::memory_order_release);
    m_layout->currentRelease.fetch_add(1);
}

std::optional<std::string> ControlArea::release() const
{
    // A rig that stops halfway (killed, or stopped in a debugger) stops in the spare copy, which no reader is
    // sent to: a reader reads again only when the rig finished one rewrite and began the next meanwhile.
    for (int attempt = 0; attempt < releaseReadAttempts; ++attempt) {
        const Layout::Release& current = m_layout->releases[m_layout->currentRelease.load() % 2];
        const uint32_t before = current.sequence.load(std::memory_order_acquire);
        char copy[releaseSize];
        for (std::size_t i = 0; i < releaseSize; ++i)
            copy[i] = __atomic_load_n(&current.text[i], __ATOMIC_ACQUIRE);
        // The copy counts only if the sequence was even before it and has not moved since. The
        // acquire loads of the bytes keep this second look after them. In a new area the sequence
        // and text are zeros, which gives an empty string, not nullopt.
        if (!(before & 1) && current.sequence.load(std::memory_order_relaxed) == before)
            return std::string(copy, strnlen(copy, releaseSize));
    }
    return std::nullopt;
}

void ControlArea::failOpens(std::size_t function, int count)
{
    // Replaces what was left of an earlier count instead of adding to it, so 0 cancels the
    // failures.
    m_layout->functions[function % maxFunctions].failedOpens.store(count);
}

bool ControlArea::takeOpenFailure(std::size_t function) const
{
    // Consumes a use although the method is const: the constness covers the pointer to the layout,
    // not the shared memory behind it.
    return claim(m_layout->functions[function % maxFunctions].failedOpens);
}

void ControlArea::grantSingleBuffer(std::size_t function, int count)
{
    m_layout->functions[function % maxFunctions].singleBufferGrants.store(count);
}

bool ControlArea::takeSingleBufferGrant(std::size_t function) const
{
    return claim(m_layout->functions[function % maxFunctions].singleBufferGrants);
}

void ControlArea::failIoctl(std::size_t function, unsigned long request, int error, int count)
{
    auto& faults = m_layout->functions[function % maxFunctions].ioctlFaults;
    Layout::IoctlFault* slot = nullptr;
    // A slot already holding this request wins over a spent one, even if the spent one comes
    // first, so arming a request again replaces its count. A ninth request while eight others are
    // still live finds no slot.
    for (auto& fault : faults)
        if (fault.request.load() == static_cast<uint32_t>(request) || (!slot && fault.remaining.load() <= 0))
            slot = &fault;
    if (!slot)
        throw std::runtime_error("too many ioctl failures at once");
    // At 0 no claim succeeds, so the slot is closed while its request and error change; storing
    // the count last opens it again.
    slot->remaining.store(0);
    slot->request.store(static_cast<uint32_t>(request));
    slot->error.store(error);
    slot->remaining.store(count);
}

int ControlArea::takeIoctlFailure(std::size_t function, unsigned long request) const
{
    for (auto& fault : m_layout->functions[function % maxFunctions].ioctlFaults)
        if (fault.request.load() == static_cast<uint32_t>(request) && claim(fault.remaining))
            return fault.error.load();
    return 0;
}

int ControlArea::ioctlFailuresLeft(std::size_t function, unsigned long request) const
{
    int left = 0;
    for (auto& fault : m_layout->functions[function % maxFunctions].ioctlFaults)
        if (fault.request.load() == static_cast<uint32_t>(request))
            left += std::max(fault.remaining.load(), 0);
    return left;
}

void ControlArea::setFrameFault(std::size_t function, FrameFault fault)
{
    m_layout->functions[function % maxFunctions].frameFault.store(static_cast<uint32_t>(fault));
}

FrameFault ControlArea::frameFault(std::size_t function) const
{
    return static_cast<FrameFault>(m_layout->functions[function % maxFunctions].frameFault.load());
}

void ControlArea::countFaultyFrame(std::size_t function) const
{
    // Nothing here sets this back to 0 short of making the file anew, so a test that wants the
    // frames of one step compares two readings.
    m_layout->functions[function % maxFunctions].faultyFrames.fetch_add(1);
}

uint32_t ControlArea::faultyFrames(std::size_t function) const
{
    return m_layout->functions[function % maxFunctions].faultyFrames.load();
}

void ControlArea::countExtensionUnitTransfer(std::size_t function) const
{
    m_layout->functions[function % maxFunctions].extensionUnitTransfers.fetch_add(1);
}

uint32_t ControlArea::extensionUnitTransfers(std::size_t function) const
{
    return m_layout->functions[function % maxFunctions].extensionUnitTransfers.load();
}

void ControlArea::stallControl(std::size_t function, TransferKind kind, unsigned int unit,
                               unsigned int selector, int error)
{
    for (auto& stall : m_layout->functions[function % maxFunctions].stalls) {
        // Set anew for each entry, because a failed exchange overwrites it with the state it
        // found.
        uint32_t free = 0;
        if (!stall.state.compare_exchange_strong(free, 1))
            continue;
        stall.kind.store(static_cast<uint32_t>(kind));
        stall.unit.store(unit);
        stall.selector.store(selector);
        stall.error.store(error);
        // Publishes the entry: takeStall skips state 1, so it does not pick up a half-written
        // stall.
        stall.state.store(2);
        return;
    }
    throw std::runtime_error("too many stalled controls at once");
}

bool ControlArea::takeStall(std::size_t function, Stall& stall) const
{
    for (auto& entry : m_layout->functions[function % maxFunctions].stalls) {
        if (entry.state.load() != 2)
            continue;
        // Copied before the entry is freed, since a stallControl may refill it at once. If another
        // process takes the entry first, the search goes on, so stall may have been written even
        // when the result is false.
        stall = {static_cast<TransferKind>(entry.kind.load()), entry.unit.load(), entry.selector.load(),
                 entry.error.load()};
        uint32_t waiting = 2;
        if (entry.state.compare_exchange_strong(waiting, 0))
            return true;
    }
    return false;
}

void ControlArea::failPcm(uint32_t card, PcmFault fault, int count)
{
    // An out-of-range card or fault is ignored without an error, which also keeps both array
    // indexes within bounds.
    if (card < maxCards && fault < PcmFault::Count)
        m_layout->cards[card].faults[static_cast<std::size_t>(fault)].store(count);
}

void ControlArea::failCalls(LibraryCall call, int error, int count)
{
    if (call >= LibraryCall::Count)
        return;
    Layout::CallFault& fault = m_layout->calls[static_cast<std::size_t>(call)];
    // Closed first and reopened last, as failIoctl does, so that a claim on the new count finds
    // the new error.
    fault.remaining.store(0);
    fault.error.store(error);
    fault.remaining.store(count);
}

int ControlArea::takeCallFailure(LibraryCall call) const
{
    if (call >= LibraryCall::Count)
        return 0;
    Layout::CallFault& fault = m_layout->calls[static_cast<std::size_t>(call)];
    // As 0 means no failure, the error given to failCalls has to be nonzero for the caller to
    // notice it.
    return claim(fault.remaining) ? fault.error.load() : 0;
}

bool ControlArea::takePcmFault(uint32_t card, PcmFault fault) const
{
    return card < maxCards && fault < PcmFault::Count &&
           claim(m_layout->cards[card].faults[static_cast<std::size_t>(fault)]);
}

bool ControlArea::pcmFaultPending(uint32_t card, PcmFault fault) const
{
    // Looks without consuming, unlike takePcmFault, which suits the faults that hold for as long
    // as their count is above 0.
    return card < maxCards && fault < PcmFault::Count &&
           m_layout->cards[card].faults[static_cast<std::size_t>(fault)].load() > 0;
}

void ControlArea::setPcmParameters(uint32_t card, const PcmParameters& parameters)
{
    if (card >= maxCards)
        return;
    const uint32_t values[] = {parameters.access, parameters.format,       parameters.channels,
                               parameters.rate,   parameters.periodFrames, parameters.bufferFrames};
    for (std::size_t i = 0; i < std::size(values); ++i)
        m_layout->cards[card].parameters[i].store(values[i]);
}

PcmParameters ControlArea::pcmParameters(uint32_t card) const
{
    if (card >= maxCards)
        return {};
    const auto& values = m_layout->cards[card].parameters;
    // A card whose parameters were never set gives zeros, the same as a card out of range.
    return {values[0].load(), values[1].load(), values[2].load(),
            values[3].load(), values[4].load(), values[5].load()};
}

void ControlArea::setMicLevel(uint32_t card, MicLevel level)
{
    if (card >= maxCards)
        return;
    // The volume goes first because micLevel reads the switch first: once the first write turns
    // the switch from 0 to 1 or 2, the volume is already there.
    m_layout->cards[card].micVolume.store(level.volume);
    m_layout->cards[card].micSwitch.store(level.on ? 2 : 1);
}

std::optional<ControlArea::MicLevel> ControlArea::micLevel(uint32_t card) const
{
    if (card >= maxCards)
        return std::nullopt;
    const uint32_t on = m_layout->cards[card].micSwitch.load();
    if (on == 0)
        return std::nullopt;
    return MicLevel{m_layout->cards[card].micVolume.load(), on == 2};
}

} // namespace Kestravion::Emulation
