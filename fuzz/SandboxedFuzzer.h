// The start of a fuzz target that runs itself in the test sandbox, where the plug-in manager knows the
// plug-ins whose objects the target makes from the code it links.
#pragma once

#include "foundation/system/FileUtils.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginManager.h"
#include "tools/SandboxedProgram.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

// kestravion_add_sandboxed_fuzzer defines KESTRAVION_SANDBOX, KESTRAVION_STAGE, the target's name
// (KESTRAVION_FUZZER_NAME), its plug-in list (KESTRAVION_FUZZER_PLUGINS) and the environment variable that
// tells the program it already runs inside the sandbox (KESTRAVION_FUZZER_SANDBOXED).
namespace Kestravion::Fuzz {

// Outside the sandbox, runs the program again inside it, with the same arguments, and ends with 1 when it
// cannot. Inside, loads every installed plug-in library for good and takes a use of the library of guid
// for the whole run, so that the plug-in manager is built once: the libraries carry coverage counters of
// their own, which the fuzzer reads after every input and which must never be unloaded under it (the
// manager's scan opens and closes each library, and the last use of one closes it). Called once, from
// LLVMFuzzerInitialize.
inline void enterSandbox(char** argv, GUID guid)
{
    if (!std::getenv(KESTRAVION_FUZZER_SANDBOXED))
        std::exit(Tools::runInSandbox(argv, KESTRAVION_FUZZER_NAME, KESTRAVION_SANDBOX, KESTRAVION_STAGE,
                                      KESTRAVION_FUZZER_PLUGINS, KESTRAVION_FUZZER_SANDBOXED));
    for (const std::string& library : Utils::getFileList(Core::PluginManager::pluginDirectory(), "so")) {
        if (!dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            std::fprintf(stderr, "%s: %s\n", KESTRAVION_FUZZER_NAME, dlerror());
            std::exit(1);
        }
    }
    Core::PluginManager::instance()->incref(guid);
}

} // namespace Kestravion::Fuzz
