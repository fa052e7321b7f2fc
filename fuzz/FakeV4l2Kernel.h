// A Video4Linux2 driver for the V4L2 back end's fuzz target: every answer of the video node comes from a fuzz
// input, and what the back end leaves open or mapped is counted.
#pragma once

#include "plugins/backends/v4l2/V4l2Kernel.h"

#include "FuzzAnswers.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Fuzz {

// The answers, read from the input when the call comes, in call order:
//   open: a byte, one in 16 fails (ENOENT, EACCES or ENODEV), else the node's descriptor;
//   ioctl: a byte, one in 16 fails (EINVAL, EIO, ENODEV, EBUSY or ENOMEM), then the request's answer:
//     G_FMT and S_FMT the width, height, pixel format, line and image sizes; G_PARM its capability and time
//     per frame; REQBUFS the count granted (any 32-bit value); QUERYBUF the length, offset and flags;
//     DQBUF a byte (one in four: EAGAIN, one in eight EIO or ENODEV) and the record: index (a byte), bytes
//     used, flags, sequence and time stamp; ENUM_FMT, ENUM_FRAMESIZES and ENUM_FRAMEINTERVALS a byte (one in
//     three ends the list with EINVAL) and the entry, a size or interval from the common ones or any;
//     QUERYCTRL the control's type, range, step, default and flags; the extension-unit calls the control's
//     bytes or its 16-bit length; the other requests nothing more;
//   poll: a byte: nothing ready (one in four), an error on the node (one in four), or a frame;
//   mmap: no answer: length bytes of zeroed memory, refused (ENOMEM) above 1 MiB or for length 0.
// The release uname gives is the one the target names. Once the input is used up the node is gone: every
// call fails with ENODEV and poll reports an error.
class FakeV4l2Kernel : public Plugin::V4l2Kernel
{
public:
    FakeV4l2Kernel(Answers& answers, std::string release);
    ~FakeV4l2Kernel() override;

    int open(const char* path, int flags) const override;
    int close(int fd) const override;
    int ioctl(int fd, unsigned long request, void* argument) const override;
    int poll(pollfd* entries, nfds_t count, int timeoutMs) const override;
    void* mmap(std::size_t length, int fd, off_t offset) const override;
    int munmap(void* address, std::size_t length) const override;
    int uname(utsname* names) const override;

    // Descriptors open and mappings not unmapped.
    int openNodes() const { return m_openNodes; }
    std::size_t mappings() const { return m_mappings.size(); }
    // Buffers DQBUF handed out since the last reset, for a bound on what a read takes.
    int dequeues() const { return m_dequeues; }
    void resetDequeues() { m_dequeues = 0; }

    static constexpr int nodeDescriptor = 1000;

private:
    // 0 when the call goes on, else -1 with errno from the failure byte.
    int failure(int oneIn) const;
    int answer(unsigned long request, void* argument) const;

    Answers& m_answers;
    const std::string m_release;
    mutable int m_openNodes = 0;
    mutable int m_dequeues = 0;
    mutable std::map<void*, std::vector<std::uint8_t>> m_mappings;
};

} // namespace Kestravion::Fuzz
