// The check of a plug-in library's ELF header and program headers against the file's size.
#include "plugin-framework/SharedObjectCheck.h"

#include "foundation/system/RegularFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <link.h>

namespace Kestravion::Core {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

#if defined(__x86_64__)
constexpr unsigned ownMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned ownMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned ownMachine = EM_AARCH64;
#else
#error "the ELF machine of this architecture is not known"
#endif
constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char ownByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Whether [offset, offset + size) lies in a file of fileSize bytes, without overflow.
bool insideFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

bool isOwnSharedObjectHeader(const Header& header)
{
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ownClass &&
           header.e_ident[EI_DATA] == ownByteOrder && header.e_ident[EI_VERSION] == EV_CURRENT &&
           header.e_type == ET_DYN && header.e_machine == ownMachine && header.e_version == EV_CURRENT &&
           header.e_phentsize == sizeof(ProgramHeader) && header.e_phnum > 0 && header.e_phnum != PN_XNUM;
}

} // namespace

bool isLoadableSharedObject(const std::string& path)
{
    const Utils::RegularFile file(path);
    Header header{};
    if (!file.isOpen() || !file.readAt(0, &header, sizeof header) || !isOwnSharedObjectHeader(header))
        return false;
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    if (!insideFile(header.e_phoff, tableSize, file.size()))
        return false;
    std::vector<ProgramHeader> segments(header.e_phnum);
    if (!file.readAt(header.e_phoff, segments.data(), tableSize))
        return false;
    bool loads = false;
    for (const ProgramHeader& segment : segments) {
        if (segment.p_type != PT_LOAD)
            continue;
        if (!insideFile(segment.p_offset, segment.p_filesz, file.size()))
            return false;
        loads = true;
    }
    return loads;
}

} // namespace Kestravion::Core
