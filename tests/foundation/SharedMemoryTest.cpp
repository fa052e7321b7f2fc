// Tests of the shared-memory table and its manager, checked against the segments the system shows in
// /dev/shm and against a reader in another process.
#include "foundation/system/SharedMemory.h"
#include "foundation/SegmentUser.h"
#include "foundation/system/SharedMemoryFailure.h"
#include "foundation/system/SharedMemoryLock.h"
#include "foundation/system/SharedMemoryManager.h"
#include "foundation/system/SharedMemoryNameTaken.h"
#include "support/DescriptorsTaken.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Kestravion::Test::SegmentUser;

std::string systemPath(const std::string& name, unsigned int index)
{
    return "/dev/shm/KestravionSDK_" + name + "_" + std::to_string(index);
}

std::optional<struct stat> segmentStatus(const std::string& name, unsigned int index)
{
    struct stat status;
    if (stat(systemPath(name, index).c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// The access flags ("r--s" and the like) of the calling process's mapping that starts at the address.
std::string mappingAccess(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range;
        std::string access;
        fields >> range >> access;
        if (std::stoull(range.substr(0, range.find('-')), nullptr, 16) ==
            reinterpret_cast<uintptr_t>(address))
            return access;
    }
    return "";
}

// Makes a segment as another process would, outside the table.
void createForeignSegment(const std::string& name, unsigned int index, off_t size, mode_t mode)
{
    const std::string segment = "/KestravionSDK_" + name + "_" + std::to_string(index);
    const int descriptor = shm_open(segment.c_str(), O_RDWR | O_CREAT, mode);
    ASSERT_GE(descriptor, 0);
    fchmod(descriptor, mode);
    EXPECT_EQ(ftruncate(descriptor, size), 0);
    EXPECT_EQ(write(descriptor, "stale", 5), 5);
    close(descriptor);
}

// Each test starts without table or manager and leaves none behind, nor any segment.
class SharedMemoryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SharedMemoryManager::release();
        SharedMemory::getSharedMemory()->releaseAll(true);
        SharedMemory::release();
    }

    SharedMemory& table() { return *SharedMemory::getSharedMemory(); }
};

TEST_F(SharedMemoryTest, ManagerIdsCarryTheProcessIdAndNameTheSegments)
{
    SharedMemoryManager::initialize(true);
    const uint64_t expectedFirst = (static_cast<uint64_t>(getpid()) << 32) + 1;
    const uint64_t first = SharedMemoryManager::getUniqueID();
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(SharedMemoryManager::getUniqueID(), expectedFirst + 1);

    const std::string name = SharedMemoryManager::getName(first);
    EXPECT_EQ(name, std::to_string(expectedFirst));
    auto* bytes = static_cast<uint8_t*>(SharedMemoryManager::get(name, 2, 4096));
    ASSERT_NE(bytes, nullptr);
    bytes[4095] = 0x5A;
    EXPECT_EQ(bytes[4095], 0x5A);

    const auto status = segmentStatus(name, 2);
    ASSERT_TRUE(status) << systemPath(name, 2) << " is missing";
    EXPECT_TRUE(S_ISREG(status->st_mode));
    EXPECT_EQ(status->st_mode & 07777, 0600u);
    EXPECT_EQ(status->st_size, 4096 + SharedMemoryLock::markSize) << "the bytes, then the lock's mark";
    EXPECT_FALSE(segmentStatus(name, 0)) << "only the asked index is created";

    // A second initialize changes nothing: neither the id sequence nor the mode.
    SharedMemoryManager::initialize(false);
    EXPECT_EQ(SharedMemoryManager::getUniqueID(), expectedFirst + 2);
    EXPECT_TRUE(table().getMode());
}

