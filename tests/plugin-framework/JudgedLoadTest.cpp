// The plug-in manager loads a plug-in file by its path, only as it was judged: a file replaced after the scan
// (a damaged copy, moved over it or written into it with its modification time put back, another plug-in's
// library, the same library again, libraries that find their companion beside them through `$ORIGIN` or ask
// dladdr() where they were loaded from) and one replaced while the scanner runs (held by a library that
// blocks it) are judged again before anything of them is loaded; one swapped while the scanner runs and put
// back after it is judged as it is, not as the copy the scanner loaded; a library the scanner's loader
// refuses, because it uses a function of libKestravion it does not name as a dependency, is loaded by this
// program, which has libKestravion loaded; one the scanner loaded that this program's loader refuses is
// named; and a process without /proc, which the comparison needs, loads nothing and says why.
#include <Kestravion/Library.h>

#include "foundation/system/FileUtils.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"
#include "plugin-framework/scanner/PluginScanner.h"
#include "plugin-framework/support/GUIDPrinting.h"
#include "plugin-framework/support/LifecycleRecord.h"
#include "plugin-framework/support/TestPluginObject.h"

#include "support/ElfFiles.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::Contains;
using testing::Not;
using testing::StartsWith;

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";
const std::string victim = pluginDirectory + "libTestColorNode.so";

// The folder of the libraries built for the tests, where the sandbox's plug-in links lead. Read at the first
// look, in a case's set-up, before the case replaces or re-points any of the links.
const std::filesystem::path& builtLibraries()
{
    static const std::filesystem::path folder =
            std::filesystem::read_symlink(pluginDirectory + "libTestEnumerator.so").parent_path();
    return folder;
}

std::string builtLibraryPath(const std::string& name)
{
    return (builtLibraries() / name).string();
}

Bytes builtLibrary(const std::string& name)
{
    return readFileBytes(builtLibraryPath(name));
}

Bytes colorNode()
{
    return builtLibrary("libTestColorNode.so");
}

Bytes damagedCopy()
{
    return cutTo(colorNode(), 4096);
}

// How a replacement reaches the victim's place.
enum class Way
{
    // As a copy tool or a package update does: a new file moved over it.
    MovedOver,
    // Written into the victim's own file, its size the same, and its modification time put back (a copy
    // that keeps times, touch -d).
    WrittenIntoItWithItsTimePutBack,
};

