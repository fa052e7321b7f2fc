// What a fake device answers, played from a fuzz input: each question takes the bytes of its answer from the
// front of the input, in the order the code under test asks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Kestravion::Fuzz {

// Once the input is used up every further question finds the device gone: exhausted() turns true, and the
// fakes answer with a failure, so that no loop over a device's answers outlasts its input.
class Answers
{
public:
    Answers(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_left(size)
    {}

    bool exhausted() const { return m_left == 0; }
    std::size_t left() const { return m_left; }

    // The next byte, 0 once used up.
    std::uint8_t byte()
    {
        std::uint8_t value = 0;
        take(&value, 1);
        return value;
    }

    // A number from its bytes as they lie in memory; missing bytes are 0.
    template <typename T>
    T value()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T result{};
        take(&result, sizeof result);
        return result;
    }

    // Copies up to count bytes into destination, the rest of it left as it was; the bytes copied.
    std::size_t take(void* destination, std::size_t count)
    {
        const std::size_t taken = std::min(count, m_left);
        if (taken > 0)
            std::memcpy(destination, m_data, taken);
        m_data += taken;
        m_left -= taken;
        return taken;
    }

    // Leaves the rest of the input unread.
    void drop()
    {
        m_data += m_left;
        m_left = 0;
    }

    // A choice among count (at least 1) from the next byte.
    std::size_t pick(std::size_t count) { return byte() % count; }

private:
    const std::uint8_t* m_data;
    std::size_t m_left;
};

} // namespace Kestravion::Fuzz
