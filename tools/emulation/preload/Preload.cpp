// The preloaded library that plays the kernel for an emulated camera's video nodes: the C library calls it
// wraps, and the table of the descriptors it answers for.
#include "emulation/ControlArea.h"
#include "emulation/preload/RealCalls.h"
#include "emulation/preload/SoundControlNode.h"
#include "emulation/preload/UsbNode.h"
#include "emulation/preload/UserMemory.h"
#include "emulation/preload/VideoNode.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <vector>

struct udev;

// A process whose environment names no control area is untouched: every wrapper goes straight to the C
// library. Otherwise opening a described node gives a real eventfd (so the kernel still does the bookkeeping
// of close, dup and poll) and the library keeps the node's state for that descriptor.
namespace Kestravion::Emulation {
namespace {

constexpr unsigned int videoMajor = 81;

struct Mapping
{
    std::size_t length;
    FunctionState* function;
    std::shared_ptr<BufferQueue> queue;
    uint32_t buffer;
};

class Emulator
{
public:
    explicit Emulator(std::unique_ptr<ControlArea> control)
        : m_control(std::move(control))
    {
        const std::string& path = m_control->path();
        const std::string folder = path.substr(0, path.find_last_of('/'));
        for (std::size_t i = 0; i < m_control->camera().video.size() && i < ControlArea::maxFunctions; ++i)
            m_functions.push_back(std::make_unique<FunctionState>(*m_control, i, folder));
    }

    const ControlArea& control() const { return *m_control; }

    // The function whose device node path names, none for any other path.
    FunctionState* function(const char* path)
    {
        if (!path)
            return nullptr;
        for (const auto& function : m_functions)
            if (function->function().devicePath == path)
                return function.get();
        return nullptr;
    }

    std::shared_ptr<VideoFile> file(int fd)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_files.find(fd);
        return found == m_files.end() ? nullptr : found->second;
    }

    void add(int fd, std::shared_ptr<VideoFile> file)
    {
        const std::lock_guard lock(m_mutex);
        m_files[fd] = std::move(file);
    }

    // Forgets fd; the file ends with its last descriptor (and its buffers with their last mapping).
    void remove(int fd)
    {
        std::shared_ptr<VideoFile> file;
        const std::lock_guard lock(m_mutex);
        const auto found = m_files.find(fd);
        if (found != m_files.end()) {
            file = std::move(found->second);
            m_files.erase(found);
        }
    }

    void addMapping(void* address, Mapping mapping)
    {
        const std::lock_guard lock(m_mutex);
        m_mappings[reinterpret_cast<uintptr_t>(address)] = std::move(mapping);
    }

    void removeMapping(void* address, std::size_t length)
    {
        std::shared_ptr<BufferQueue> queue;
        FunctionState* function = nullptr;
        uint32_t buffer = 0;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_mappings.find(reinterpret_cast<uintptr_t>(address));
            if (found == m_mappings.end() || found->second.length > length)
                return;
            queue = std::move(found->second.queue);
            function = found->second.function;
            buffer = found->second.buffer;
            m_mappings.erase(found);
        }
        const std::lock_guard lock(function->mutex);
        --queue->buffers[buffer].mappings;
    }

    void lockForFork() { m_mutex.lock(); }
    void unlockAfterFork() { m_mutex.unlock(); }

private:
    std::unique_ptr<ControlArea> m_control;
    std::vector<std::unique_ptr<FunctionState>> m_functions;
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::map<int, std::shared_ptr<VideoFile>> m_files;
    std::map<uintptr_t, Mapping> m_mappings;
};

Emulator* emulator = nullptr;

__attribute__((constructor)) void start()
{
    real();
    std::unique_ptr<ControlArea> control = ControlArea::fromEnvironment();
    if (!control)
        return;
    // Never destroyed: descriptors and mappings may outlive every static destructor.
    emulator = new Emulator(std::move(control));
    pthread_atfork([] { emulator->lockForFork(); }, [] { emulator->unlockAfterFork(); },
                   [] { emulator->unlockAfterFork(); });
}

