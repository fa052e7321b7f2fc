// Library files damaged on purpose for the tests of the plug-in scan: a real library's bytes cut short, with
// a changed header or program headers, or random bytes; and writing them out.
#pragma once

#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <elf.h>
#include <link.h>

namespace Kestravion::Test {

using ElfHeader = ElfW(Ehdr);
using ElfSegment = ElfW(Phdr);

inline Bytes cutTo(Bytes bytes, std::size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// The bytes with their ELF header changed as change says.
inline Bytes withHeader(Bytes bytes, const std::function<void(ElfHeader&)>& change)
{
    ElfHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    change(header);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// The bytes with every program header changed as change says.
inline Bytes withSegments(Bytes bytes, const std::function<void(ElfSegment&)>& change)
{
    ElfHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    for (std::size_t index = 0; index < header.e_phnum; ++index) {
        ElfSegment segment{};
        unsigned char* at = bytes.data() + header.e_phoff + index * sizeof segment;
        std::memcpy(&segment, at, sizeof segment);
        change(segment);
        std::memcpy(at, &segment, sizeof segment);
    }
    return bytes;
}

// Where the library's last loadable segment ends in the file.
inline std::size_t endOfLoadableSegments(const Bytes& bytes)
{
    std::size_t end = 0;
    withSegments(bytes, [&end](ElfSegment& segment) {
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    });
    return end;
}

// The same random bytes on every run.
inline Bytes randomBytes(std::size_t size)
{
    std::mt19937 generator(88);
    Bytes bytes(size);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(generator());
    return bytes;
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

} // namespace Kestravion::Test
