// The file check the plug-in scan makes before the dynamic loader is given a library: a real shared object of
// this machine passes; cut short, emptied, random, of another class, byte order, machine or kind, with
// program headers or a loadable segment outside the file, with a dynamic section zeroed, moved, unterminated,
// lacking a table the loader needs or placing one outside the segments, or no regular file at all, it fails.
#include "plugin-framework/SharedObjectCheck.h"

#include "support/ElfFiles.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;

// The shared object that holds the check itself: a library of this machine as the build links it.
std::string ownLibrary()
{
    // dladdr looks up which loaded object holds the address of the check and returns 0 when it
    // finds none. In that case, or when the object has no name, the path is empty. The name
    // belongs to the loader, so it is copied into the returned string.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&isLoadableSharedObject), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

// Takes a real library and makes one targeted change for each case, so that a wrong answer points
// at the rule behind that change. The unchanged library and the one cut right after its last
// loadable segment are the two that must pass; they keep a check that refuses everything from
// passing this test.
TEST(SharedObjectCheck, AcceptsALibraryOfThisMachineOnlyWhenTheLoaderCanMapItWhole)
{
    const Bytes library = readFileBytes(ownLibrary());
    // The fixed cuts below go up to 100,000 bytes, so the library has to be clearly larger for
    // them to shorten it.
    ASSERT_GT(library.size(), 200000u) << ownLibrary();
    const std::size_t segmentsEnd = endOfLoadableSegments(library);
    // A cut behind the last loadable segment is accepted. The segments must therefore reach past
    // 100,000 bytes, or the fixed cuts would not remove anything the loader maps.
    ASSERT_GT(segmentsEnd, 100000u);
    // A copy of the program header entry for the dynamic section. The cases below use its file
    // offset and size to zero the section, and the entry itself to make a second one.
    const ElfSegment dynamic = dynamicSegment(library);
    // Without a real dynamic entry, the cases built from it would not change what their names say.
    ASSERT_EQ(dynamic.p_type, PT_DYNAMIC);
    // The changes are made in memory, each on its own copy of the library's bytes. Where a case
    // takes one byte from a size, it aims at a boundary: a string table one byte shorter loses the
    // zero that ends its last name, and a relocation table one byte shorter is no longer a whole
    // number of entries.
    const struct
    {
        const char* name;
        Bytes bytes;
        bool accepted;
    } cases[] = {
            {"the library as built", library, true},
            // The section headers and what only they name are not mapped.
            {"cut right after its last loadable segment", cutTo(library, segmentsEnd), true},
            {"cut a byte into its last loadable segment", cutTo(library, segmentsEnd - 1), false},
            {"cut to 100,000 bytes", cutTo(library, 100000), false},
            {"cut to 50,000 bytes", cutTo(library, 50000), false},
            {"cut to 20,000 bytes", cutTo(library, 20000), false},
            {"cut inside its program headers", cutTo(library, sizeof(ElfHeader) + 10), false},
            {"cut inside its ELF header", cutTo(library, sizeof(ElfHeader) - 1), false},
            {"empty", {}, false},
            {"random bytes", randomBytes(4096), false},
            {"random bytes under a header of this machine",
             withHeader(randomBytes(4096),
                        [&](ElfHeader& header) {
                            // The header is the library's own, so its class, byte order, machine
                            // and type are right, and the refusal has to come from what lies
                            // behind it.
                            std::memcpy(&header, library.data(), sizeof header);
                            // Puts the program header table straight after the header, so its
                            // entries are read out of the random bytes and lie inside the 4096
                            // bytes of the file.
                            header.e_phoff = sizeof header;
                        }),
             false},
            {"32-bit", withHeader(library, [](ElfHeader& header) { header.e_ident[EI_CLASS] = ELFCLASS32; }),
             false},
            {"big-endian",
             withHeader(library, [](ElfHeader& header) { header.e_ident[EI_DATA] = ELFDATA2MSB; }), false},
            {"for aarch64", withHeader(library, [](ElfHeader& header) { header.e_machine = EM_AARCH64; }),
             false},
            {"for 32-bit x86", withHeader(library, [](ElfHeader& header) { header.e_machine = EM_386; }),
             false},
            {"an executable", withHeader(library, [](ElfHeader& header) { header.e_type = ET_EXEC; }), false},
            {"an object file", withHeader(library, [](ElfHeader& header) { header.e_type = ET_REL; }), false},
            {"not ELF", withHeader(library, [](ElfHeader& header) { header.e_ident[EI_MAG1] = 'X'; }), false},
            {"program headers of another size",
             withHeader(library, [](ElfHeader& header) { header.e_phentsize = sizeof(ElfSegment) - 8; }),
             false},
            {"no program headers", withHeader(library, [](ElfHeader& header) { header.e_phnum = 0; }), false},
            {"program headers beyond the end",
             withHeader(library, [&](ElfHeader& header) { header.e_phoff = library.size() - 10; }), false},
            {"program headers at an offset that wraps",
             withHeader(library,
                        [](ElfHeader& header) { header.e_phoff = std::numeric_limits<ElfW(Off)>::max(); }),
             false},
            {"a loadable segment whose size wraps past the end",
             withSegments(library,
                          [](ElfSegment& segment) {
                              // The largest value of the type makes a plain sum of offset and size
                              // wrap: 0x1000 plus 0xFFFFFFFFFFFFFFFF gives 0xFFF on a 64-bit
                              // machine, which looks as if it were inside the file. The check must
                              // compare without trusting such a sum.
                              if (segment.p_type == PT_LOAD)
                                  segment.p_filesz = std::numeric_limits<ElfW(Xword)>::max();
                          }),
             false},
            {"no loadable segment",
             withSegments(library,
                          [](ElfSegment& segment) {
                              // PT_NULL marks an unused entry. The number and the place of the
                              // program headers stay right, and only the loadable segments are
                              // gone.
                              if (segment.p_type == PT_LOAD)
                                  segment.p_type = PT_NULL;
                          }),
             false},
            // What a crash during a copy leaves: the headers right, everything after them zero.
            {"its first 4 KiB, then zeros up to its size", zeroed(library, 4096, library.size() - 4096),
             false},
            {"its dynamic section zeroed", zeroed(library, dynamic.p_offset, dynamic.p_filesz), false},
            {"no dynamic section",
             withSegments(library,
                          [](ElfSegment& segment) {
                              // The section's bytes are still in the file; what is missing is the
                              // entry that leads to them.
                              if (segment.p_type == PT_DYNAMIC)
                                  segment.p_type = PT_NULL;
                          }),
             false},
            {"two dynamic sections",
             withSegments(library,
                          [&](ElfSegment& segment) {
                              // Overwrites the entry for the stack's permissions, which describes
                              // no content of the file. That gives a second dynamic entry while
                              // the number of headers and the loadable segments stay as they were.
                              if (segment.p_type == PT_GNU_STACK)
                                  segment = dynamic;
                          }),
             false},
            {"its dynamic section's address outside its segments",
             withSegments(library,
                          [&](ElfSegment& segment) {
                              // The address is moved 1 MiB beyond the end of the segments, while
                              // the file offset still points at the real section. A check that
                              // followed the offset alone would accept this.
                              if (segment.p_type == PT_DYNAMIC)
                                  segment.p_vaddr = segment.p_paddr = segmentsEnd + 0x100000;
                          }),
             false},
            {"its dynamic section's address and file offset apart",
             withSegments(library,
                          [](ElfSegment& segment) {
                              // Moves the address by one whole entry, so it keeps its alignment.
                              // Address and file offset now name different bytes of the same
                              // segment, so the loader would start at another entry than a reader
                              // of the file.
                              if (segment.p_type == PT_DYNAMIC)
                                  segment.p_vaddr += sizeof(ElfDynamic);
                          }),
             false},
            {"its dynamic section's file offset beyond the end",
             withSegments(library,
                          [&](ElfSegment& segment) {
                              // An offset equal to the file's size is the first one that is
                              // outside: not a single byte of the section can be read from there.
                              if (segment.p_type == PT_DYNAMIC)
                                  segment.p_offset = library.size();
                          }),
             false},
            {"no DT_NULL in its dynamic section", withoutDynamicTag(library, DT_NULL), false},
            {"without DT_STRTAB", withoutDynamicTag(library, DT_STRTAB), false},
            {"without DT_STRSZ", withoutDynamicTag(library, DT_STRSZ), false},
            {"without DT_SYMTAB", withoutDynamicTag(library, DT_SYMTAB), false},
            {"without a hash table", withoutDynamicTag(withoutDynamicTag(library, DT_HASH), DT_GNU_HASH),
             false},
            {"its string table outside its segments",
             withDynamicValue(library, DT_STRTAB,
                              [&](ElfW(Xword) & address) { address = segmentsEnd + 0x100000; }),
             false},
            {"a string table size that wraps",
             withDynamicValue(library, DT_STRSZ,
                              [](ElfW(Xword) & size) { size = std::numeric_limits<ElfW(Xword)>::max(); }),
             false},
            {"a string table whose last name runs past its end",
             withDynamicValue(library, DT_STRSZ, [](ElfW(Xword) & size) { --size; }), false},
            {"an empty string table",
             withDynamicValue(library, DT_STRSZ, [](ElfW(Xword) & size) { size = 0; }), false},
            {"a needed library's name past the string table",
             withDynamicValue(library, DT_NEEDED, [](ElfW(Xword) & offset) { offset = 0x7fffffff; }), false},
            {"its relocations reaching past their segment",
             withDynamicValue(library, DT_RELASZ, [&](ElfW(Xword) & size) { size += segmentsEnd; }), false},
            {"its relocations not whole entries",
             withDynamicValue(library, DT_RELASZ, [](ElfW(Xword) & size) { --size; }), false},
            {"its relocations outside its segments",
             withDynamicValue(library, DT_RELA,
                              [&](ElfW(Xword) & address) { address = segmentsEnd + 0x100000; }),
             false},
            {"its procedure linkage relocations reaching past their segment",
             withDynamicValue(library, DT_PLTRELSZ, [&](ElfW(Xword) & size) { size += segmentsEnd; }), false},
            // The loader asserts these, which ends the process.
            {"procedure linkage relocations of another kind than this machine's",
             withDynamicValue(library, DT_PLTREL, [](ElfW(Xword) & kind) { kind = DT_REL; }), false},
            {"relocation entries of another size",
             withDynamicValue(library, DT_RELAENT, [](ElfW(Xword) & size) { size = 16; }), false},
            {"relocations without the size of their entries", withoutDynamicTag(library, DT_RELAENT), false},
            {"symbols of another size",
             withDynamicValue(library, DT_SYMENT, [](ElfW(Xword) & size) { size = 16; }), false},
            {"its initialisers outside its segments",
             withDynamicValue(library, DT_INIT_ARRAY,
                              [&](ElfW(Xword) & address) { address = segmentsEnd + 0x100000; }),
             false},
    };
    // Made once for the whole table. The cases use the same path one after the other, each
    // replacing the file of the one before.
    const ScratchDirectory scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.path() + "/libCase.so";
        writeBytes(path, c.bytes);
        // Called without an identity to fill, which is optional.
        EXPECT_EQ(isLoadableSharedObject(path), c.accepted);
    }
}

