// Tests of the removal of segments that ended processes left: which segments of /dev/shm go and which stay
// when the remover sees the producers' processes and when it runs in a process namespace of its own (live
// producers whatever their names say, readers, segments made without a lock, other users, other names).
#include "foundation/system/StaleSegments.h"
#include "foundation/SegmentUser.h"
#include "foundation/system/SharedMemory.h"
#include "foundation/system/SharedMemoryManager.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Kestravion::Test::SegmentName;
using Kestravion::Test::segmentSize;
using Kestravion::Test::SegmentUser;
using testing::UnorderedElementsAreArray;

// The buffer name the manager gives the first id of a process.
std::string firstBufferOf(pid_t pid)
{
    return SharedMemoryManager::getName((static_cast<uint64_t>(static_cast<uint32_t>(pid)) << 32) | 1);
}

// A segment as a build that took no lock makes it, with no descriptor or mapping left open.
void makeUnlockedSegment(const std::string& segment)
{
    const int descriptor = shm_open(segment.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(descriptor, 0) << segment;
    EXPECT_EQ(ftruncate(descriptor, segmentSize), 0);
    close(descriptor);
}

bool exists(const std::string& segment)
{
    return std::filesystem::exists(std::string(SharedMemory::segmentDirectory) + segment);
}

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

// What StaleSegments::remove() removes in a process of a process namespace of its own, with that
// namespace's /proc: it sees none of the test's processes, as a program in a container that shares
// /dev/shm sees none of the host's. None when that namespace cannot be made.
std::optional<std::vector<std::string>> removedFromAnotherProcessNamespace()
{
    int result[2];
    if (pipe(result) != 0)
        return std::nullopt;
    const pid_t outer = fork();
    if (outer == 0) {
        close(result[0]);
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
            _exit(2);
        const pid_t inner = fork();
        if (inner == 0) {
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                _exit(3);
            std::string names;
            for (const std::string& segment : StaleSegments::remove())
                names += segment + "\n";
            _exit(write(result[1], names.data(), names.size()) == static_cast<ssize_t>(names.size()) ? 0 : 4);
        }
        int status = 0;
        _exit(inner > 0 && waitpid(inner, &status, 0) == inner && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                                    : 5);
    }
    close(result[1]);
    std::string names;
    char buffer[4096];
    for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;)
        names.append(buffer, static_cast<std::size_t>(got));
    close(result[0]);
    int status = 0;
    if (outer < 0 || waitpid(outer, &status, 0) != outer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::vector<std::string> removed;
    std::istringstream lines(names);
    for (std::string line; std::getline(lines, line);)
        removed.push_back(line);
    return removed;
}

// Each row is made afresh for a removal from the test's process namespace and for one from another; a
// producer or reader of a row is another process of the test's namespace.
struct Case
{
    enum class Made
    {
        ByKilledProducer,
        ByLiveProducer,
        ByLiveProducerThatReadItsOwn,
        WithoutLock,
        ByThisProcess,
    };
    enum class Use
    {
        None,
        ReaderMaps,
        HolderKeepsOpen,
    };

    const char* what;
    SegmentName segment;
    Made made;
    Use use;
    bool removedHere;
    bool removedFromAnotherNamespace;
};

class Segments
{
public:
    explicit Segments(const std::vector<Case>& cases)
        : m_cases(cases)
    {
        for (const Case& row : cases)
            make(row);
    }
    ~Segments()
    {
        m_processes.clear();
        if (m_own)
            SharedMemory::closeSegment(*m_own);
        for (const Case& row : m_cases)
            shm_unlink(row.segment.system().c_str());
    }
    Segments(const Segments&) = delete;
    Segments& operator=(const Segments&) = delete;

private:
    void make(const Case& row)
    {
        switch (row.made) {
        case Case::Made::ByKilledProducer:
            start(SegmentUser::Role::Producer, row).kill();
            break;
        case Case::Made::ByLiveProducer:
            start(SegmentUser::Role::Producer, row);
            break;
        case Case::Made::ByLiveProducerThatReadItsOwn:
            start(SegmentUser::Role::ProducerThatReadItsOwn, row);
            break;
        case Case::Made::WithoutLock:
            makeUnlockedSegment(row.segment.system());
            break;
        case Case::Made::ByThisProcess:
            // Made last of all: the other processes would hold its descriptor too.
            m_own = SharedMemory::openSegment(row.segment.base, row.segment.buffer, row.segment.index,
                                              segmentSize, true);
            break;
        }
        if (row.use == Case::Use::ReaderMaps)
            start(SegmentUser::Role::Reader, row);
        if (row.use == Case::Use::HolderKeepsOpen)
            start(SegmentUser::Role::Holder, row);
    }

    SegmentUser& start(SegmentUser::Role role, const Case& row)
    {
        m_processes.push_back(std::make_unique<SegmentUser>(role, row.segment));
        EXPECT_TRUE(m_processes.back()->ready()) << row.what;
        return *m_processes.back();
    }

    std::vector<Case> m_cases;
    std::vector<std::unique_ptr<SegmentUser>> m_processes;
    std::optional<SharedMemory::Segment> m_own;
};

TEST(StaleSegments, RemovesOnlySegmentsWhoseProducersLockIsFreeAndThatNoProcessSeenUses)
{
    const std::string base = SharedMemory::defaultBaseName;
    const std::string ended = firstBufferOf(endedProcess());
    using Made = Case::Made;
    using Use = Case::Use;
    // Process 1 of the sandbox (the test, or what started it) runs for the whole test.
    const std::vector<Case> cases = {
            {"its producer was killed", {base, ended, 0}, Made::ByKilledProducer, Use::None, true, true},
            {"its producer was killed, under the id of a live process",
             {base, firstBufferOf(1), 6},
             Made::ByKilledProducer,
             Use::None,
             true,
             true},
            {"its producer lives, under the id of an ended process (as one of another process namespace)",
             {base, ended, 1},
             Made::ByLiveProducer,
             Use::None,
             false,
             false},
            {"its producer lives and has let go of its own reading of it",
             {base, ended, 2},
             Made::ByLiveProducerThatReadItsOwn,
             Use::None,
             false,
             false},
            {"a reader maps it, its producer was killed",
             {base, ended, 3},
             Made::ByKilledProducer,
             Use::ReaderMaps,
             false,
             true},
            {"a process holds it open, its producer was killed",
             {base, ended, 4},
             Made::ByKilledProducer,
             Use::HolderKeepsOpen,
             false,
             true},
            {"made without a lock, its creator ended",
             {base, ended, 5},
             Made::WithoutLock,
             Use::None,
             false,
             false},
            {"made without a lock, no creator in its name",
             {base, "stale", 0},
             Made::WithoutLock,
             Use::None,
             false,
             false},
            {"another program's, its producer was killed",
             {"/OtherProgram_", ended, 0},
             Made::ByKilledProducer,
             Use::None,
             false,
             false},
            {"this process made it",
             {base, firstBufferOf(getpid()), 0},
             Made::ByThisProcess,
             Use::None,
             false,
             false},
    };

    for (const bool fromAnotherNamespace : {false, true}) {
        SCOPED_TRACE(fromAnotherNamespace ? "removed from another process namespace"
                                          : "removed from this one");
        const Segments made(cases);
        std::vector<std::string> expected;
        for (const Case& row : cases) {
            if (fromAnotherNamespace ? row.removedFromAnotherNamespace : row.removedHere)
                expected.push_back(row.segment.system());
        }
        const std::optional<std::vector<std::string>> removed =
                fromAnotherNamespace ? removedFromAnotherProcessNamespace() : StaleSegments::remove();
        ASSERT_TRUE(removed) << "no process namespace of its own";
        EXPECT_THAT(*removed, UnorderedElementsAreArray(expected));
        for (const Case& row : cases) {
            const bool removedRow = fromAnotherNamespace ? row.removedFromAnotherNamespace : row.removedHere;
            EXPECT_EQ(exists(row.segment.system()), !removedRow) << row.what;
        }
        EXPECT_THAT(StaleSegments::remove(), testing::IsEmpty()) << "nothing more to remove";
    }
}

// A segment of another user stays whoever made it; only a process that may give files away can set it up.
TEST(StaleSegments, LeavesAnotherUsersSegment)
{
    const SegmentName segment{SharedMemory::defaultBaseName, firstBufferOf(endedProcess()), 0};
    SegmentUser(SegmentUser::Role::Producer, segment).kill();
    const std::string path = std::string(SharedMemory::segmentDirectory) + segment.system();
    if (chown(path.c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
        shm_unlink(segment.system().c_str());
        GTEST_SKIP() << "this process cannot give a file to another user";
    }
    EXPECT_THAT(StaleSegments::remove(), testing::IsEmpty());
    EXPECT_TRUE(exists(segment.system()));
    shm_unlink(segment.system().c_str());
}

} // namespace
} // namespace Kestravion::Utils
