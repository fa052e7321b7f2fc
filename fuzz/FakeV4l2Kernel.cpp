// The fuzz target's video node: the V4L2 back end's kernel calls answered from a fuzz input.
#include "FakeV4l2Kernel.h"

#include "plugins/backends/v4l2/UvcControlCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <sys/mman.h>

namespace Kestravion::Fuzz {
namespace {

// Answers the V4L2 back end's system calls from fuzz input while keeping count of open nodes,
// successful dequeues and mapped memory. An ioctl passes the descriptor check, then a drawn
// failure, and then answer fills the caller's structure. Fields are drawn in the order written, so
// reordering them changes what an input means. Once the input is used up, open and ioctl fail with
// ENODEV and poll reports an error, while close and munmap still work.
constexpr int s_errors[] = {EINVAL, EIO, ENODEV, EBUSY, ENOMEM};
// 1048576 bytes, so that an arbitrary buffer length can't make mmap allocate gigabytes.
constexpr std::size_t s_largestMapping = 1 << 20;

// The first character goes in the lowest byte: Y, U, Y, V gives 0x56595559.
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 |
           static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
}

struct Size
{
    std::uint32_t width;
    std::uint32_t height;
};
constexpr Size s_sizes[] = {{640, 480}, {320, 240}, {160, 120}, {320, 120}, {640, 240}, {1280, 720}};

} // namespace

FakeV4l2Kernel::FakeV4l2Kernel(Answers& answers, std::string release)
    : m_answers(answers)
    , m_release(std::move(release))
{}

FakeV4l2Kernel::~FakeV4l2Kernel() = default;

// Returns 0 with errno untouched, or -1 with errno set. With oneIn 16, a byte of 48 fails and 49
// doesn't.
int FakeV4l2Kernel::failure(int oneIn) const
{
    if (m_answers.exhausted()) {
        errno = ENODEV;
        return -1;
    }
    if (m_answers.byte() % oneIn != 0)
        return 0;
    errno = s_errors[m_answers.pick(std::size(s_errors))];
    return -1;
}

// Path and flags aren't looked at. Each success returns the same descriptor, so m_openNodes alone
// tells how many opens are outstanding.
int FakeV4l2Kernel::open(const char*, int) const
{
    if (m_answers.exhausted()) {
        errno = ENODEV;
        return -1;
    }
    if (m_answers.byte() % 16 == 0) {
        constexpr int errors[] = {ENOENT, EACCES, ENODEV};
        errno = errors[m_answers.pick(std::size(errors))];
        return -1;
    }
    ++m_openNodes;
    return nodeDescriptor;
}

int FakeV4l2Kernel::close(int fd) const
{
    if (fd != nodeDescriptor || m_openNodes == 0) {
        errno = EBADF;
        return -1;
    }
    --m_openNodes;
    return 0;
}

int FakeV4l2Kernel::ioctl(int fd, unsigned long request, void* argument) const
{
    // Checked ahead of failure, so a call on a wrong or closed descriptor uses no input.
    if (fd != nodeDescriptor || m_openNodes == 0) {
        errno = EBADF;
        return -1;
    }
    if (failure(16) != 0)
        return -1;
    return answer(request, argument);
}