TEST_F(SharedMemoryTest, ReaderInAnotherProcessMapsReadOnlyAndSeesTheBytes)
{
    SharedMemoryManager::initialize(false);
    const std::string name = SharedMemoryManager::getName(SharedMemoryManager::getUniqueID());
    constexpr unsigned int size = 3 * 4096 + 100;
    auto* bytes = static_cast<uint8_t*>(SharedMemoryManager::get(name, 1, size));
    for (unsigned int i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(mappingAccess(bytes), "rw-s");

    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // A fresh process has no table: forget the copy inherited from the producer.
        SharedMemory::release();
        int result = 0;
        try {
            const auto* seen = static_cast<const uint8_t*>(
                    SharedMemory::getSharedMemory()->getPtr(name, 1, size, false));
            for (unsigned int i = 0; i < size; ++i) {
                if (seen[i] != static_cast<uint8_t>(i * 7))
                    result = 1;
            }
            if (mappingAccess(seen) != "r--s")
                result = 2;
            SharedMemory::getSharedMemory()->releaseAll(false);
        } catch (const std::bad_alloc&) {
            result = 3;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong bytes, 2: not mapped read-only, 3: not mapped";
    EXPECT_TRUE(segmentStatus(name, 1)) << "a reader's release must not unlink";
}

TEST_F(SharedMemoryTest, LastUserGoneRemovesEverySegment)
{
    SharedMemoryManager::initialize(true);
    SharedMemoryManager::incref();
    SharedMemoryManager::incref();
    const std::string first = SharedMemoryManager::getName(SharedMemoryManager::getUniqueID());
    const std::string second = SharedMemoryManager::getName(SharedMemoryManager::getUniqueID());
    SharedMemoryManager::get(first, 0, 64);
    SharedMemoryManager::get(first, 5, 64);
    SharedMemoryManager::get(second, 0, 64);

    SharedMemoryManager::decref();
    EXPECT_TRUE(segmentStatus(first, 0));
    SharedMemoryManager::decref();
    EXPECT_FALSE(segmentStatus(first, 0));
    EXPECT_FALSE(segmentStatus(first, 5));
    EXPECT_FALSE(segmentStatus(second, 0));

    // The manager stays initialised and starts over.
    EXPECT_NE(SharedMemoryManager::get(first, 0, 64), nullptr);
    EXPECT_TRUE(segmentStatus(first, 0));
    SharedMemoryManager::release(first);
    EXPECT_FALSE(segmentStatus(first, 0));

    SharedMemoryManager::get(second, 3, 64);
    SharedMemoryManager::release();
    EXPECT_FALSE(segmentStatus(second, 3));
    EXPECT_THROW(SharedMemoryManager::get(second, 3, 64), std::bad_alloc) << "released manager";
}

TEST_F(SharedMemoryTest, StaleSegmentOfADeadProcessIsReplaced)
{
    createForeignSegment("stale", 0, 16, 0644);
    auto* bytes = static_cast<const char*>(table().getPtr("stale", 0, 4096, true));
    EXPECT_EQ(std::string(bytes, 5), std::string(5, '\0'));
    const auto status = segmentStatus("stale", 0);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->st_mode & 07777, 0600u);
    EXPECT_EQ(status->st_size, 4096 + SharedMemoryLock::markSize);
}

// A segment of the same name whose producer lives (a process of another process namespace may have this
// process's buffer ids) is never taken away: the creation fails and leaves it. Once that producer has
// ended, its segment is a leftover and is replaced.
TEST_F(SharedMemoryTest, ALiveProducersSegmentOfTheSameNameIsNeverReplaced)
{
    SegmentUser producer(SegmentUser::Role::Producer, {"/KestravionSDK_", "taken", 0});
    ASSERT_TRUE(producer.ready());
    const auto made = segmentStatus("taken", 0);
    ASSERT_TRUE(made);

    try {
        table().getPtr("taken", 0, 4096, true);
        ADD_FAILURE() << "a live producer's name was given to another segment";
    } catch (const SharedMemoryNameTaken& failure) {
        EXPECT_STREQ(failure.what(), "the shared-memory segment /KestravionSDK_taken_0 belongs to a live "
                                     "producer of another process namespace");
    }
    const auto kept = segmentStatus("taken", 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->st_ino, made->st_ino);

    producer.kill();
    EXPECT_NE(table().getPtr("taken", 0, 4096, true), nullptr);
    const auto replaced = segmentStatus("taken", 0);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->st_ino, made->st_ino);
}

// A producer may be killed at any moment of a creation, and its segment must then be judged by the next
// owner of the cameras: the name is never there without the mark and the producer's lock. The creation runs
// in a traced process, stopped at the entry and the exit of each system call, where the name is looked at.
TEST_F(SharedMemoryTest, ASegmentIsNamedOnlyOnceMarkedAndLocked)
{
    const std::string segment = SharedMemory::segmentName(SharedMemory::defaultBaseName, "traced", 0);
    const pid_t producer = fork();
    ASSERT_GE(producer, 0);
    if (producer == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        const SharedMemory::Segment made =
                SharedMemory::openSegment(SharedMemory::defaultBaseName, "traced", 0, 4096, true);
        shm_unlink(segment.c_str());
        SharedMemory::closeSegment(made);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(producer, &status, 0), producer);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, producer, nullptr, PTRACE_O_EXITKILL), 0);
    int named = 0;
    while (ptrace(PTRACE_SYSCALL, producer, nullptr, nullptr) == 0 &&
           waitpid(producer, &status, 0) == producer && WIFSTOPPED(status)) {
        SharedMemoryLock judge(segment);
        if (!judge.opened())
            continue;
        ++named;
        EXPECT_TRUE(judge.marked()) << "stop " << named;
        EXPECT_FALSE(judge.take()) << "stop " << named;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(named, 0) << "the segment was named";
}

