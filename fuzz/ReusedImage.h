// A memory image kept for a whole fuzz run: each input writes its bytes over it, and what the input before
// wrote is blanked first, so that no input pays for a fresh image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kestravion::Fuzz {

// Threads: the fuzzing thread alone.
class ReusedImage
{
public:
    ReusedImage(std::vector<std::uint8_t>& image, std::uint8_t blank)
        : m_image(image)
        , m_blank(blank)
    {}

    // Blanks every byte written since the last call, as a fresh image holds them.
    void blankWritten()
    {
        for (const auto& [address, count] : m_written)
            std::fill_n(m_image.begin() + static_cast<std::ptrdiff_t>(address), count, m_blank);
        m_written.clear();
    }

    // Copies the bytes that fit from address on.
    void write(std::size_t address, const std::uint8_t* bytes, std::size_t count)
    {
        if (address >= m_image.size())
            return;
        count = std::min(count, m_image.size() - address);
        std::copy_n(bytes, count, m_image.begin() + static_cast<std::ptrdiff_t>(address));
        m_written.emplace_back(address, count);
    }

private:
    std::vector<std::uint8_t>& m_image;
    const std::uint8_t m_blank;
    std::vector<std::pair<std::size_t, std::size_t>> m_written;
};

} // namespace Kestravion::Fuzz
