// Tests of the file, path, installation-root, directory-listing and shared-library helpers.
#include "foundation/system/FileUtils.h"
#include "foundation/system/DynamicLibrary.h"

#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Test::ScratchDirectory;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

struct PathCase
{
    const char* function;
    std::function<std::string(const std::string&)> apply;
    std::string input;
    std::string expected;
};

TEST(PathHelpersTest, SplitAndJoinPathsAsTheSystemWritesThem)
{
    const std::vector<PathCase> cases = {
            {"addTrailingSeparator", addTrailingSeparator, "", "/"},
            {"addTrailingSeparator", addTrailingSeparator, "/opt/", "/opt/"},
            {"addTrailingSeparator", addTrailingSeparator, "/opt", "/opt/"},
            {"getDirectory", getDirectory, "/opt/quillomatic/file.so", "/opt/quillomatic"},
            {"getDirectory", getDirectory, "file.so", "."},
            {"getDirectory", getDirectory, "/file.so", ""},
            {"getDirectory", getDirectory, "dir/", "dir"},
            {"getFilename", getFilename, "/opt/quillomatic/file.so", "file.so"},
            {"getFilename", getFilename, "file.so", "file.so"},
            {"getFilename", getFilename, "/opt/", ""},
            {"removeExtension", removeExtension, "archive.tar.gz", "archive.tar"},
            {"removeExtension", removeExtension, "README", "README"},
            {"removeExtension", removeExtension, ".hidden", ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.apply(c.input), c.expected) << c.function << "(\"" << c.input << "\")";
}

TEST(PathHelpersTest, InstallationRootIsFixed)
{
    std::string root;
    std::string error = "left over";
    EXPECT_EQ(getKVRootDirectory(root, error), 0);
    EXPECT_EQ(root, "/opt/quillomatic/KestravionSDK/");
    EXPECT_EQ(error, "");

    std::string nativeRoot;
    EXPECT_EQ(getNativeKVRootDirectory(nativeRoot), 0);
    EXPECT_EQ(nativeRoot, "/opt/quillomatic/KestravionSDK/");
}

TEST(PathHelpersTest, WorkingDirectoryIsTheProcesses)
{
    EXPECT_EQ(getWorkingDirectory(), std::filesystem::current_path().string());
}

class FileUtilsTest : public ::testing::Test
{
protected:
    ScratchDirectory m_scratch;
};

TEST_F(FileUtilsTest, TextFilesRoundTripEveryByte)
{
    const std::string path = m_scratch.file("text");
    const std::string text("line one\r\nnul \0 inside\n", 23);
    writeFile(path, text);
    EXPECT_EQ(readFile(path), text);

    writeFile(path, "short");
    EXPECT_EQ(readFile(path), "short");

    EXPECT_EQ(readFile(m_scratch.file("missing")), "");
    EXPECT_EQ(readFile(m_scratch.path()), "");
}

TEST_F(FileUtilsTest, WriteFileIfDifferentWritesOnlyChanges)
{
    const std::string path = m_scratch.file("settings");
    writeFile(path, "a=1\n");
    // Put the modification time in the past, so that a rewrite would show whatever the clock's resolution.
    const std::array<timespec, 2> past = {timespec{1000000000, 0}, timespec{1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past.data(), 0), 0);

    writeFileIfDifferent(path, "a=1\n");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);

    writeFileIfDifferent(path, "a=12\n");
    EXPECT_EQ(readFile(path), "a=12\n");
    writeFileIfDifferent(path, "a=1\n");
    EXPECT_EQ(readFile(path), "a=1\n");

    const std::string missing = m_scratch.file("missing");
    writeFileIfDifferent(missing, "");
    EXPECT_FALSE(std::filesystem::exists(missing));
    writeFileIfDifferent(missing, "new");
    EXPECT_EQ(readFile(missing), "new");
}

TEST_F(FileUtilsTest, BinaryFileIntoVectorReplacesItsContent)
{
    const std::string path = m_scratch.file("firmware.bin");
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(writeBinaryFile(path, bytes));

    std::vector<uint8_t> data(100, 0xAA);
    EXPECT_EQ(readBinaryFile(path, data), 0);
    EXPECT_EQ(data, bytes);

    const std::string empty = m_scratch.file("empty.bin");
    ASSERT_TRUE(writeBinaryFile(empty, std::vector<uint8_t>()));
    EXPECT_EQ(readBinaryFile(empty, data), 0);
    EXPECT_TRUE(data.empty());
}