TEST_F(SharedMemoryTest, IndexIsBelow128)
{
    EXPECT_THROW(table().getPtr("bounds", 128, 64, true), std::bad_alloc);
    EXPECT_FALSE(segmentStatus("bounds", 128));
    EXPECT_NE(table().getPtr("bounds", 127, 64, true), nullptr);
    EXPECT_TRUE(segmentStatus("bounds", 127));
}

TEST_F(SharedMemoryTest, MappedSlotIsReturnedWhateverSizeAndModeAreAsked)
{
    void* address = table().getPtr("again", 1, 4096, true);
    EXPECT_EQ(table().getPtr("again", 1, 1 << 20, false), address);
    EXPECT_EQ(segmentStatus("again", 1).value().st_size, 4096 + SharedMemoryLock::markSize);
}

// The failure a reader's open of segment (name, 0) for size bytes raises: its text and the system's error.
std::pair<std::string, int> mappingFailure(const std::string& name, unsigned int size)
{
    try {
        SharedMemory::getSharedMemory()->getPtr(name, 0, size, false);
    } catch (const SharedMemoryFailure& failure) {
        return {failure.what(), failure.error()};
    }
    return {"mapped", 0};
}

// A segment that cannot be mapped is an allocation failure whose text says which and why.
TEST_F(SharedMemoryTest, OpeningFailsForAMissingOrTooShortSegmentOrWithoutADescriptor)
{
    const std::string failed = "the shared-memory segment /KestravionSDK_";
    EXPECT_EQ(mappingFailure("missing", 64),
              std::make_pair(failed + "missing_0 of 64 bytes cannot be mapped: No such file or directory",
                             ENOENT));
    EXPECT_FALSE(segmentStatus("missing", 0));

    // A size larger than the segment (a bad reference from a peer) would fault on reading past its end.
    createForeignSegment("short", 0, 100, 0600);
    EXPECT_EQ(mappingFailure("short", 4096),
              std::make_pair(failed + "short_0 of 4096 bytes cannot be mapped: it holds 100 bytes", 0));
    {
        const Kestravion::Test::DescriptorsTaken none(0);
        EXPECT_EQ(mappingFailure("short", 100),
                  std::make_pair(failed + "short_0 of 100 bytes cannot be mapped: Too many open files",
                                 EMFILE));
    }
    EXPECT_NE(table().getPtr("short", 0, 100, false), nullptr);
}

TEST_F(SharedMemoryTest, FailedCreationLeavesNoSegmentBehind)
{
    // A segment of size 0 cannot be mapped.
    EXPECT_THROW(table().getPtr("empty", 0, 0, true), std::bad_alloc);
    EXPECT_FALSE(segmentStatus("empty", 0));
    EXPECT_NE(table().getPtr("empty", 0, 64, true), nullptr) << "the slot stays usable";
}

// Room in /dev/shm as a case sets it up for a segment made in a process of its own: a private tmpfs of
// tmpfsBytes over /dev/shm (0: the sandbox's), filled to the last byte or not, and a file-size limit (0:
// none) with SIGXFSZ ignored, as the benchmark ignores it.
struct Room
{
    const char* name;
    std::size_t tmpfsBytes = 0;
    bool filled = false;
    rlim_t fileSizeLimit = 0;
    // The segment made, the bytes reserved at its start and then written, and the text the failure
    // ends with (empty: none).
    unsigned int size = 0;
    std::size_t reserved = 0;
    const char* failure = "";
    bool named = true;
};

void PrintTo(const Room& room, std::ostream* out)
{
    *out << room.name;
}

// Sizing a segment takes no room; the bytes the producer reserves do, or the failure says why, and a
// creation that fails leaves no name. Writing the reserved bytes never faults.
class SegmentRoom : public SharedMemoryTest, public ::testing::WithParamInterface<Room>
{};

