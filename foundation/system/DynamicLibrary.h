// Loading shared libraries and resolving their symbols through the dynamic loader.
#pragma once

#include <string>

namespace Kestravion::Utils {

// Thin wrappers over the dynamic loader, callable from any thread. dlerror() gives the loader's text for a
// failure of the last call on the calling thread.

// The handle of the library opened with the loader's flags (RTLD_NOW and the like), or null.
void* loadSharedLibrary(std::string path, int flags);
// The address of the symbol in the library, or null; a null handle (a failed load) has no symbols.
void* getFunction(void* handle, std::string name);
// Closes the library; true when closing failed, which includes a null handle.
bool freeSharedLibrary(void* handle);
// The loader's text for the last failure on this thread (dlerror(), which it clears), or fallback when the
// loader has none.
std::string loaderError(const std::string& fallback);

} // namespace Kestravion::Utils
