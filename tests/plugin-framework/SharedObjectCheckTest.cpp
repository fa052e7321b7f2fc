// The file check the plug-in scan makes before the dynamic loader is given a library: a real shared object of
// this machine passes; cut short, emptied, random, of another class, byte order, machine or kind, with
// program headers or a loadable segment outside the file, or no regular file at all, it fails.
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
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&isLoadableSharedObject), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

TEST(SharedObjectCheck, AcceptsALibraryOfThisMachineOnlyWhenTheLoaderCanMapItWhole)
{
    const Bytes library = readFileBytes(ownLibrary());
    ASSERT_GT(library.size(), 200000u) << ownLibrary();
    const std::size_t segmentsEnd = endOfLoadableSegments(library);
    ASSERT_GT(segmentsEnd, 100000u);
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
                            std::memcpy(&header, library.data(), sizeof header);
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
                              if (segment.p_type == PT_LOAD)
                                  segment.p_filesz = std::numeric_limits<ElfW(Xword)>::max();
                          }),
             false},
            {"no loadable segment",
             withSegments(library,
                          [](ElfSegment& segment) {
                              if (segment.p_type == PT_LOAD)
                                  segment.p_type = PT_NULL;
                          }),
             false},
    };
    const ScratchDirectory scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.path() + "/libCase.so";
        writeBytes(path, c.bytes);
        EXPECT_EQ(isLoadableSharedObject(path), c.accepted);
    }
}

TEST(SharedObjectCheck, RefusesWhatIsNoRegularFileWithoutWaitingOnIt)
{
    const ScratchDirectory scratch;
    const std::string directory = scratch.path() + "/libDirectory.so";
    const std::string fifo = scratch.path() + "/libFifo.so";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    // Opened for reading without a writer, a FIFO would block the scan.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {directory, fifo, scratch.path() + "/libMissing.so"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(isLoadableSharedObject(path));
    }
}

} // namespace
} // namespace Kestravion::Core