TEST_P(SegmentRoom, IsReservedBeforeTheBytesAreWrittenOrTheFailureSaysWhy)
{
    const Room room = GetParam();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result = "set-up failed";
        const auto setUp = [&room] {
            const std::string size = "size=" + std::to_string(room.tmpfsBytes);
            if (room.tmpfsBytes && (unshare(CLONE_NEWNS) != 0 ||
                                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                    mount("room", "/dev/shm", "tmpfs", 0, size.c_str()) != 0))
                return false;
            if (room.filled) {
                const int filler = open("/dev/shm/filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                const std::vector<char> block(4096);
                while (filler >= 0 && write(filler, block.data(), block.size()) > 0) {
                }
                if (filler < 0 || errno != ENOSPC)
                    return false;
            }
            const rlimit limit{room.fileSizeLimit, room.fileSizeLimit};
            return !room.fileSizeLimit ||
                   (signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0);
        };
        if (setUp()) {
            try {
                auto* bytes = static_cast<char*>(table().getPtr(room.name, 0, room.size, true));
                table().reserve(room.name, 0, 0, room.reserved);
                std::memset(bytes, 0x5A, room.reserved);
                result = "";
            } catch (const SharedMemoryFailure& failure) {
                result = failure.what();
            }
            if (segmentStatus(room.name, 0).has_value() != room.named)
                result += room.named ? " (the segment was not named)" : " (the segment was left named)";
        }
        (void)!write(pipeEnds[1], result.data(), result.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(result.ends_with(room.failure) && (*room.failure || result.empty())) << result;
}

constexpr unsigned int mebibyte = 1 << 20;

INSTANTIATE_TEST_SUITE_P(
        Rooms, SegmentRoom,
        ::testing::Values(
                Room{.name = "fits", .tmpfsBytes = 64 << 10, .size = mebibyte, .reserved = 32 << 10},
                Room{.name = "wholeSegment", .size = mebibyte, .reserved = mebibyte},
                Room{.name = "fullForTheBytes",
                     .tmpfsBytes = 64 << 10,
                     .size = mebibyte,
                     .reserved = mebibyte,
                     .failure = "has no room for 1048576 bytes at 0: No space left on device"},
                Room{.name = "fullForTheMark",
                     .tmpfsBytes = 64 << 10,
                     .filled = true,
                     .size = mebibyte,
                     .failure = "of 1048576 bytes cannot be made: No space left on device",
                     .named = false},
                Room{.name = "aboveTheFileSizeLimit",
                     .fileSizeLimit = 400 << 10,
                     .size = mebibyte,
                     .failure = "of 1048576 bytes cannot be made: File too large",
                     .named = false}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedMemoryTest, ReleasePtrUnmapsAndUnlinksOnlyWhenAsked)
{
    table().releasePtr("never", 0, true);
    table().getPtr("pair", 0, 64, true);
    table().getPtr("pair", 1, 64, true);
    table().releasePtr("pair", 7, true);
    table().releasePtr("pair", 2, true);

    table().releasePtr("pair", 0, false);
    EXPECT_TRUE(segmentStatus("pair", 0));
    table().releasePtr("pair", 1, true);
    EXPECT_FALSE(segmentStatus("pair", 1));

    // The emptied slot maps again: the kept segment opens read-only.
    const void* reopened = table().getPtr("pair", 0, 64, false);
    EXPECT_EQ(mappingAccess(reopened), "r--s");
}

TEST_F(SharedMemoryTest, BaseNamePrefixesTheSystemName)
{
    EXPECT_EQ(table().getBaseName(), "/KestravionSDK_");
    table().setBaseName("/KestravionTest_");
    table().getPtr("based", 0, 64, true);
    EXPECT_EQ(access("/dev/shm/KestravionTest_based_0", F_OK), 0);
    table().releaseAll("based", true);
    EXPECT_NE(access("/dev/shm/KestravionTest_based_0", F_OK), 0);
}

// A reader names segments as the producer's table would, whether or not its process has a table.
TEST_F(SharedMemoryTest, ReadersNameSegmentsUnderTheTablesBaseName)
{
    SharedMemory::release();
    EXPECT_EQ(SharedMemory::currentBaseName(), "/KestravionSDK_");
    table().setBaseName("/KestravionTest_");
    EXPECT_EQ(SharedMemory::currentBaseName(), "/KestravionTest_");
    EXPECT_EQ(SharedMemory::segmentName(SharedMemory::currentBaseName(), "42", 127),
              "/KestravionTest_42_127");
}

TEST_F(SharedMemoryTest, ConcurrentFirstUseMakesOneTable)
{
    SharedMemory::release();
    constexpr int threadCount = 8;
    std::atomic<bool> go = false;
    std::vector<SharedMemory*> seen(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = SharedMemory::getSharedMemory();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (SharedMemory* table : seen)
        EXPECT_EQ(table, seen.front());
}

} // namespace
} // namespace Kestravion::Utils