int fail(int error)
{
    errno = error;
    return -1;
}

// The open of a described node: ENOENT while unplugged, EBUSY as often as the rig asked.
int openNode(FunctionState& function, int flags)
{
    const ControlArea& control = emulator->control();
    if (!control.plugged())
        return fail(ENOENT);
    if (control.takeOpenFailure(function.index()))
        return fail(EBUSY);
    const int fd =
            eventfd(0, ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0) | ((flags & O_NONBLOCK) ? EFD_NONBLOCK : 0));
    if (fd < 0)
        return -1;
    emulator->add(fd, std::make_shared<VideoFile>(function, control.connection()));
    return fd;
}

// The path's function, when the emulator runs and the path is one of its nodes, as the description spells it
// ("/dev/video0"); the directory of an absolute path does not matter. A relative path or another spelling
// of a node's path goes to the C library.
// The usbdevfs node of a described board, or the control node of a described sound card, when path names
// one.
bool openedUsbOrSoundNode(const char* path, int flags, int& fd)
{
    bool handled = false;
    if (emulator)
        fd = openUsbNode(emulator->control(), path, flags, handled);
    if (emulator && !handled)
        fd = openSoundControlNode(emulator->control(), path, flags, handled);
    return handled;
}

// umockdev's preload keeps a descriptor and an entry of its fixed map for every open of a /dev path, one that
// fails too, and aborts the program once the map is full ("fd_map_add(): overflow"): a scan of absent nodes
// fills it, such as alsa-lib's of /dev/snd/controlC0-31 and /dev/aloadC0-31 when arecord -l lists the cards.
// An open of a node that exists neither in the testbed nor on the machine (as umockdev's access answers)
// fails here instead, before umockdev sees it.
bool absentDeviceNode(const char* path, int flags)
{
    return emulator && path && std::strncmp(path, "/dev/", 5) == 0 && (flags & (O_CREAT | O_TMPFILE)) == 0 &&
           real().access(path, F_OK) != 0 && errno == ENOENT;
}

FunctionState* described(const char* path)
{
    return emulator && path ? emulator->function(path) : nullptr;
}