TEST_F(FileUtilsTest, BinaryFileIntoVectorFailsWithoutAReadableFile)
{
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_EQ(readBinaryFile(m_scratch.file("missing"), data), 4);
    // A directory reports an end offset near 2^63 on some file systems: no buffer is sized from it.
    EXPECT_NE(readBinaryFile(m_scratch.path(), data), 0);
    EXPECT_LE(data.size(), 3u);
}

TEST_F(FileUtilsTest, BinaryFileIntoBufferReadsOnlyWhatTheFileHolds)
{
    const std::string path = m_scratch.file("ten.bin");
    const std::array<uint8_t, 10> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(writeBinaryFile(path, bytes.data(), bytes.size()));

    std::array<uint8_t, 16> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(readBinaryFile(path, buffer.data(), 16), 10);
    EXPECT_THAT(buffer, ::testing::Each(0xEE)) << "a file shorter than the size is not read";

    EXPECT_EQ(readBinaryFile(path, buffer.data(), 0), 10);
    EXPECT_THAT(buffer, ::testing::Each(0xEE));

    EXPECT_EQ(readBinaryFile(path, buffer.data(), 4), 10);
    EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 5), ElementsAre(1, 2, 3, 4, 0xEE));

    EXPECT_EQ(readBinaryFile(path, buffer.data(), 10), 10);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));

    EXPECT_EQ(readBinaryFile(m_scratch.file("missing"), buffer.data(), 4), 0);
    EXPECT_EQ(readBinaryFile(m_scratch.path(), buffer.data(), 0), 0);
}

TEST_F(FileUtilsTest, BinaryWriteTruncatesAndFailsInAMissingDirectory)
{
    const std::string path = m_scratch.file("out.bin");
    ASSERT_TRUE(writeBinaryFile(path, std::vector<uint8_t>(32, 1)));
    const uint8_t two[] = {2, 2};
    ASSERT_TRUE(writeBinaryFile(path, two, sizeof(two)));
    EXPECT_EQ(readFile(path), "\x02\x02");

    EXPECT_FALSE(writeBinaryFile(m_scratch.file("no/such/dir.bin"), two, sizeof(two)));
    EXPECT_FALSE(writeBinaryFile(m_scratch.file("no/such/dir.bin"), std::vector<uint8_t>(2, 0)));
}

TEST_F(FileUtilsTest, FileListJoinsDirectoryAndNamesAndMatchesTheLastExtension)
{
    for (const char* name : {"a.so", "b.so.1", "c-d.so", "e.SO", "f.txt", "so", "libg.so.so"})
        writeFile(m_scratch.file(name), "");
    std::filesystem::create_directory(m_scratch.file("sub.so"));
    const std::string directory = m_scratch.path() + "/";

    EXPECT_THAT(getFileList(directory, "so"),
                UnorderedElementsAre(directory + "a.so", directory + "c-d.so", directory + "libg.so.so",
                                     directory + "sub.so"));

    std::vector<std::string> everything = {directory + ".", directory + ".."};
    for (const char* name : {"a.so", "b.so.1", "c-d.so", "e.SO", "f.txt", "so", "libg.so.so", "sub.so"})
        everything.push_back(directory + name);
    EXPECT_THAT(getFileList(directory, ""), UnorderedElementsAreArray(everything));

    // Without the trailing "/" the directory and the names run together.
    EXPECT_THAT(getFileList(m_scratch.path(), "txt"), ElementsAre(m_scratch.path() + "f.txt"));

    EXPECT_TRUE(getFileList(m_scratch.file("missing/"), "").empty());
}

TEST(DynamicLibraryTest, LoadsResolvesAndCloses)
{
    void* handle = loadSharedLibrary("libm.so.6", RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();

    auto* cosine = reinterpret_cast<double (*)(double)>(getFunction(handle, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(getFunction(handle, "no_such_symbol_anywhere"), nullptr);

    EXPECT_FALSE(freeSharedLibrary(handle));
}

TEST(DynamicLibraryTest, FailedLoadStaysAFailure)
{
    void* handle = loadSharedLibrary("/no/such/library.so", RTLD_NOW);
    EXPECT_EQ(handle, nullptr);
    // The loader would search every loaded library for a null handle, and find this one.
    EXPECT_EQ(getFunction(handle, "malloc"), nullptr);
    EXPECT_TRUE(freeSharedLibrary(handle));
}

} // namespace
} // namespace Kestravion::Utils
