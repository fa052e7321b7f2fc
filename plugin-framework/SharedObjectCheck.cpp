// The check of a plug-in library's ELF header, program headers and dynamic section against the file and its
// loadable segments.
#include "plugin-framework/SharedObjectCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <elf.h>
#include <link.h>

namespace Kestravion::Core {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using Dynamic = ElfW(Dyn);
using Tag = decltype(Dynamic::d_tag);

#if defined(__x86_64__)
constexpr unsigned ownMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned ownMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned ownMachine = EM_AARCH64;
#else
#error "the ELF machine of this architecture is not known"
#endif
// The one kind of relocation entry this machine's loader reads (it asserts DT_PLTREL names it).
#if defined(__i386__)
constexpr std::uint64_t ownRelocationKind = DT_REL;
using OwnRelocation = ElfW(Rel);
#else
constexpr std::uint64_t ownRelocationKind = DT_RELA;
using OwnRelocation = ElfW(Rela);
#endif
constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char ownByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A library's dynamic section holds a few dozen entries; a section of more is no library's, and is not read.
constexpr std::uint64_t maxDynamicEntries = 1024;

// Whether [offset, offset + size) lies in a file of fileSize bytes, without overflow.
bool insideFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// Whether [start, start + size) lies in [base, base + length), without overflow.
bool insideRange(std::uint64_t start, std::uint64_t size, std::uint64_t base, std::uint64_t length)
{
    return start >= base && start - base <= length && size <= length - (start - base);
}

bool isOwnSharedObjectHeader(const Header& header)
{
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ownClass &&
           header.e_ident[EI_DATA] == ownByteOrder && header.e_ident[EI_VERSION] == EV_CURRENT &&
           header.e_type == ET_DYN && header.e_machine == ownMachine && header.e_version == EV_CURRENT &&
           header.e_phentsize == sizeof(ProgramHeader) && header.e_phnum > 0 && header.e_phnum != PN_XNUM;
}

// The loadable segments of a file, each already known to lie in it.
class LoadableSegments
{
public:
    void add(const ProgramHeader& segment) { m_segments.push_back(segment); }
    bool empty() const { return m_segments.empty(); }

    // The file offset of the addresses [address, address + size) when they lie in the file-backed part of
    // one loadable segment (so in the file too).
    std::optional<std::uint64_t> fileOffset(std::uint64_t address, std::uint64_t size) const
    {
        for (const ProgramHeader& segment : m_segments) {
            if (insideRange(address, size, segment.p_vaddr, segment.p_filesz))
                return segment.p_offset + (address - segment.p_vaddr);
        }
        return std::nullopt;
    }

private:
    std::vector<ProgramHeader> m_segments;
};

// A table the loader reads through the dynamic section: the tag of its address, the tag of its size in
// bytes (DT_NULL when the section gives none), the least size it has, and the size of one of its entries,
// of which its size must be a whole number (1 for a table of bytes).
struct DynamicTable
{
    Tag address;
    Tag size;
    std::uint64_t leastSize;
    std::uint64_t entrySize;
};

constexpr DynamicTable dynamicTables[] = {
        {DT_STRTAB, DT_STRSZ, 1, 1},
        {DT_SYMTAB, DT_NULL, sizeof(ElfW(Sym)), 1},
        {DT_HASH, DT_NULL, 2 * sizeof(ElfW(Word)), 1},
        {DT_GNU_HASH, DT_NULL, 4 * sizeof(ElfW(Word)), 1},
        {DT_RELA, DT_RELASZ, 0, sizeof(ElfW(Rela))},
        {DT_REL, DT_RELSZ, 0, sizeof(ElfW(Rel))},
        {DT_RELR, DT_RELRSZ, 0, sizeof(ElfW(Relr))},
        {DT_JMPREL, DT_PLTRELSZ, 0, sizeof(OwnRelocation)},
        {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, 0, sizeof(ElfW(Addr))},
        {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, 0, sizeof(ElfW(Addr))},
        {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, 0, sizeof(ElfW(Addr))},
        {DT_VERSYM, DT_NULL, sizeof(ElfW(Half)), 1},
        {DT_VERDEF, DT_NULL, sizeof(ElfW(Verdef)), 1},
        {DT_VERNEED, DT_NULL, sizeof(ElfW(Verneed)), 1},
        {DT_INIT, DT_NULL, 1, 1},
        {DT_FINI, DT_NULL, 1, 1},
};

// An entry that gives the size of one entry of a table, which this machine has of one size only; where the
// loader asserts that size once the table is there (or reads it through a null pointer when it is missing),
// the table needs it.
struct EntrySize
{
    Tag table;
    Tag tag;
    std::uint64_t size;
    bool needed;
};

constexpr EntrySize entrySizes[] = {
        {DT_SYMTAB, DT_SYMENT, sizeof(ElfW(Sym)), false},
        {DT_RELA, DT_RELAENT, sizeof(ElfW(Rela)), true},
        {DT_REL, DT_RELENT, sizeof(ElfW(Rel)), true},
        {DT_RELR, DT_RELRENT, sizeof(ElfW(Relr)), true},
};

// Entries whose value is an offset into the string table, where the loader reads a name.
constexpr Tag stringEntries[] = {DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH};

constexpr Tag requiredEntries[] = {DT_STRTAB, DT_STRSZ, DT_SYMTAB};

bool isOneOf(Tag tag, const auto& tags)
{
    for (const auto& entry : tags) {
        if (entry == tag)
            return true;
    }
    return false;
}

// The entries of a dynamic section up to its DT_NULL, the last one of a tag winning as with the loader; the
// string offsets of the names it reads apart, since a tag such as DT_NEEDED comes more than once.
struct DynamicEntries
{
    std::map<Tag, std::uint64_t> values;
    std::vector<std::uint64_t> nameOffsets;

