// A test plug-in library. Its name, GUID, kind, versions, exports and whether its object can be built are
// chosen by the build (test_plugin() in this folder's CMakeLists.txt), which makes one library per variant.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"
#include "plugin-framework/support/LifecycleRecord.h"
#include "plugin-framework/support/TestPluginObject.h"

#ifdef TEST_PLUGIN_COMPANION
#include "plugin-framework/plugins/TestCompanion.h"
#endif

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#if TEST_PLUGIN_AT_LOAD == 5
namespace Kestravion {
struct Version;
Version getLibraryVersion();
} // namespace Kestravion
#endif

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

const LibraryLifetime lifetime(TEST_PLUGIN_NAME);

// What the loader's run of the library's initialisers does besides (test_plugin's AT_LOAD): nothing, end the
// process as a bad address would, block for ever, write into descriptor 3, where the plug-in scanner writes
// its report, start a process that lives on, record the path its code was loaded from, or set its file's
// times to now outside the plug-in scanner (a file written while the program loads it); and with a
// companion, record what the companion answers.
int actAtLoad()
{
#ifdef TEST_PLUGIN_COMPANION
    LifecycleRecord::append(TEST_PLUGIN_NAME " companion " + std::to_string(testCompanionValue()));
#endif
    if constexpr (TEST_PLUGIN_AT_LOAD == 6 || TEST_PLUGIN_AT_LOAD == 7) {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&actAtLoad), &info) == 0 || !info.dli_fname)
            return -1;
        if constexpr (TEST_PLUGIN_AT_LOAD == 6)
            LifecycleRecord::append(TEST_PLUGIN_NAME " loaded from " + std::string(info.dli_fname));
        else if (std::string_view(program_invocation_short_name) != "KestravionPluginScanner")
            return ::utimensat(AT_FDCWD, info.dli_fname, nullptr, 0);
    }
    if constexpr (TEST_PLUGIN_AT_LOAD == 4) {
        if (::fork() == 0) {
            for (;;)
                ::pause();
        }
    }
    if constexpr (TEST_PLUGIN_AT_LOAD == 1)
        std::raise(SIGSEGV);
    if constexpr (TEST_PLUGIN_AT_LOAD == 2) {
        for (;;)
            ::pause();
    }
    if constexpr (TEST_PLUGIN_AT_LOAD == 3) {
        const char bytes[] = "not a record of the scanner's";
        return static_cast<int>(::write(3, bytes, sizeof bytes));
    }
    return 0;
}

[[maybe_unused]] const int atLoad = actAtLoad();

#if TEST_PLUGIN_AT_LOAD == 5
// A function of libKestravion, which the library does not name as a dependency: only a program that has
// libKestravion loaded can load it.
__attribute__((used)) void* const libraryFunction = reinterpret_cast<void*>(&Kestravion::getLibraryVersion);
#endif

// Allocated and destroyed by the plug-in's code: its destructor must run while the library is loaded.
class PluginData : public Utils::Refcounted
{
public:
    ~PluginData() override { LifecycleRecord::append("destroy data " TEST_PLUGIN_NAME); }
};

class TestObject : public TestPluginObject
{
public:
    TestObject()
        : TestPluginObject(static_cast<ImplType>(TEST_PLUGIN_KIND), TEST_PLUGIN_GUID)
    {
        if constexpr (TEST_PLUGIN_THROWS)
            throw Kestravion::Plugin::InitializationPluginException("test plug-in refuses to be built");
        // Inside the factory's call, which holds the library lock.
        if constexpr (TEST_PLUGIN_MAKES_DATA) {
            makeCounted<PluginData>();
            m_kept = makeCounted<PluginData>();
        }
        LifecycleRecord::append("construct " TEST_PLUGIN_NAME);
    }

    ~TestObject() override { LifecycleRecord::append("destroy " TEST_PLUGIN_NAME); }

    std::string libraryName() const override { return TEST_PLUGIN_NAME; }

    Utils::SmartPtr<Utils::Refcounted> makeData() const override
    {
        return makeSmartPtr<Utils::Refcounted>(new PluginData());
    }

private:
    Utils::SmartPtr<PluginData> m_kept;
};

} // namespace
} // namespace Kestravion::Test

#ifdef TEST_PLUGIN_ONE_BY_ONE
// The exports written one by one, each present unless the build leaves it out. The versions come as lists
// of numbers, expanded before they reach the export macros.
#define TEST_PLUGIN_EXPAND(macro, ...) macro(__VA_ARGS__)
#if !defined(TEST_PLUGIN_WITHOUT_getImplGUID)
KESTRAVION_PLUGIN_GUID_EXPORT(TEST_PLUGIN_GUID)
#endif
#if !defined(TEST_PLUGIN_WITHOUT_getImplType)
KESTRAVION_PLUGIN_TYPE_EXPORT(TEST_PLUGIN_KIND)
#endif
#if !defined(TEST_PLUGIN_WITHOUT_getPluginVersion)
TEST_PLUGIN_EXPAND(KESTRAVION_PLUGIN_VERSION_EXPORT, TEST_PLUGIN_VERSION)
#endif
#if !defined(TEST_PLUGIN_WITHOUT_getSDKVersion)
TEST_PLUGIN_EXPAND(KESTRAVION_PLUGIN_SDK_VERSION_EXPORT, TEST_PLUGIN_SDK_VERSION)
#endif
#if !defined(TEST_PLUGIN_WITHOUT_createInstance)
KESTRAVION_PLUGIN_FACTORY_EXPORT(Kestravion::Test::TestObject)
#endif
#else
KESTRAVION_PLUGIN(Kestravion::Test::TestObject, TEST_PLUGIN_GUID, TEST_PLUGIN_KIND)
#endif
