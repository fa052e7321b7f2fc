// Calc::RawScratch: one 32-byte aligned scratch block of a data processor, freed through that processor.
#pragma once

#include "processing/DataProcessor.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace Kestravion::Calc {

// A block from the owner's allocateRawBuffer, given back with its freeRawBuffer; the owner outlives it.
class RawScratch
{
public:
    RawScratch() = default;
    ~RawScratch() { reset(); }
    RawScratch(RawScratch&& other) noexcept
        : m_owner(other.m_owner)
        , m_block(std::exchange(other.m_block, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {}
    RawScratch& operator=(RawScratch&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_owner = other.m_owner;
            m_block = std::exchange(other.m_block, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    RawScratch(const RawScratch&) = delete;
    RawScratch& operator=(const RawScratch&) = delete;

    // Replaces the block by a new one of bytes bytes, zeroed; false (and no block) when the owner has none
    // to give or bytes is not positive.
    bool allocate(DataProcessor& owner, std::size_t bytes)
    {
        reset();
        if (bytes == 0 || bytes > static_cast<std::size_t>(0x7fffffff))
            return false;
        m_owner = &owner;
        m_block = owner.allocateRawBuffer(static_cast<int>(bytes));
        if (!m_block)
            return false;
        m_size = bytes;
        std::memset(m_block, 0, bytes);
        return true;
    }

    void reset()
    {
        if (m_block)
            m_owner->freeRawBuffer(m_block);
        m_block = nullptr;
        m_size = 0;
    }

    void zero()
    {
        if (m_block)
            std::memset(m_block, 0, m_size);
    }

    template <typename T>
    T* as() const
    {
        return static_cast<T*>(m_block);
    }
    explicit operator bool() const { return m_block != nullptr; }
    std::size_t size() const { return m_size; }

private:
    DataProcessor* m_owner = nullptr;
    void* m_block = nullptr;
    std::size_t m_size = 0;
};

} // namespace Kestravion::Calc
