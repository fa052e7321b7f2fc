// Library files damaged on purpose for the tests of the plug-in scan: a real library's bytes cut short, with
// a changed header, program headers or dynamic section, or random bytes; and writing them out.
#pragma once

#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace Kestravion::Test {

using ElfHeader = ElfW(Ehdr);
using ElfSegment = ElfW(Phdr);
using ElfDynamic = ElfW(Dyn);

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

// The library's PT_DYNAMIC program header (p_type PT_NULL when it has none).
inline ElfSegment dynamicSegment(const Bytes& bytes)
{
    ElfSegment found{};
    withSegments(bytes, [&found](ElfSegment& segment) {
        if (segment.p_type == PT_DYNAMIC)
            found = segment;
    });
    return found;
}

// The bytes with every entry of the dynamic section changed as change says, its terminating DT_NULL and
// any after it included.
inline Bytes withDynamic(Bytes bytes, const std::function<void(ElfDynamic&)>& change)
{
    const ElfSegment section = dynamicSegment(bytes);
    for (std::size_t offset = 0; offset + sizeof(ElfDynamic) <= section.p_filesz;
         offset += sizeof(ElfDynamic)) {
        ElfDynamic entry{};
        unsigned char* at = bytes.data() + section.p_offset + offset;
        std::memcpy(&entry, at, sizeof entry);
        change(entry);
        std::memcpy(at, &entry, sizeof entry);
    }
    return bytes;
}

// The bytes with the value of each entry of the tag changed as change says.
inline Bytes withDynamicValue(Bytes bytes, ElfW(Sxword) tag, const std::function<void(ElfW(Xword) &)>& change)
{
    return withDynamic(std::move(bytes), [&](ElfDynamic& entry) {
        if (entry.d_tag == tag)
            change(entry.d_un.d_val);
    });
}

// The bytes with each entry of the tag turned into one the loader skips (DT_DEBUG), as if it were missing.
inline Bytes withoutDynamicTag(Bytes bytes, ElfW(Sxword) tag)
{
    return withDynamic(std::move(bytes), [tag](ElfDynamic& entry) {
        if (entry.d_tag == tag)
            entry.d_tag = DT_DEBUG;
    });
}

// The bytes with [offset, offset + size) set to zero.
inline Bytes zeroed(Bytes bytes, std::size_t offset, std::size_t size)
{
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, 0);
    return bytes;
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

// The bytes, then zeros up to size as a hole of the file: a file of gigabytes costs no room.
inline void writeSparse(const std::string& path, const Bytes& bytes, std::uint64_t size)
{
    writeBytes(path, bytes);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

} // namespace Kestravion::Test