std::shared_ptr<VideoFile> fileOf(int fd)
{
    return emulator && fd >= 0 ? emulator->file(fd) : nullptr;
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

template <typename Stat>
int describe(int fd, Stat* status, int result)
{
    const std::shared_ptr<VideoFile> file = fileOf(fd);
    if (result == 0 && file && status) {
        status->st_mode = S_IFCHR | 0660;
        status->st_rdev = makedev(videoMajor, file->function().function().minor);
    }
    return result;
}

void* mapNode(VideoFile& file, void* address, std::size_t length, int protection, int flags, off_t offset)
{
    std::shared_ptr<BufferQueue> queue;
    uint32_t buffer = 0;
    if (const int error = file.prepareMapping(length, offset, flags, queue, buffer)) {
        errno = error;
        return MAP_FAILED;
    }
    void* mapped = real().mmap(address, length, protection, flags, queue->memfd, offset);
    if (mapped == MAP_FAILED) {
        const int error = errno;
        const std::lock_guard lock(file.function().mutex);
        --queue->buffers[buffer].mappings;
        errno = error;
        return MAP_FAILED;
    }
    emulator->addMapping(mapped, Mapping{length, &file.function(), std::move(queue), buffer});
    return mapped;
}

// The poll of a set that holds emulated descriptors: the others go to the C library's poll, the emulated
// ones are answered here, and the wait is cut into slices no longer than the next frame or an unplug check.
int pollSet(pollfd* userFds, nfds_t count, const timespec* userTimeout, const sigset_t* mask)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && count > limit.rlim_cur)
        return fail(EINVAL);
    // The caller's array and time-out are read as the kernel reads them: a bad address is EFAULT.
    std::vector<pollfd> fds(count);
    if (const int error = copyFromUser(fds.data(), userFds, count * sizeof(pollfd)))
        return fail(error);
    timespec timeoutCopy{};
    if (userTimeout)
        if (const int error = copyFromUser(&timeoutCopy, userTimeout, sizeof timeoutCopy))
            return fail(error);
    const timespec* timeout = userTimeout ? &timeoutCopy : nullptr;
    std::vector<std::shared_ptr<VideoFile>> files(count);
    std::vector<std::shared_ptr<UsbFile>> usbFiles(count);
    bool any = false;
    for (nfds_t i = 0; i < count; ++i) {
        files[i] = fileOf(fds[i].fd);
        usbFiles[i] = fds[i].fd >= 0 ? usbFileOf(fds[i].fd) : nullptr;
        any = any || files[i] || usbFiles[i];
    }
    if (!any)
        return real().ppoll(userFds, count, userTimeout, mask);
    std::vector<pollfd> others = fds;
    for (nfds_t i = 0; i < count; ++i)
        if (files[i] || usbFiles[i])
            others[i].fd = -1;
    const auto deadline = timeout ? Clock::now() + std::chrono::seconds(timeout->tv_sec) +
                                            std::chrono::nanoseconds(timeout->tv_nsec)
                                  : Clock::time_point::max();
    for (;;) {
        int ready = 0;
        auto wakeAt = std::min(deadline, Clock::now() + std::chrono::milliseconds(10));
        for (nfds_t i = 0; i < count; ++i) {
            if (!files[i] && !usbFiles[i])
                continue;
            fds[i].revents = files[i] ? files[i]->poll(fds[i].events, wakeAt)
                                      : usbFiles[i]->poll(fds[i].events, wakeAt);
            ready += fds[i].revents != 0;
        }
        const auto now = Clock::now();
        const auto wait =
                ready > 0 ? std::chrono::nanoseconds(0)
                          : std::max(std::chrono::nanoseconds(0),
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - now));
        const timespec slice{static_cast<time_t>(wait.count() / 1000000000),
                             static_cast<long>(wait.count() % 1000000000)};
        const int result = real().ppoll(others.data(), count, &slice, mask);
        if (result < 0)
            return -1;
        for (nfds_t i = 0; i < count; ++i)
            if (!files[i] && !usbFiles[i]) {
                fds[i].revents = others[i].revents;
                ready += others[i].revents != 0;
            }
        if (ready > 0 || Clock::now() >= deadline) {
            if (const int error = copyToUser(userFds, fds.data(), count * sizeof(pollfd)))
                return fail(error);
            return ready;
        }
    }
}

int selectSet(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timespec* timeout,
              const sigset_t* mask)
{
    std::vector<pollfd> fds;
    for (int fd = 0; fd < count && fd < FD_SETSIZE; ++fd) {
        short events = 0;
        if (readable && FD_ISSET(fd, readable))
            events |= POLLIN;
        if (writable && FD_ISSET(fd, writable))
            events |= POLLOUT;
        if (failed && FD_ISSET(fd, failed))
            events |= POLLPRI;
        if (events)
            fds.push_back(pollfd{fd, events, 0});
    }
    const int result = pollSet(fds.data(), fds.size(), timeout, mask);
    if (result < 0)
        return -1;
    for (fd_set* set : {readable, writable, failed})
        if (set)
            FD_ZERO(set);
    int ready = 0;
    for (const pollfd& entry : fds) {
        const bool error = entry.revents & (POLLERR | POLLHUP | POLLNVAL);
        bool any = false;
        if (readable && (entry.events & POLLIN) && (entry.revents & (POLLIN | POLLHUP | POLLERR))) {
            FD_SET(entry.fd, readable);
            any = true;
        }
        if (writable && (entry.events & POLLOUT) && (entry.revents & (POLLOUT | POLLERR))) {
            FD_SET(entry.fd, writable);
            any = true;
        }
        if (failed && (entry.events & POLLPRI) && (entry.revents & POLLPRI || error)) {
            FD_SET(entry.fd, failed);
            any = true;
        }
        ready += any;
    }
    return ready;
}

bool setHoldsNode(int count, const fd_set* readable, const fd_set* writable, const fd_set* failed)
{
    for (int fd = 0; fd < count && fd < FD_SETSIZE; ++fd)
        for (const fd_set* set : {readable, writable, failed})
            if (set && FD_ISSET(fd, set) && fileOf(fd))
                return true;
    return false;
}

