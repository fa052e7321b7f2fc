// Fuzz target: the plug-in scan's check of a library file's ELF header, program headers and dynamic section
// (its entries and the tables they place) over arbitrary files; a file it accepts holds at least an ELF
// header and a program header.
#include "InputFile.h"
#include "plugin-framework/SharedObjectCheck.h"

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (Kestravion::Core::isLoadableSharedObject(Kestravion::Fuzz::inputFile(data, size)) &&
        size < sizeof(ElfW(Ehdr)) + sizeof(ElfW(Phdr)))
        std::abort();
    return 0;
}