    std::optional<std::uint64_t> value(Tag tag) const
    {
        const auto found = values.find(tag);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
};

// The section's entries; none when it holds no DT_NULL.
std::optional<DynamicEntries> readDynamicEntries(const Utils::RegularFile& file, const ProgramHeader& section)
{
    if (section.p_filesz % sizeof(Dynamic) != 0 || section.p_filesz / sizeof(Dynamic) > maxDynamicEntries)
        return std::nullopt;
    std::vector<Dynamic> entries(section.p_filesz / sizeof(Dynamic));
    if (!file.readAt(section.p_offset, entries.data(), entries.size() * sizeof(Dynamic)))
        return std::nullopt;
    DynamicEntries read;
    for (const Dynamic& entry : entries) {
        if (entry.d_tag == DT_NULL)
            return read;
        if (isOneOf(entry.d_tag, stringEntries))
            read.nameOffsets.push_back(entry.d_un.d_val);
        read.values[entry.d_tag] = entry.d_un.d_val;
    }
    return std::nullopt;
}

bool hasSaneTables(const Utils::RegularFile& file, const DynamicEntries& entries,
                   const LoadableSegments& segments)
{
    for (const Tag tag : requiredEntries) {
        if (!entries.value(tag))
            return false;
    }
    if (!entries.value(DT_HASH) && !entries.value(DT_GNU_HASH))
        return false;
    for (const DynamicTable& table : dynamicTables) {
        const std::optional<std::uint64_t> address = entries.value(table.address);
        if (!address)
            continue;
        const std::uint64_t size = table.size == DT_NULL ? 0 : entries.value(table.size).value_or(0);
        if (size % table.entrySize != 0 || !segments.fileOffset(*address, std::max(size, table.leastSize)))
            return false;
    }
    for (const EntrySize& entrySize : entrySizes) {
        const std::optional<std::uint64_t> size = entries.value(entrySize.tag);
        if (size ? *size != entrySize.size : entrySize.needed && entries.value(entrySize.table))
            return false;
    }
    if (entries.value(DT_PLTREL).value_or(ownRelocationKind) != ownRelocationKind)
        return false;

    // Every name the loader reads starts inside the string table, which ends with a NUL: so every name ends
    // inside it too.
    const std::uint64_t stringsSize = *entries.value(DT_STRSZ);
    if (stringsSize == 0)
        return false;
    for (const std::uint64_t offset : entries.nameOffsets) {
        if (offset >= stringsSize)
            return false;
    }
    const std::optional<std::uint64_t> stringsEnd =
            segments.fileOffset(*entries.value(DT_STRTAB) + stringsSize - 1, 1);
    char last = 1;
    return stringsEnd && file.readAt(*stringsEnd, &last, 1) && last == '\0';
}

// Whether the one dynamic section lies in a loadable segment's file-backed part at the place the file holds
// it, and its entries are sane.
bool hasSaneDynamicSection(const Utils::RegularFile& file, const std::vector<ProgramHeader>& headers,
                           const LoadableSegments& segments)
{
    const ProgramHeader* section = nullptr;
    for (const ProgramHeader& header : headers) {
        if (header.p_type != PT_DYNAMIC)
            continue;
        if (section)
            return false;
        section = &header;
    }
    if (!section || segments.fileOffset(section->p_vaddr, section->p_filesz) != section->p_offset)
        return false;
    const std::optional<DynamicEntries> entries = readDynamicEntries(file, *section);
    return entries && hasSaneTables(file, *entries, segments);
}

} // namespace

bool isLoadableSharedObject(const std::string& path, Utils::FileIdentity* identity, int* openError)
{
    const Utils::RegularFile file(path);
    if (identity)
        *identity = file.identity();
    if (openError)
        *openError = file.openError();
    Header header{};
    if (!file.isOpen() || !file.readAt(0, &header, sizeof header) || !isOwnSharedObjectHeader(header))
        return false;
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    if (!insideFile(header.e_phoff, tableSize, file.size()))
        return false;
    std::vector<ProgramHeader> headers(header.e_phnum);
    if (!file.readAt(header.e_phoff, headers.data(), tableSize))
        return false;
    LoadableSegments segments;
    for (const ProgramHeader& segment : headers) {
        if (segment.p_type != PT_LOAD)
            continue;
        if (!insideFile(segment.p_offset, segment.p_filesz, file.size()))
            return false;
        segments.add(segment);
    }
    return !segments.empty() && hasSaneDynamicSection(file, headers, segments);
}

} // namespace Kestravion::Core
