// Kestravion::Utils::aligned_allocator: a standard allocator whose blocks start on a fixed power-of-two
// boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Kestravion::Utils {

// Each block is over-allocated with malloc and the address malloc returned is kept in a pointer-sized slot
// just before the aligned start, so that deallocate can hand exactly that address back to free.
template <typename T, std::size_t Alignment>
class aligned_allocator
{
    static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0,
                  "the alignment must be a power of two no smaller than the element's");

public:
    using value_type = T;

    template <typename U>
    struct rebind
    {
        using other = aligned_allocator<U, Alignment>;
    };

    aligned_allocator() noexcept = default;
    template <typename U>
    aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        constexpr std::size_t headroom = sizeof(void*) + Alignment - 1;
        if (count > (SIZE_MAX - headroom) / sizeof(T))
            throw std::bad_alloc();
        void* raw = std::malloc(count * sizeof(T) + headroom);
        if (!raw)
            throw std::bad_alloc();
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
        const std::size_t padding = (Alignment - first % Alignment) % Alignment;
        unsigned char* block = static_cast<unsigned char*>(raw) + sizeof(void*) + padding;
        std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
        return reinterpret_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept
    {
        if (!block)
            return;
        void* raw;
        std::memcpy(&raw, reinterpret_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
        std::free(raw);
    }

    template <typename U>
    bool operator==(const aligned_allocator<U, Alignment>&) const noexcept
    {
        return true;
    }
};

} // namespace Kestravion::Utils