// select and pselect: the sets are read as the kernel reads them (a bad address is EFAULT); only a call whose
// sets hold an emulated descriptor is answered here, the rest go to the C library untouched.
template <typename Real>
int selectWith(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timespec* timeout,
               const sigset_t* mask, Real realSelect)
{
    if (!emulator || count < 0)
        return realSelect();
    const std::size_t bytes = (static_cast<std::size_t>(std::min(count, FD_SETSIZE)) + 7) / 8;
    fd_set copies[3];
    fd_set* sets[3] = {readable, writable, failed};
    for (int i = 0; i < 3; ++i) {
        FD_ZERO(&copies[i]);
        if (sets[i])
            if (const int error = copyFromUser(&copies[i], sets[i], bytes))
                return fail(error);
    }
    fd_set* local[3];
    for (int i = 0; i < 3; ++i)
        local[i] = sets[i] ? &copies[i] : nullptr;
    if (!setHoldsNode(count, local[0], local[1], local[2]))
        return realSelect();
    const int result = selectSet(count, local[0], local[1], local[2], timeout, mask);
    if (result < 0)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (sets[i])
            if (const int error = copyToUser(sets[i], &copies[i], bytes))
                return fail(error);
    return result;
}

// A descriptor that now refers to the same open file as another.
int duplicated(int from, int result)
{
    if (result >= 0 && emulator) {
        emulator->remove(result);
        if (std::shared_ptr<VideoFile> file = emulator->file(from))
            emulator->add(result, std::move(file));
    }
    return result;
}

} // namespace
} // namespace Kestravion::Emulation

using namespace Kestravion::Emulation;

#define KESTRAVION_EXPORT extern "C" __attribute__((visibility("default")))

KESTRAVION_EXPORT int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (int fd = -1; openedUsbOrSoundNode(path, flags, fd))
        return fd;
    if (FunctionState* function = described(path))
        return openNode(*function, flags);
    if (absentDeviceNode(path, flags))
        return fail(ENOENT);
    return real().open(path, flags, mode);
}

KESTRAVION_EXPORT int openat(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (int fd = -1; openedUsbOrSoundNode(path, flags, fd))
        return fd;
    if (FunctionState* function = described(path))
        return openNode(*function, flags);
    if (absentDeviceNode(path, flags))
        return fail(ENOENT);
    return real().openat(directory, path, flags, mode);
}

KESTRAVION_EXPORT int __open_2(const char* path, int flags)
{
    if (int fd = -1; openedUsbOrSoundNode(path, flags, fd))
        return fd;
    if (FunctionState* function = described(path))
        return openNode(*function, flags);
    if (absentDeviceNode(path, flags))
        return fail(ENOENT);
    return real().open2(path, flags);
}

KESTRAVION_EXPORT int __openat_2(int directory, const char* path, int flags)
{
    if (int fd = -1; openedUsbOrSoundNode(path, flags, fd))
        return fd;
    if (FunctionState* function = described(path))
        return openNode(*function, flags);
    if (absentDeviceNode(path, flags))
        return fail(ENOENT);
    return real().openat2(directory, path, flags);
}

KESTRAVION_EXPORT int close(int fd)
{
    if (emulator) {
        emulator->remove(fd);
        forgetUsbFile(fd);
        forgetSoundControlNode(fd);
    }
    return real().close(fd);
}

KESTRAVION_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (const std::shared_ptr<UsbFile> usb = emulator && fd >= 0 ? usbFileOf(fd) : nullptr) {
        const int result = usb->ioctl(request, argument);
        return result >= 0 ? result : fail(-result);
    }
    if (emulator && fd >= 0 && isSoundControlNode(fd)) {
        const int result = soundControlIoctl(fd, request, argument);
        return result >= 0 ? result : fail(-result);
    }
    const std::shared_ptr<VideoFile> file = fileOf(fd);
    if (!file)
        return emulator ? usbfsPassedOn(request, real().ioctl(fd, request, argument))
                        : real().ioctl(fd, request, argument);
    const int flags = real().fcntl(fd, F_GETFL);
    try {
        const int error = file->ioctl(request, argument, flags >= 0 && (flags & O_NONBLOCK));
        return error == 0 ? 0 : fail(error);
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    } catch (...) {
        return fail(EIO);
    }
}

