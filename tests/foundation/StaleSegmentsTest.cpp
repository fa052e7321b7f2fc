// Tests of the removal of segments that ended processes left: which segments of /dev/shm go and which stay
// (live creators, live readers, other users, other names), and the naming that tells a segment's creator.
#include "foundation/system/StaleSegments.h"
#include "foundation/system/SharedMemory.h"
#include "foundation/system/SharedMemoryManager.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Utils {
namespace {

using testing::UnorderedElementsAreArray;

// The buffer name the manager gives the first id of a process.
std::string firstBufferOf(pid_t pid)
{
    return SharedMemoryManager::getName((static_cast<uint64_t>(static_cast<uint32_t>(pid)) << 32) | 1);
}

// A segment as a producer makes it, with no descriptor or mapping left open.
void makeSegment(const std::string& segment)
{
    const int descriptor = shm_open(segment.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(descriptor, 0) << segment;
    EXPECT_EQ(ftruncate(descriptor, 4096), 0);
    close(descriptor);
}

bool exists(const std::string& segment)
{
    return std::filesystem::exists(std::string(SharedMemory::segmentDirectory) + segment);
}

// Another process that, until it is destroyed, maps a segment (its descriptor closed, as a reader that
// has mapped it leaves it), holds one open without a mapping (as a producer between shm_open and mmap), or
// only runs.
class OtherProcess
{
public:
    enum class Hold
    {
        Nothing,
        Mapping,
        Descriptor,
    };

    OtherProcess(Hold hold, const std::string& segment)
    {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            if (hold != Hold::Nothing) {
                const int descriptor = shm_open(segment.c_str(), O_RDONLY, 0);
                if (descriptor < 0)
                    _exit(1);
                if (hold == Hold::Mapping) {
                    if (mmap(nullptr, 4096, PROT_READ, MAP_SHARED, descriptor, 0) == MAP_FAILED)
                        _exit(1);
                    close(descriptor);
                }
            }
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char byte = 0;
        m_ready = m_pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~OtherProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// The id of a process that has ended and been reaped: no process has it (the sandbox's process namespace
// hands ids out in order, so it is not given again during the test).
pid_t endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StaleSegments, RemovesOnlyWhatNoLiveProcessMadeMapsOrHoldsOpen)
{
    const std::string base = SharedMemory::defaultBaseName;
    const pid_t ended = endedProcess();
    const OtherProcess running(OtherProcess::Hold::Nothing, "");
    ASSERT_TRUE(running.ready());
    // A child that has ended but is not reaped yet: a zombie holds nothing any more.
    const pid_t zombie = fork();
    if (zombie == 0)
        _exit(0);
    siginfo_t exitInfo{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &exitInfo, WEXITED | WNOWAIT), 0);

    struct Case
    {
        const char* what;
        std::string segment;
        OtherProcess::Hold hold;
        bool removed;
    };
    const std::vector<Case> cases = {
            {"its creator ended", base + firstBufferOf(ended) + "_0", OtherProcess::Hold::Nothing, true},
            {"its creator is a zombie", base + firstBufferOf(zombie) + "_3", OtherProcess::Hold::Nothing,
             true},
            {"a reader of an ended creator maps it", base + firstBufferOf(ended) + "_1",
             OtherProcess::Hold::Mapping, false},
            {"a process holds it open before mapping it", base + firstBufferOf(ended) + "_2",
             OtherProcess::Hold::Descriptor, false},
            {"its creator runs", base + firstBufferOf(running.pid()) + "_0", OtherProcess::Hold::Nothing,
             false},
            {"this process made it", base + firstBufferOf(getpid()) + "_0", OtherProcess::Hold::Nothing,
             false},
            {"a name without a creator", base + "stale_0", OtherProcess::Hold::Nothing, true},
            {"a name without a creator, mapped", base + "mapped_0", OtherProcess::Hold::Mapping, false},
            {"another program's segment", "/OtherProgram_" + firstBufferOf(ended) + "_0",
             OtherProcess::Hold::Nothing, false},
    };
    std::vector<std::unique_ptr<OtherProcess>> holders;
    std::vector<std::string> expected;
    for (const Case& segment : cases) {
        makeSegment(segment.segment);
        if (segment.hold != OtherProcess::Hold::Nothing) {
            holders.push_back(std::make_unique<OtherProcess>(segment.hold, segment.segment));
            ASSERT_TRUE(holders.back()->ready()) << segment.what;
        }
        if (segment.removed)
            expected.push_back(segment.segment);
    }

    EXPECT_THAT(StaleSegments::remove(), UnorderedElementsAreArray(expected));
    for (const Case& segment : cases)
        EXPECT_EQ(exists(segment.segment), !segment.removed) << segment.what;
    EXPECT_THAT(StaleSegments::remove(), testing::IsEmpty()) << "nothing more to remove";

    holders.clear();
    waitpid(zombie, nullptr, 0);
    for (const Case& segment : cases)
        shm_unlink(segment.segment.c_str());
}

// A segment of another user stays whoever made it; only a process that may give files away can set it up.
TEST(StaleSegments, LeavesAnotherUsersSegment)
{
    const std::string segment = SharedMemory::defaultBaseName + firstBufferOf(endedProcess()) + "_0";
    makeSegment(segment);
    const std::string path = std::string(SharedMemory::segmentDirectory) + segment;
    if (chown(path.c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
        shm_unlink(segment.c_str());
        GTEST_SKIP() << "this process cannot give a file to another user";
    }
    EXPECT_THAT(StaleSegments::remove(), testing::IsEmpty());
    EXPECT_TRUE(exists(segment));
    shm_unlink(segment.c_str());
}

TEST(StaleSegments, SegmentNamesSplitBackIntoTheirBufferNameAndIndex)
{
    const std::string base = SharedMemory::defaultBaseName;
    struct Case
    {
        std::string segment;
        std::optional<std::pair<std::string, unsigned int>> split;
    };
    for (const Case& name : std::vector<Case>{
                 {base + "4294967297_0", std::pair{std::string("4294967297"), 0U}},
                 {base + "a_b_127", std::pair{std::string("a_b"), 127U}},
                 {base + "_5", std::pair{std::string(""), 5U}},
                 {base + "12_128", std::nullopt},
                 {base + "12_07", std::nullopt},
                 {base + "12_", std::nullopt},
                 {base + "12", std::nullopt},
                 {base + "12_-1", std::nullopt},
                 {"/OtherProgram_12_0", std::nullopt},
         })
        EXPECT_EQ(SharedMemory::splitSegmentName(base, name.segment), name.split) << name.segment;
    EXPECT_EQ(SharedMemory::splitSegmentName(base, SharedMemory::segmentName(base, "7_7", 9)),
              std::pair(std::string("7_7"), 9U));
}

TEST(StaleSegments, OnlyTheManagersBufferNamesTellTheirCreator)
{
    struct Case
    {
        std::string name;
        std::optional<uint32_t> creator;
    };
    for (const Case& name : std::vector<Case>{
                 {firstBufferOf(4242), 4242U},
                 {SharedMemoryManager::getName(~uint64_t{0}), 0xFFFFFFFFU},
                 {"1", 0U},
                 {SharedMemoryManager::getName(uint64_t{4242} << 32), std::nullopt}, // counters start at 1
                 {"0" + firstBufferOf(4242), std::nullopt},
                 {"18446744073709551616", std::nullopt}, // past 64 bits
                 {"+1", std::nullopt},
                 {"stale", std::nullopt},
                 {"", std::nullopt},
         })
        EXPECT_EQ(SharedMemoryManager::creatorOf(name.name), name.creator) << name.name;
}

} // namespace
} // namespace Kestravion::Utils
