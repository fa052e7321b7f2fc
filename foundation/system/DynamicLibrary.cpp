// Loading shared libraries and resolving their symbols through the dynamic loader.
#include "foundation/system/DynamicLibrary.h"

#include <dlfcn.h>

namespace Kestravion::Utils {

void* loadSharedLibrary(std::string path, int flags)
{
    return dlopen(path.c_str(), flags);
}

// The loader reads a null handle as "search every loaded library", and closing one crashes it: a failed
// load passed on must stay a failure.
void* getFunction(void* handle, std::string name)
{
    if (!handle)
        return nullptr;
    return dlsym(handle, name.c_str());
}

bool freeSharedLibrary(void* handle)
{
    if (!handle)
        return true;
    return dlclose(handle) != 0;
}

std::string loaderError(const std::string& fallback)
{
    const char* text = dlerror();
    return text ? text : fallback;
}

} // namespace Kestravion::Utils