KESTRAVION_EXPORT void* mmap(void* address, size_t length, int protection, int flags, int fd,
                             off_t offset) noexcept
{
    if (const std::shared_ptr<VideoFile> file = fileOf(fd))
        return mapNode(*file, address, length, protection, flags, offset);
    return real().mmap(address, length, protection, flags, fd, offset);
}

KESTRAVION_EXPORT int munmap(void* address, size_t length) noexcept
{
    const int result = real().munmap(address, length);
    if (result == 0 && emulator)
        emulator->removeMapping(address, length);
    return result;
}

KESTRAVION_EXPORT int poll(pollfd* fds, nfds_t count, int timeout)
{
    if (!emulator)
        return real().poll(fds, count, timeout);
    const timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
    try {
        return pollSet(fds, count, timeout < 0 ? nullptr : &limit, nullptr);
    } catch (...) {
        return fail(ENOMEM);
    }
}

KESTRAVION_EXPORT int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    if (!emulator)
        return real().ppoll(fds, count, timeout, mask);
    try {
        return pollSet(fds, count, timeout, mask);
    } catch (...) {
        return fail(ENOMEM);
    }
}

KESTRAVION_EXPORT int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    try {
        timeval limit{};
        if (emulator && timeout)
            if (const int error = copyFromUser(&limit, timeout, sizeof limit))
                return fail(error);
        const timespec converted{limit.tv_sec, limit.tv_usec * 1000L};
        return selectWith(count, readable, writable, failed, timeout ? &converted : nullptr, nullptr,
                          [&] { return real().select(count, readable, writable, failed, timeout); });
    } catch (...) {
        return fail(ENOMEM);
    }
}

KESTRAVION_EXPORT int pselect(int count, fd_set* readable, fd_set* writable, fd_set* failed,
                              const timespec* timeout, const sigset_t* mask)
{
    try {
        timespec limit{};
        if (emulator && timeout)
            if (const int error = copyFromUser(&limit, timeout, sizeof limit))
                return fail(error);
        return selectWith(count, readable, writable, failed, timeout ? &limit : nullptr, mask,
                          [&] { return real().pselect(count, readable, writable, failed, timeout, mask); });
    } catch (...) {
        return fail(ENOMEM);
    }
}

KESTRAVION_EXPORT int fstat(int fd, struct stat* status) noexcept
{
    return describe(fd, status, real().fstat(fd, status));
}

KESTRAVION_EXPORT int __fxstat(int version, int fd, struct stat* status) noexcept
{
    return describe(fd, status, real().fxstat(version, fd, status));
}

// Not a kernel call: for suites that compare the emulated bridge's traffic with a bridge model of their own.
// Moves the frames the bridge behind the video node at path saw since the last call into frames; false for
// a path that is no emulated node with a bridge. The bridge keeps its frames from the first call on (which
// finds none): a process that never asks holds none of its transfers.
KESTRAVION_EXPORT bool
kestravionEmulationTakeBridgeFrames(const char* path, std::vector<Kestravion::CameraModel::XUFrame>* frames)
{
    FunctionState* function = described(path);
    if (!function || !frames)
        return false;
    const std::lock_guard lock(function->mutex);
    if (!function->bridge)
        return false;
    *frames = function->bridge->takeFrames();
    function->bridge->keepFrames(true);
    return true;
}

// Not a kernel call: for suites that run a bridge model's tests against the emulated bridge. Puts model
// behind the video node at path in place of its bridge, from the next transfer on, for as long as the process
// runs or until the next call; false, with nothing changed, for a path that is no emulated node with a bridge
// or a null model.
KESTRAVION_EXPORT bool
kestravionEmulationReplaceBridgeModel(const char* path,
                                      const std::shared_ptr<Kestravion::CameraModel::BridgeModel>* model)
{
    FunctionState* function = described(path);
    if (!function || !model || !*model)
        return false;
    const std::lock_guard lock(function->mutex);
    if (!function->bridge)
        return false;
    function->bridge = *model;
    return true;
}

