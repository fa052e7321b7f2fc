// A depth palette: a named table of 65536 RGBA colours indexed by a 16-bit value, and its factories.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A plain value: copies are deep. Entries hold red in bits 0-7, green in 8-15, blue in 16-23, alpha in
// 24-31. The table always has 65536 entries whatever the range, so every 16-bit index is valid.
// Threads: a palette has no lock; the session's current palette is read and replaced under its palette lock.
class DepthPalette
{
public:
    static constexpr std::uint32_t TableSize = 65536;

    // Every entry starts opaque red. A range above 65536 is logged and kept at 65536.
    DepthPalette(std::string name, std::uint32_t range);
    DepthPalette(const DepthPalette& other);
    DepthPalette& operator=(const DepthPalette& other);
    ~DepthPalette() = default;

    bool operator==(const DepthPalette& other) const;

    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::uint32_t getRange() const { return m_range; }

    std::uint32_t* table() { return m_table.get(); }
    const std::uint32_t* table() const { return m_table.get(); }

    static void unpackRgb(std::uint32_t entry, int& red, int& green, int& blue);
    static std::uint32_t packRgb(int red, int green, int blue);
    // Single-precision HSV (hue in degrees, saturation and value 0-1) to a packed colour with alpha 0.
    static std::uint32_t hsvToRgb(float hue, float saturation, float value);

private:
    std::string m_name;
    std::uint32_t m_range;
    std::unique_ptr<std::uint32_t[]> m_table;
};

std::unique_ptr<DepthPalette> createGreyScalePalette(std::uint32_t range);
std::unique_ptr<DepthPalette> createInvertedGreyScalePalette(std::uint32_t range);
// Reads a palette XML file (a path or a ":/" resource); none when it cannot be read, does not parse, is
// larger than any palette (4 MiB) or is rejected, with the size and the rejection logged at WARNING. The
// document is read without recursion and without a tree, so its depth and size cost no stack and little
// memory.
std::unique_ptr<DepthPalette> loadXmlPalette(const char* path);