int FakeV4l2Kernel::answer(unsigned long request, void* argument) const
{
    Answers& in = m_answers;
    switch (request) {
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT: {
        // Setting a format also overwrites what the caller asked for, so the caller has to go by
        // the values that come back.
        v4l2_pix_format& pixels = static_cast<v4l2_format*>(argument)->fmt.pix;
        pixels.width = in.value<std::uint32_t>();
        pixels.height = in.value<std::uint32_t>();
        pixels.pixelformat = in.value<std::uint32_t>();
        pixels.bytesperline = in.value<std::uint32_t>();
        pixels.sizeimage = in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_G_PARM: {
        v4l2_captureparm& capture = static_cast<v4l2_streamparm*>(argument)->parm.capture;
        capture.capability = in.value<std::uint32_t>();
        capture.timeperframe.numerator = in.value<std::uint32_t>();
        capture.timeperframe.denominator = in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_REQBUFS:
        static_cast<v4l2_requestbuffers*>(argument)->count = in.value<std::uint32_t>();
        return 0;
    case VIDIOC_QUERYBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        // The factor makes some lengths too large to map: 16 * 65537 is 1048592, just over
        // s_largestMapping. The largest, 65535 * 65537, still fits 32 bits.
        buffer->length = in.value<std::uint16_t>() * (in.byte() % 32 == 0 ? 65537U : 1U);
        buffer->m.offset = in.value<std::uint32_t>();
        buffer->flags = in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_DQBUF: {
        const std::uint8_t kind = in.byte();
        // Multiples of 4 mean no frame yet. Of the rest, 1 and 9 give EIO, 0x81 gives ENODEV, and
        // 2, 3 or 5 deliver a buffer.
        if (kind % 4 == 0 || in.exhausted()) {
            errno = EAGAIN;
            return -1;
        }
        if (kind % 8 == 1) {
            errno = kind & 0x80 ? ENODEV : EIO;
            return -1;
        }
        ++m_dequeues;
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        // Any index from 0 to 255 can come, whatever number of buffers was granted, and bytesused
        // may exceed the buffer's length.
        buffer->index = in.byte();
        buffer->bytesused = in.value<std::uint32_t>();
        buffer->flags = in.value<std::uint32_t>();
        buffer->sequence = in.value<std::uint32_t>();
        buffer->timestamp.tv_sec = in.value<std::int32_t>();
        buffer->timestamp.tv_usec = in.value<std::int32_t>();
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        // EINVAL is how a V4L2 enumeration ends. The index asked for isn't looked at, so a format
        // may come up twice.
        if (in.byte() % 3 == 0) {
            errno = EINVAL;
            return -1;
        }
        constexpr std::uint32_t formats[] = {fourCC('Y', 'U', 'Y', 'V'), fourCC('M', 'J', 'P', 'G')};
        const std::size_t pick = in.pick(std::size(formats) + 1);
        static_cast<v4l2_fmtdesc*>(argument)->pixelformat =
                pick < std::size(formats) ? formats[pick] : in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        if (in.byte() % 3 == 0) {
            errno = EINVAL;
            return -1;
        }
        auto* size = static_cast<v4l2_frmsizeenum*>(argument);
        // Types 1 to 3 are discrete, continuous and stepwise. For the latter two, the fields
        // written below overlap the minimum and maximum width, and the others keep the caller's
        // values.
        size->type = 1 + in.pick(3);
        const std::size_t pick = in.pick(std::size(s_sizes) + 1);
        size->discrete.width = pick < std::size(s_sizes) ? s_sizes[pick].width : in.value<std::uint32_t>();
        size->discrete.height = pick < std::size(s_sizes) ? s_sizes[pick].height : in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        if (in.byte() % 3 == 0) {
            errno = EINVAL;
            return -1;
        }
        auto* interval = static_cast<v4l2_frmivalenum*>(argument);
        interval->type = 1 + in.pick(3);
        constexpr std::uint32_t rates[] = {30, 25, 15, 60};
        const std::size_t pick = in.pick(std::size(rates) + 1);
        // Picks 0 to 3 give 1/30, 1/25, 1/15 and 1/60 of a second; 4 gives any fraction, a
        // denominator of 0 included.
        interval->discrete.numerator = pick < std::size(rates) ? 1 : in.value<std::uint32_t>();
        interval->discrete.denominator = pick < std::size(rates) ? rates[pick] : in.value<std::uint32_t>();
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto* control = static_cast<v4l2_queryctrl*>(argument);
        // Drawn independently, so the minimum may exceed the maximum and the step may be 0 or
        // negative.
        control->type = in.value<std::uint32_t>();
        control->minimum = in.value<std::int32_t>();
        control->maximum = in.value<std::int32_t>();
        control->step = in.value<std::int32_t>();
        control->default_value = in.value<std::int32_t>();
        control->flags = in.value<std::uint32_t>();
        return 0;
    }
    case Plugin::uvcControlQuery: {
        auto* query = static_cast<Plugin::UvcControlQuery*>(argument);
        // Other queries succeed and leave the data as it was. The caller's buffer must hold size
        // bytes.
        if (query->query == Plugin::uvcGetCurrent || query->query == Plugin::uvcGetLength)
            in.take(query->data, query->size);
        return 0;
    }
    case Plugin::uvcLegacyGet: {
        auto* control = static_cast<Plugin::UvcLegacyControl*>(argument);
        in.take(control->data, control->size);
        return 0;
    }
    case VIDIOC_S_PARM:
    case VIDIOC_QBUF:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
    case VIDIOC_S_CTRL:
    case Plugin::uvcLegacySet:
        return 0;
    default:
        errno = ENOTTY;
        return -1;
    }
}

int FakeV4l2Kernel::poll(pollfd* entries, nfds_t count, int) const
{
    // Cleared for all entries first, so that an early return leaves no stale events behind.
    for (nfds_t index = 0; index < count; ++index)
        entries[index].revents = 0;
    for (nfds_t index = 0; index < count; ++index) {
        if (entries[index].fd != nodeDescriptor)
            continue;
        // 0 is a timeout, 1 an error with hang-up, and 2 and 3 are readable. Only the first entry
        // for the node is answered, and nothing really waits.
        const std::uint8_t kind = m_answers.exhausted() ? 1 : m_answers.byte() % 4;
        if (kind == 0)
            return 0;
        entries[index].revents = static_cast<short>(kind == 1 ? POLLERR | POLLHUP : POLLIN);
        return 1;
    }
    return 0;
}

void* FakeV4l2Kernel::mmap(std::size_t length, int fd, off_t) const
{
    if (fd != nodeDescriptor || m_openNodes == 0 || length == 0 || length > s_largestMapping) {
        errno = fd != nodeDescriptor ? EBADF : ENOMEM;
        return MAP_FAILED;
    }
    std::vector<std::uint8_t> memory(length);
    void* address = memory.data();
    // Moving a vector keeps its buffer, so the address taken before stays valid as the key. The
    // map owns the memory until munmap.
    m_mappings.emplace(address, std::move(memory));
    return address;
}

int FakeV4l2Kernel::munmap(void* address, std::size_t length) const
{
    const auto found = m_mappings.find(address);
    // The length must match the mapping exactly; a mismatch leaves it in place.
    if (found == m_mappings.end() || found->second.size() != length) {
        errno = EINVAL;
        return -1;
    }
    m_mappings.erase(found);
    return 0;
}

int FakeV4l2Kernel::uname(utsname* names) const
{
    *names = utsname{};
    // Copies at most one byte less than the field holds, so the zeroed last byte ends a release
    // text that is cut.
    std::strncpy(names->release, m_release.c_str(), sizeof names->release - 1);
    return 0;
}

} // namespace Kestravion::Fuzz
