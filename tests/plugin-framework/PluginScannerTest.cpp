// The plug-in scanner over test libraries in the sandbox's plug-in directory, as the plug-in manager runs the
// installed program: each file's fate, the scan going on after a library that crashes, hangs or writes
// into the report, the warnings that name those, the fates kept for the process and a changed file judged
// again; and with no scanner to run, the files left to the process with one warning.
#include "plugin-framework/scanner/PluginScanner.h"
#include "plugin-framework/SharedObjectCheck.h"

#include "support/ElfFiles.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::ElementsAre;
using testing::IsEmpty;
using Fate = PluginScanner::Fate;

const std::string root = "/opt/quillomatic/KestravionSDK/";
const std::string pluginDirectory = root + "bin/Plugins/";
const std::string scannerProgram = root + "bin/" + PluginScanner::programName;
// Long enough for the scanner's start and for a library to load under the sanitizers on a busy machine.
constexpr const char* testBound = "1000";

PluginScanner::File checkedFile(const std::string& name)
{
    PluginScanner::File file{pluginDirectory + name, {}};
    EXPECT_TRUE(isLoadableSharedObject(file.path, &file.identity)) << name;
    return file;
}

// A copy of a test library of its own in the plug-in directory, which the test may change.
PluginScanner::File copiedFile(const std::string& library, const std::string& name)
{
    writeBytes(pluginDirectory + name, readFileBytes(pluginDirectory + library));
    return checkedFile(name);
}

std::string crashed(const PluginScanner::File& file)
{
    return "PluginScanner: " + file.path + " crashed the scanner and is skipped";
}

class PluginScannerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { ::setenv(PluginScanner::boundVariable, testBound, 1); }
    static void TearDownTestSuite() { ::unsetenv(PluginScanner::boundVariable); }
};

TEST_F(PluginScannerTest, JudgesEachFileApartOnceAProcessAndAChangedFileAgain)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    PluginScanner::File crashing = copiedFile("libTestCrashingLoad.so", "libCrashingCopy.so");
    const std::vector<PluginScanner::File> files = {
            checkedFile("libTestDepthNode.so"),         crashing,
            checkedFile("libTestWithoutImplGUID.so"),   checkedFile("libTestBlockingLoad.so"),
            checkedFile("libTestReportWritingLoad.so"), checkedFile("libTestEnumerator.so")};
    PluginScanner scanner(scannerProgram);

    const std::vector<Fate> expected = {Fate::Loads, Fate::Crashed, Fate::Refused,
                                        Fate::Hung,  Fate::Crashed, Fate::Loads};
    EXPECT_EQ(scanner.fates(files), expected);
    EXPECT_THAT(log.warnings(), ElementsAre(crashed(files[1]),
                                            "PluginScanner: " + files[3].path + " hung the scanner for " +
                                                    testBound + " ms and is skipped",
                                            crashed(files[4])));

    // Nothing is given to the scanner again, so nothing is logged again.
    const std::size_t warnings = log.warnings().size();
    EXPECT_EQ(scanner.fates(files), expected);
    EXPECT_EQ(log.warnings().size(), warnings);

    // Touched, the copy is another file.
    const timespec times[] = {{0, UTIME_OMIT}, {crashing.identity.modifiedSeconds - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, crashing.path.c_str(), times, 0), 0);
    crashing = checkedFile("libCrashingCopy.so");
    EXPECT_THAT(scanner.fates({crashing, files[0]}), ElementsAre(Fate::Crashed, Fate::Loads));
    EXPECT_EQ(log.warnings().size(), warnings + 1);
    EXPECT_EQ(log.warnings().back(), crashed(crashing));
}

// A library whose loading starts a process that lives on: named, still loaded, and the process gone once the
// scan has returned (this process takes the orphans of its children, so it would see it).
TEST_F(PluginScannerTest, EndsTheProcessALibraryLeftAndNamesTheLibrary)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    const std::vector<PluginScanner::File> files = {checkedFile("libTestForkingLoad.so"),
                                                    checkedFile("libTestEnumerator.so")};
    EXPECT_THAT(PluginScanner(scannerProgram).fates(files), ElementsAre(Fate::Loads, Fate::Loads));
    EXPECT_THAT(log.warnings(),
                ElementsAre("PluginScanner: " + files[0].path + " left a process running in the scanner"));
    EXPECT_TRUE(eventually([] {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
    }));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A library that uses a function of libKestravion without naming it as a dependency: the scanner's loader
// refuses it, and the process, which may have libKestravion loaded, is left to try it.
TEST_F(PluginScannerTest, LeavesAFileItsLoaderRefusesToTheProcess)
{
    EXPECT_THAT(PluginScanner(scannerProgram).fates({checkedFile("libTestLibrarySymbol.so")}),
                ElementsAre(Fate::NotLoadable));
    EXPECT_TRUE(PluginScanner::loadsInProcess(Fate::NotLoadable));
    EXPECT_FALSE(PluginScanner::loadsInProcess(Fate::Refused));
}

TEST_F(PluginScannerTest, WithoutAScannerToRunLeavesTheFilesToTheProcessAndSaysSoOnce)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    const std::vector<PluginScanner::File> files = {copiedFile("libTestDepthNode.so", "libUnscannedCopy.so"),
                                                    checkedFile("libTestCrashingLoad.so")};
    const std::string missing = root + "bin/NoSuchScanner";
    EXPECT_THAT(PluginScanner(missing).fates(files), ElementsAre(Fate::Unscanned, Fate::Unscanned));
    EXPECT_THAT(log.warnings(),
                ElementsAre("PluginScanner: cannot run " + missing +
                            ": No such file or directory - the plug-ins are loaded without it"));

    // A program that ends without its hello cannot scan either; it is said once a process only.
    EXPECT_THAT(PluginScanner("/bin/true").fates(files), ElementsAre(Fate::Unscanned, Fate::Unscanned));
    EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
} // namespace Kestravion::Core
