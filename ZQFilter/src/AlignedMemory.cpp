// The filter library's 16-byte aligned blocks and its alignment test.
#include "ZQFilter/AlignedMemory.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t blockAlignment = 16;
// The raw address from malloc is kept in a pointer-sized slot just before the block, so the block starts
// sizeof(void*) to sizeof(void*) + 15 bytes after the raw address.
constexpr std::size_t headroom = sizeof(void*) + blockAlignment - 1;

} // namespace

void* ZQFilter_aligned_malloc(std::size_t size)
{
    if (size > SIZE_MAX - headroom)
        return nullptr;
    void* raw = std::malloc(size + headroom);
    if (!raw)
        return nullptr;
    const std::size_t misalignment = (reinterpret_cast<std::uintptr_t>(raw) + headroom) % blockAlignment;
    unsigned char* block = static_cast<unsigned char*>(raw) + headroom - misalignment;
    std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void ZQFilter_aligned_free(void* block)
{
    if (!block)
        return;
    void* raw;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
}

bool ZQFilter_is_aligned(const void* address, std::size_t alignment)
{
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0 && "alignment must be a power of two");
    return (reinterpret_cast<std::uintptr_t>(address) & (alignment - 1)) == 0;
}
