// The check of a plug-in library's file before the dynamic loader is given it.
#pragma once

#include "foundation/system/RegularFile.h"

#include <string>

namespace Kestravion::Core {

// Whether the file is a shared object the dynamic loader can map whole and read the dynamic section of:
// - an ELF file of this machine's class, byte order and architecture, of type ET_DYN, whose program headers
//   lie in the file and whose every loadable segment's file range [p_offset, p_offset + p_filesz) does too
//   (the loader maps a segment cut short by a truncated file and then touches its pages beyond the end,
//   which ends the process with SIGBUS);
// - with one PT_DYNAMIC that lies in the file and in the file-backed part of a loadable segment, at the same
//   place in both, whose entries end with DT_NULL within it, name DT_STRTAB, DT_STRSZ, DT_SYMTAB and
//   DT_HASH or DT_GNU_HASH, and place those tables, the relocation tables (DT_RELA, DT_REL, DT_JMPREL and
//   DT_RELR with their sizes), the initialiser and finaliser arrays and the version tables in the
//   file-backed part of a loadable segment, with the entry sizes of this machine; the names the loader reads
//   (DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH) start inside the string table, which ends with a NUL. The
//   loader trusts all of these and relocates through them: a section zeroed by a copy cut short, or one
//   whose address lies outside the segments, ends the process inside dlopen.
// No check can see every damaged file (the loader runs the code it maps), so what passes is still loaded
// in the plug-in scanner first (PluginManager). Reads are bounded (pread of the headers and the dynamic
// section only; nothing is mapped, so a file that shrinks meanwhile cannot fault), a file that is not a
// regular one is false without being read, and nothing is logged. identity, when given, receives the
// identity of the file as it was read (all zero when it could not be opened); openError, when given, the
// errno of an open that failed (0 otherwise). Any thread.
bool isLoadableSharedObject(const std::string& path, Utils::FileIdentity* identity = nullptr,
                            int* openError = nullptr);

} // namespace Kestravion::Core
