// Copies between the library and memory a caller handed to the kernel, refusing bad addresses as it does.
#pragma once

#include <cstddef>

namespace Kestravion::Emulation {

// 0, or EFAULT when the caller's memory cannot be read (written) whole; never a crash of the caller.
int copyFromUser(void* destination, const void* source, std::size_t size);
int copyToUser(void* destination, const void* source, std::size_t size);

} // namespace Kestravion::Emulation
