// The plug-in manager loads a plug-in file only as it was judged: a file replaced after the scan (a damaged
// copy, another plug-in's library, the same library again) and one replaced while the scanner runs (held by
// a library that blocks it) are judged again before anything of them is loaded; and a library the scanner's
// loader refuses, because it uses a function of libKestravion it does not name as a dependency, is loaded
// by this program, which has libKestravion loaded.
#include <Kestravion/Library.h>

#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"
#include "plugin-framework/scanner/PluginScanner.h"
#include "plugin-framework/support/GUIDPrinting.h"

#include "support/ElfFiles.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::Contains;
using testing::Not;

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";
const std::string victim = pluginDirectory + "libTestColorNode.so";

// The library built for the tests, where the sandbox's plug-in links lead.
Bytes builtLibrary(const std::string& name)
{
    return readFileBytes(std::filesystem::read_symlink(victim).replace_filename(name).string());
}

Bytes damagedCopy()
{
    const Bytes library = builtLibrary("libTestColorNode.so");
    return cutTo(library, 4096);
}

// Puts the bytes in place of the victim as a copy tool or a package update does: a new file moved over it.
void replaceVictim(const Bytes& bytes, bool sparse)
{
    const std::string next = pluginDirectory + "replacement.part";
    if (sparse)
        writeSparse(next, bytes, builtLibrary("libTestColorNode.so").size());
    else
        writeBytes(next, bytes);
    ASSERT_EQ(std::rename(next.c_str(), victim.c_str()), 0);
}

bool registered(PluginManager::Reference& manager, const GUID& guid, ImplType type)
{
    const std::vector<GUID> guids = manager->getGUIDs(type);
    return std::find(guids.begin(), guids.end(), guid) != guids.end();
}

struct Replacement
{
    const char* name;
    std::function<Bytes()> bytes;
    bool sparse;
    // The warning of the failed load, after "Initialization Exception: <path>"; empty when the object is
    // made.
    std::string warning;
};

void PrintTo(const Replacement& replacement, std::ostream* out)
{
    *out << replacement.name;
}

// The library that blocks the scanner holds it for a short bound only.
class ShortScannerBound : public testing::Test
{
protected:
    static void SetUpTestSuite() { ::setenv(PluginScanner::boundVariable, "1000", 1); }
    static void TearDownTestSuite() { ::unsetenv(PluginScanner::boundVariable); }
};

class ReplacedAfterTheScan : public ShortScannerBound, public testing::WithParamInterface<Replacement>
{};

TEST_P(ReplacedAfterTheScan, IsJudgedAgainBeforeItIsLoaded)
{
    const Replacement& replacement = GetParam();
    const WarningLog log;
    PluginManager::Reference manager;
    ASSERT_TRUE(registered(manager, testColorNodeGUID, IMPL_TYPE_COLOR_NODE));
    replaceVictim(replacement.bytes(), replacement.sparse);

    void* object = manager->createInstance(testColorNodeGUID, IMPL_TYPE_COLOR_NODE);
    if (replacement.warning.empty()) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<Plugin*>(object)->getGUID(), testColorNodeGUID);
        static_cast<Plugin*>(object)->decref();
    } else {
        EXPECT_EQ(object, nullptr);
        EXPECT_THAT(log.warnings(), Contains("Initialization Exception: " + victim + replacement.warning));
    }
}

INSTANTIATE_TEST_SUITE_P(
        Replacements, ReplacedAfterTheScan,
        testing::Values(Replacement{"ByADamagedCopy", damagedCopy, true,
                                    " changed since it was judged and is no longer accepted"},
                        Replacement{"ByAnotherPlugin", [] { return builtLibrary("libTestEnumerator.so"); },
                                    false, " changed since it was judged and holds another plug-in"},
                        Replacement{"ByTheSameLibraryAgain",
                                    [] { return builtLibrary("libTestColorNode.so"); }, false, ""}),
        [](const testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

// Whether a plug-in scanner program runs (in the sandbox's process namespace, only this test's).
bool scannerRuns()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && std::string(PluginScanner::programName).starts_with(name) &&
            !name.empty())
            return true;
    }
    return false;
}

class ReplacedDuringTheScan : public ShortScannerBound, public testing::WithParamInterface<Replacement>
{};

// The library that blocks holds the scanner for its bound, after the file check has read the victim.
TEST_P(ReplacedDuringTheScan, IsJudgedAgainBeforeItIsLoaded)
{
    const Replacement& replacement = GetParam();
    std::thread replacer([&replacement] {
        EXPECT_TRUE(eventually(scannerRuns));
        replaceVictim(replacement.bytes(), replacement.sparse);
    });
    PluginManager::Reference manager;
    replacer.join();
    EXPECT_EQ(registered(manager, testColorNodeGUID, IMPL_TYPE_COLOR_NODE), replacement.warning.empty());
    EXPECT_TRUE(registered(manager, mockEnumeratorGUID, IMPL_TYPE_ENUMERATOR));
}

INSTANTIATE_TEST_SUITE_P(
        Replacements, ReplacedDuringTheScan,
        testing::Values(Replacement{"ByADamagedCopy", damagedCopy, true, "not registered"},
                        Replacement{"ByTheSameLibraryAgain",
                                    [] { return builtLibrary("libTestColorNode.so"); }, false, ""}),
        [](const testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

using JudgedLoad = ShortScannerBound;

TEST_F(JudgedLoad, ALibraryTheScannersLoaderRefusesButThisProgramTakesIsLoaded)
{
    ASSERT_EQ(getLibraryVersion().major, 1);
    PluginManager::Reference manager;
    ASSERT_TRUE(registered(manager, testLibrarySymbolGUID, IMPL_TYPE_DEPTH_NODE));
    void* object = manager->createInstance(testLibrarySymbolGUID, IMPL_TYPE_DEPTH_NODE);
    ASSERT_NE(object, nullptr);
    static_cast<Plugin*>(object)->decref();
}

} // namespace
} // namespace Kestravion::Core