KESTRAVION_EXPORT int uname(utsname* names) noexcept
{
    if (const int error = emulator ? emulator->control().takeCallFailure(LibraryCall::Uname) : 0)
        return fail(error);
    const int result = real().uname(names);
    if (result == 0 && emulator && names) {
        const std::optional<std::string> release = emulator->control().release();
        if (!release)
            return fail(EAGAIN);
        if (!release->empty()) {
            std::memset(names->release, 0, sizeof names->release);
            std::memcpy(names->release, release->data(),
                        std::min(release->size(), sizeof names->release - 1));
        }
    }
    return result;
}

KESTRAVION_EXPORT int pipe2(int ends[2], int flags) noexcept
{
    if (const int error = emulator ? emulator->control().takeCallFailure(LibraryCall::Pipe2) : 0)
        return fail(error);
    return real().pipe2(ends, flags);
}

// libudev's own, looked up where the process loaded it (maybe privately, as a plug-in's dependency, where
// RTLD_NEXT does not look); the library links no libudev.
KESTRAVION_EXPORT udev* udev_new()
{
    using Create = udev* (*)();
    static const Create create = [] {
        void* library = dlopen("libudev.so.1", RTLD_LAZY | RTLD_NOLOAD);
        void* found = library ? dlsym(library, "udev_new") : nullptr;
        return reinterpret_cast<Create>(found ? found : dlsym(RTLD_NEXT, "udev_new"));
    }();
    if (emulator && emulator->control().takeCallFailure(LibraryCall::UdevNew)) {
        errno = ENOMEM;
        return nullptr;
    }
    return create ? create() : nullptr;
}

KESTRAVION_EXPORT int dup(int fd) noexcept
{
    return duplicated(fd, real().dup(fd));
}

KESTRAVION_EXPORT int dup2(int fd, int target) noexcept
{
    if (fd == target)
        return real().dup2(fd, target);
    return duplicated(fd, real().dup2(fd, target));
}

KESTRAVION_EXPORT int dup3(int fd, int target, int flags) noexcept
{
    return duplicated(fd, real().dup3(fd, target, flags));
}

KESTRAVION_EXPORT int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int result = real().fcntl(fd, command, argument);
    if (command == F_DUPFD || command == F_DUPFD_CLOEXEC)
        return duplicated(fd, result);
    return result;
}

// A UVC node offers no read or write I/O.
KESTRAVION_EXPORT ssize_t read(int fd, void* buffer, size_t size)
{
    if (const std::shared_ptr<VideoFile> file = fileOf(fd))
        return fail(file->unplugged() ? ENODEV : EINVAL);
    return real().read(fd, buffer, size);
}

KESTRAVION_EXPORT ssize_t write(int fd, const void* buffer, size_t size)
{
    if (const std::shared_ptr<VideoFile> file = fileOf(fd))
        return fail(file->unplugged() ? ENODEV : EINVAL);
    return real().write(fd, buffer, size);
}

// On this 64-bit system the large-file forms take the same arguments as the plain ones.
#define KESTRAVION_ALIAS(name) extern "C" __attribute__((alias(name), visibility("default")))
KESTRAVION_ALIAS("open") int open64(const char* path, int flags, ...);
KESTRAVION_ALIAS("openat") int openat64(int directory, const char* path, int flags, ...);
KESTRAVION_ALIAS("__open_2") int __open64_2(const char* path, int flags);
KESTRAVION_ALIAS("__openat_2") int __openat64_2(int directory, const char* path, int flags);
KESTRAVION_ALIAS("mmap")
void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) noexcept;
KESTRAVION_ALIAS("fstat") int fstat64(int fd, struct stat64* status) noexcept;
KESTRAVION_ALIAS("__fxstat") int __fxstat64(int version, int fd, struct stat64* status) noexcept;
