// The check of a plug-in library's file before the dynamic loader is given it.
#pragma once

#include <string>

namespace Kestravion::Core {

// Whether the file is a shared object the dynamic loader can map whole: an ELF file of this machine's class,
// byte order and architecture, of type ET_DYN, whose program headers lie in the file and whose every
// loadable segment's file range [p_offset, p_offset + p_filesz) does too. The loader maps a segment cut
// short by a truncated file and then touches its pages beyond the end, which ends the process with SIGBUS;
// such a file is answered false here instead. Reads are bounded (pread of the headers only; nothing is
// mapped, so a file that shrinks meanwhile cannot fault), a file that is not a regular one is false without
// being read, and nothing is logged. Any thread.
bool isLoadableSharedObject(const std::string& path);

} // namespace Kestravion::Core