// The victim, or the file at another path of the plug-in directory that plays it.
void replaceVictim(const Bytes& bytes, bool sparse, Way way = Way::MovedOver,
                   const std::string& path = victim)
{
    const std::uint64_t size = colorNode().size();
    if (way == Way::WrittenIntoItWithItsTimePutBack) {
        struct stat before
        {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        sparse ? writeSparse(path, bytes, size) : writeBytes(path, bytes);
        const timespec times[] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after
        {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
        return;
    }
    const std::string next = pluginDirectory + "replacement.part";
    if (sparse)
        writeSparse(next, bytes, size);
    else
        writeBytes(next, bytes);
    ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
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
    Way way = Way::MovedOver;
    // What the library records when this program loads it (LifecycleRecord); empty for nothing.
    std::string recorded = {};
};

void PrintTo(const Replacement& replacement, std::ostream* out)
{
    *out << replacement.name;
}

// The libraries that block the scanner hold it for a short bound only. The victim starts as a copy of the
// colour node's library, not the sandbox's link into the build, which a write into the victim would follow.
class ShortScannerBound : public testing::Test
{
protected:
    static void SetUpTestSuite() { ::setenv(PluginScanner::boundVariable, "1000", 1); }
    static void TearDownTestSuite() { ::unsetenv(PluginScanner::boundVariable); }
    void SetUp() override { replaceVictim(colorNode(), false); }
};

class ReplacedAfterTheScan : public ShortScannerBound, public testing::WithParamInterface<Replacement>
{};

TEST_P(ReplacedAfterTheScan, IsJudgedAgainBeforeItIsLoaded)
{
    const Replacement& replacement = GetParam();
    const WarningLog log;
    PluginManager::Reference manager;
    ASSERT_TRUE(registered(manager, testColorNodeGUID, IMPL_TYPE_COLOR_NODE));
    replaceVictim(replacement.bytes(), replacement.sparse, replacement.way);

    void* object = manager->createInstance(testColorNodeGUID, IMPL_TYPE_COLOR_NODE);
    if (replacement.warning.empty()) {
        ASSERT_NE(object, nullptr) << testing::PrintToString(log.warnings());
        EXPECT_EQ(static_cast<Plugin*>(object)->getGUID(), testColorNodeGUID);
        static_cast<Plugin*>(object)->decref();
        if (!replacement.recorded.empty()) {
            EXPECT_THAT(LifecycleRecord::events(), Contains(replacement.recorded));
        }
    } else {
        EXPECT_EQ(object, nullptr);
        std::cerr << testing::PrintToString(log.warnings()) << "\n";
        EXPECT_THAT(log.warnings(), Contains("Initialization Exception: " + victim + replacement.warning));
    }
}

INSTANTIATE_TEST_SUITE_P(
        Replacements, ReplacedAfterTheScan,
        testing::Values(
                Replacement{"ByADamagedCopy", damagedCopy, true,
                            " changed since it was judged and is no longer accepted"},
                Replacement{"ByAnotherPlugin", [] { return builtLibrary("libTestEnumerator.so"); }, false,
                            " changed since it was judged and holds another plug-in"},
                Replacement{"ByTheSameLibraryAgain", colorNode, false, ""},
                Replacement{"ByADamagedCopyOfTheSameSizeWrittenIntoItWithItsTimePutBack", damagedCopy, true,
                            " changed since it was judged and is no longer accepted",
                            Way::WrittenIntoItWithItsTimePutBack},
                Replacement{"ByOneThatFindsItsCompanionThroughItsRunPath",
                            [] { return builtLibrary("libTestColorNodeBesideCompanionByRunPath.so"); }, false,
                            "", Way::MovedOver, "TestColorNodeBesideCompanionByRunPath companion 42"},
                Replacement{"ByOneThatFindsItsCompanionThroughItsRPath",
                            [] { return builtLibrary("libTestColorNodeBesideCompanionByRPath.so"); }, false,
                            "", Way::MovedOver, "TestColorNodeBesideCompanionByRPath companion 42"},
                Replacement{"ByOneThatChangesItsFileWhenThisProgramLoadsIt",
                            [] { return builtLibrary("libTestColorNodeTouchingItself.so"); }, false,
                            " keeps changing"},
                Replacement{"ByOneThatAsksWhereItWasLoadedFrom",
                            [] { return builtLibrary("libTestColorNodeLoadedFrom.so"); }, false, "",
                            Way::MovedOver, "TestColorNodeLoadedFrom loaded from " + victim}),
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

INSTANTIATE_TEST_SUITE_P(Replacements, ReplacedDuringTheScan,
                         testing::Values(Replacement{"ByADamagedCopy", damagedCopy, true, "not registered"},
                                         Replacement{"ByTheSameLibraryAgain", colorNode, false, ""}),
                         [](const testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

// The file a scanner program has mapped whose name ends so (its link's target, for a link).
bool scannerHasMapped(const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        if (!std::getline(comm, command) || command.empty() ||
            !std::string(PluginScanner::programName).starts_with(command))
            continue;
        std::ifstream maps(entry.path() / "maps");
        for (std::string line; std::getline(maps, line);) {
            if (line.ends_with("/" + name))
                return true;
        }
    }
    return false;
}

// How the judged file is hidden while the scanner runs and put back: kept by a hard link while a copy is
// moved over it and then renamed back (which changes the judged file's status-change time), or the victim a
// link pointed at the copy and back at the judged file (which leaves the judged file as it was).
enum class Hiding
{
    KeptByAHardLink,
    BehindALinkPointedElsewhere,
};

struct Swap
{
    const char* name;
    // The victim when the scan begins, and the copy swapped in for it while the scanner runs.
    std::function<Bytes()> judged;
    std::function<Bytes()> swappedIn;
    Hiding hiding;
    // The victim's plug-in once it is put back.
    GUID guid;
    ImplType type;
    bool registered;
};

void PrintTo(const Swap& swap, std::ostream* out)
{
    *out << swap.name;
}

// The name at that path made a link to the file of that name in the plug-in directory.
void pointAt(const std::string& path, const std::string& name)
{
    const std::string next = pluginDirectory + "pointing.part";
    ASSERT_EQ(::symlink(name.c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
}

std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (const std::string& path : Utils::getFileList(pluginDirectory, "so"))
        names.push_back(std::filesystem::path(path).filename().string());
    return names;
}

std::ptrdiff_t placeIn(const std::vector<std::string>& names, const std::string& name)
{
    return std::ranges::find(names, name) - names.begin();
}

// The names that play the two libraries that block the scanner and the victim between them.
struct SwapRoles
{
    std::string firstBlocker;
    std::string victim;
    std::string secondBlocker;
};

// The roles fall on the first three names the listing gives, but for the companion, which the library that
// needs it finds by its name.
SwapRoles castRoles(const std::vector<std::string>& names)
{
    std::vector<std::string> cast;
    for (const std::string& name : names) {
        if (name != "libTestCompanion.so" && cast.size() < 3)
            cast.push_back(name);
    }
    EXPECT_EQ(cast.size(), 3u) << testing::PrintToString(names);
    cast.resize(3);
    return {cast[0], cast[1], cast[2]};
}

bool victimBetweenBlockers(const std::vector<std::string>& names, const SwapRoles& roles)
{
    const auto between = placeIn(names, roles.victim);
    const auto first = placeIn(names, roles.firstBlocker), second = placeIn(names, roles.secondBlocker);
    const auto size = static_cast<std::ptrdiff_t>(names.size());
    return first < size && second < size && between < size && std::min(first, second) < between &&
           between < std::max(first, second);
}

// What each library name of the plug-in directory holds: its link's target in the build, or, for the
// victim, an empty target (the case writes the victim itself). Changing the roles moves the holdings between
// the names, so every library stays in the directory under some name, and only the names whose holding
// changes are written: each rename replaces a name that is there already, and none is removed.
class PluginFolder
{
public:
    explicit PluginFolder(std::function<void(const std::string& path)> writeVictim)
        : m_writeVictim(std::move(writeVictim))
    {
        for (const std::string& name : listedNames())
            m_holdings[name] =
                    name == victimName ? "" : std::filesystem::read_symlink(pluginDirectory + name);
    }

    // Moves the holdings so that the roles' names hold the blocking libraries and the victim, writing the
    // other names first and the roles' last, in the order first blocker, victim, second blocker: the three
    // then lie in that order or its reverse in a folder that lists its newest entries first or last.
    void cast(const SwapRoles& roles)
    {
        const std::map<std::string, std::string> before = m_holdings;
        give(roles.firstBlocker, builtLibraryPath("libTestBlockingLoad.so"));
        give(roles.victim, "");
        give(roles.secondBlocker, builtLibraryPath("libTestSecondBlockingLoad.so"));
        const std::vector<std::string> last = {roles.firstBlocker, roles.victim, roles.secondBlocker};
        for (const auto& [name, holding] : m_holdings) {
            if (holding != before.at(name) && std::ranges::find(last, name) == last.end())
                write(name);
        }
        for (const std::string& name : last) {
            if (m_holdings.at(name) != before.at(name) || (name == roles.victim && !m_victimWritten))
                write(name);
        }
    }

    // The file name, in the build, of the library that a name's link leads to.
    std::string libraryAt(const std::string& name) const
    {
        return std::filesystem::path(m_holdings.at(name)).filename().string();
    }

private:
    static constexpr const char* victimName = "libTestColorNode.so";

    void give(const std::string& name, const std::string& holding)
    {
        const auto holder =
                std::ranges::find_if(m_holdings, [&](const auto& entry) { return entry.second == holding; });
        ASSERT_NE(holder, m_holdings.end()) << holding;
        std::swap(holder->second, m_holdings.at(name));
    }

    void write(const std::string& name)
    {
        const std::string& holding = m_holdings.at(name);
        if (holding.empty()) {
            m_writeVictim(pluginDirectory + name);
            m_victimWritten = true;
        } else {
            pointAt(pluginDirectory + name, holding);
        }
    }

    std::function<void(const std::string&)> m_writeVictim;
    std::map<std::string, std::string> m_holdings;
    bool m_victimWritten = false;
};

class SwappedDuringTheScanAndPutBack : public ShortScannerBound, public testing::WithParamInterface<Swap>
{};

// The victim is swapped for a copy while the scanner is held by a library that blocks it listed before the
// victim, and put back while the scanner is held by one listed after it. Which names play the two blocking
// libraries and the victim is chosen from where the folder's listing puts them, and the listing is read again
// once they are in place, since a rename may move a name in a folder's listing.
TEST_P(SwappedDuringTheScanAndPutBack, IsJudgedAsItIsAndNotAsTheCopy)
{
    const Swap& swap = GetParam();
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    const bool byLink = swap.hiding == Hiding::BehindALinkPointedElsewhere;
    if (byLink) {
        writeBytes(pluginDirectory + "judged.part", swap.judged());
        writeBytes(pluginDirectory + "copy.part", swap.swappedIn());
    }
    PluginFolder folder([&](const std::string& path) {
        if (byLink)
            pointAt(path, "judged.part");
        else
            replaceVictim(swap.judged(), false, Way::MovedOver, path);
    });
    std::vector<std::string> names = listedNames();
    SwapRoles roles;
    for (int round = 0; round == 0 || !victimBetweenBlockers(names, roles); ++round) {
        ASSERT_LT(round, 4) << "the listing moves each time the roles are cast: "
                            << testing::PrintToString(names);
        roles = castRoles(names);
        ASSERT_NO_FATAL_FAILURE(folder.cast(roles));
        names = listedNames();
    }
    std::cout << "Listed as " << testing::PrintToString(names) << ": " << roles.firstBlocker << " and "
              << roles.secondBlocker << " block the scanner, " << roles.victim << " is the victim\n";
    const std::string victimPath = pluginDirectory + roles.victim;
    const bool firstListedFirst = placeIn(names, roles.firstBlocker) < placeIn(names, roles.secondBlocker);
    const std::string before = folder.libraryAt(firstListedFirst ? roles.firstBlocker : roles.secondBlocker);
    const std::string after = folder.libraryAt(firstListedFirst ? roles.secondBlocker : roles.firstBlocker);
    const std::string kept = pluginDirectory + "kept.part";
    std::thread swapper([&] {
        EXPECT_TRUE(eventually([&] { return scannerHasMapped(before); }));
        if (byLink) {
            pointAt(victimPath, "copy.part");
        } else {
            EXPECT_EQ(::link(victimPath.c_str(), kept.c_str()), 0);
            replaceVictim(swap.swappedIn(), false, Way::MovedOver, victimPath);
        }
        EXPECT_TRUE(eventually([&] { return scannerHasMapped(after); }));
        if (byLink)
            pointAt(victimPath, "judged.part");
        else
            EXPECT_EQ(std::rename(kept.c_str(), victimPath.c_str()), 0);
    });
    PluginManager::Reference manager;
    swapper.join();
    EXPECT_EQ(registered(manager, swap.guid, swap.type), swap.registered);
    // Crashed, or hung when a sanitizer's report of the crash outlasts the scanner's bound.
    EXPECT_THAT(log.warnings(), Contains(StartsWith("PluginScanner: " + victimPath + " ")));
}

Bytes crashing()
{
    return builtLibrary("libTestCrashingLoad.so");
}

INSTANTIATE_TEST_SUITE_P(
        Swaps, SwappedDuringTheScanAndPutBack,
        testing::Values(Swap{"ASoundCopyForOneThatCrashesKeptByAHardLink", crashing, colorNode,
                             Hiding::KeptByAHardLink, testCrashingLoadGUID, IMPL_TYPE_DEPTH_NODE, false},
                        Swap{"ASoundCopyForOneThatCrashesBehindALink", crashing, colorNode,
                             Hiding::BehindALinkPointedElsewhere, testCrashingLoadGUID, IMPL_TYPE_DEPTH_NODE,
                             false},
                        Swap{"OneThatCrashesForASoundOneBehindALink", colorNode, crashing,
                             Hiding::BehindALinkPointedElsewhere, testColorNodeGUID, IMPL_TYPE_COLOR_NODE,
                             true}),
        [](const testing::TestParamInfo<Swap>& info) { return std::string(info.param.name); });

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

// The library stays loaded after the scan's look at it; its file replaced by the same library again (another
// file, which has not been judged) is not judged again while the loader keeps the library.
TEST_F(JudgedLoad, ALibraryTheLoaderKeepsIsTheOneThisProcessUsesWhateverItsFileBecomes)
{
    replaceVictim(builtLibrary("libTestColorNodeKeptLoaded.so"), false);
    const WarningLog log(WarningLog::ExceptionLines::Kept);
    PluginManager::Reference manager;
    ASSERT_TRUE(registered(manager, testColorNodeGUID, IMPL_TYPE_COLOR_NODE));
    replaceVictim(colorNode(), false);
    void* object = manager->createInstance(testColorNodeGUID, IMPL_TYPE_COLOR_NODE);
    ASSERT_NE(object, nullptr) << testing::PrintToString(log.warnings());
    const auto* made = dynamic_cast<const Kestravion::Test::TestPluginObject*>(static_cast<Plugin*>(object));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->libraryName(), "TestColorNodeKeptLoaded");
    static_cast<Plugin*>(object)->decref();
}

// A library the scanner loaded, whose companion is gone by the next scan of this process (its fate is kept,
// so the scanner does not see the file again).
TEST_F(JudgedLoad, AFileTheScannerLoadedThatThisProgramsLoaderRefusesIsNamed)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    {
        PluginManager::Reference manager;
        ASSERT_TRUE(registered(manager, testDepthNodeBesideCompanionGUID, IMPL_TYPE_DEPTH_NODE));
    }
    ASSERT_EQ(std::remove((pluginDirectory + "libTestCompanion.so").c_str()), 0);
    PluginManager::Reference manager;
    EXPECT_FALSE(registered(manager, testDepthNodeBesideCompanionGUID, IMPL_TYPE_DEPTH_NODE));
    EXPECT_THAT(
            log.warnings(),
            Contains("PluginManager: " + pluginDirectory +
                     "libTestDepthNodeBesideCompanion.so loaded in the plug-in scanner but not in this "
                     "process "
                     "and is skipped: libTestCompanion.so: cannot open shared object file: No such file or "
                     "directory"));
}

// An empty file system over /proc, as a container may give a program.
TEST_F(JudgedLoad, WithoutProcNothingIsLoadedAndTheProgramSaysWhy)
{
    const WarningLog log;
    ASSERT_EQ(::mount("none", "/proc", "tmpfs", 0, "size=1m"), 0);
    {
        PluginManager::Reference manager;
        EXPECT_FALSE(registered(manager, testColorNodeGUID, IMPL_TYPE_COLOR_NODE));
        EXPECT_FALSE(registered(manager, mockEnumeratorGUID, IMPL_TYPE_ENUMERATOR));
    }
    EXPECT_EQ(::umount("/proc"), 0);
    EXPECT_THAT(
            log.warnings(),
            Contains(
                    "PluginManager: cannot find /proc/self/maps: No such file or directory - no plug-in of " +
                    pluginDirectory +
                    " is loaded, as this process compares each file it loads with the one "
                    "judged through /proc"));
}

} // namespace
} // namespace Kestravion::Core