// A sparse file is cheap to make and costs the check no more than its headers: the loader would map its
// zeros, which hold no dynamic section.
TEST(SharedObjectCheck, RefusesAFourGibibyteFileThatHoldsOnlyALibrarysFirstPage)
{
    const ScratchDirectory scratch;
    const std::string path = scratch.path() + "/libSparse.so";
    // The file has the library's first 4096 bytes and a length of 4,294,967,296. The shift is done
    // on a 64-bit value because that number does not fit into 32 bits, which also makes the case a
    // test of sizes above that limit.
    writeSparse(path, cutTo(readFileBytes(ownLibrary()), 4096), std::uint64_t{4} << 30);
    // The ELF header is intact, so the refusal has to come from what the headers point to, which
    // reads as zeros after the first page.
    EXPECT_FALSE(isLoadableSharedObject(path));
}

// The identity lets a caller tell later whether a path still names the file that was checked. It
// is compared here with what stat gives for the same file, and then after a call that fails.
TEST(SharedObjectCheck, GivesTheIdentityOfTheFileItRead)
{
    const ScratchDirectory scratch;
    const std::string path = scratch.path() + "/libCase.so";
    writeBytes(path, readFileBytes(ownLibrary()));
    // The keyword is needed because the function stat has the same name as the structure.
    struct stat status
    {};
    // Nothing writes to the file between this call and the check, so both must see the same
    // values.
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    Utils::FileIdentity identity;
    EXPECT_TRUE(isLoadableSharedObject(path, &identity));
    EXPECT_EQ(identity.device, status.st_dev);
    EXPECT_EQ(identity.inode, status.st_ino);
    // st_size is a signed type and the identity's size is not, so the cast keeps the comparison
    // between equal types.
    EXPECT_EQ(identity.size, static_cast<std::uint64_t>(status.st_size));
    EXPECT_EQ(identity.modifiedSeconds, status.st_mtim.tv_sec);
    // The nanoseconds are part of the identity, so two writes within the same second can still be
    // told apart.
    EXPECT_EQ(identity.modifiedNanoseconds, status.st_mtim.tv_nsec);

    // The identity still holds the values of the successful call. A failed check must clear it, or
    // the caller would take the earlier file's identity for that of the missing one.
    EXPECT_FALSE(isLoadableSharedObject(scratch.path() + "/libMissing.so", &identity));
    EXPECT_EQ(identity, Utils::FileIdentity{});
}

// Opening a directory for reading succeeds on Linux, so the check cannot rely on a failed open and
// has to look at the kind of file.
TEST(SharedObjectCheck, RefusesWhatIsNoRegularFileWithoutWaitingOnIt)
{
    const ScratchDirectory scratch;
    const std::string directory = scratch.path() + "/libDirectory.so";
    const std::string fifo = scratch.path() + "/libFifo.so";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    // Opened for reading without a writer, a FIFO would block the scan.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The last path is not created, so it stands for a file that is gone by the time it is
    // checked. If the check waited on the FIFO, this loop would hang instead of reporting a
    // failure.
    for (const std::string& path : {directory, fifo, scratch.path() + "/libMissing.so"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(isLoadableSharedObject(path));
    }
}

} // namespace
} // namespace Kestravion::Core
