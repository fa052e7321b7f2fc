// The filter library's 16-byte aligned blocks and its alignment test.
#pragma once

#include <cstddef>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Returns a block of `size` bytes starting on a 16-byte boundary, or null when memory is short. Release it
// only with ZQFilter_aligned_free.
void* ZQFilter_aligned_malloc(std::size_t size);

// Releases a block from ZQFilter_aligned_malloc; null is ignored.
void ZQFilter_aligned_free(void* block);

// True when `address` is a multiple of `alignment`, which must be a power of two.
bool ZQFilter_is_aligned(const void* address, std::size_t alignment);

#pragma GCC visibility pop
