// The texts between the zero bytes of a fuzz input as a program gets its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestravion::Fuzz {

// One copy of the input with a zero byte after it, so that every text ends in one, and a pointer to each
// text (one at least) with a null pointer after the last, as in a program's argv. The texts are not copied
// one by one: a string made per text cost more than the option walks the texts feed.
class ArgumentVector
{
public:
    ArgumentVector(const std::uint8_t* data, std::size_t size)
        : m_text(size + 1)
    {
        if (size > 0)
            std::memcpy(m_text.data(), data, size);
        const char* text = m_text.data();
        const char* const end = text + size;
        m_arguments.push_back(text);
        while (const void* zero = std::memchr(text, 0, static_cast<std::size_t>(end - text))) {
            text = static_cast<const char*>(zero) + 1;
            m_arguments.push_back(text);
        }
        m_arguments.push_back(nullptr);
    }

    int count() const { return static_cast<int>(m_arguments.size() - 1); }
    const char* const* vector() const { return m_arguments.data(); }
    const char* operator[](std::size_t index) const { return m_arguments[index]; }

private:
    std::vector<char> m_text;
    std::vector<const char*> m_arguments;
};

} // namespace Kestravion::Fuzz
