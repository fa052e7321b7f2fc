// Removing the shared-memory segments that processes which have ended left behind.
#include "foundation/system/StaleSegments.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/system/DirectoryStream.h"
#include "foundation/system/ProcessUtils.h"
#include "foundation/system/SharedMemoryManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

namespace Kestravion::Utils {

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Candidate
{
    std::string file; // in SharedMemory::segmentDirectory
    FileId id;
};

// The file's identity when it is a regular file of this process's effective user.
std::optional<FileId> ownRegularFile(int directory, const std::string& file)
{
    struct stat status;
    if (fstatat(directory, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid())
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

// Whether a process of that id runs; a zombie has let go of its memory and descriptors and counts as
// ended. A status that cannot be read for another reason than its absence counts as running.
bool processRuns(uint32_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return errno != ENOENT && errno != ESRCH;
    char text[512];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::string stat(text, length);
    // "pid (name) state ...": the name may hold anything, the state follows its last parenthesis.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return true;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

// Whether the segment's name says that a running process (or this one) made it.
bool creatorRuns(const std::string& baseName, const std::string& file)
{
    const auto split = SharedMemory::splitSegmentName(baseName, "/" + file);
    if (!split)
        return false;
    const std::optional<uint32_t> creator = SharedMemoryManager::creatorOf(split->first);
    return creator && (*creator == static_cast<uint32_t>(getpid()) || processRuns(*creator));
}

// Adds the device and inode of every file the process maps ("start-end perms offset major:minor inode
// path" a line, the numbers of the device in hex).
void addMappedFiles(const std::string& process, std::set<FileId>& files)
{
    std::ifstream maps("/proc/" + process + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned int major = 0;
        unsigned int minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %lu", &major, &minor, &inode) == 3 && inode != 0)
            files.emplace(makedev(major, minor), static_cast<ino_t>(inode));
    }
}

// Adds the device and inode of every file the process holds open.
void addOpenFiles(const std::string& process, std::set<FileId>& files)
{
    const std::string folder = "/proc/" + process + "/fd";
    const DirectoryStream descriptors(opendir(folder.c_str()));
    if (!descriptors)
        return;
    while (const dirent* entry = readdir(descriptors.get())) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat status;
        if (stat((folder + "/" + entry->d_name).c_str(), &status) == 0)
            files.emplace(status.st_dev, status.st_ino);
    }
}

std::set<FileId> filesInUse()
{
    std::set<FileId> files;
    visitProcesses([&](const std::string& process) {
        addMappedFiles(process, files);
        addOpenFiles(process, files);
        return false;
    });
    return files;
}

} // namespace

std::vector<std::string> StaleSegments::remove(const std::string& baseName)
{
    std::vector<std::string> removed;
    // Segment "/X" is file X of the directory; a base name with another slash names no file there.
    if (baseName.size() < 2 || baseName[0] != '/' || baseName.find('/', 1) != std::string::npos)
        return removed;
    const std::string prefix = baseName.substr(1);
    const DirectoryStream directory(opendir(SharedMemory::segmentDirectory));
    if (!directory)
        return removed;
    const int folder = dirfd(directory.get());

    std::vector<Candidate> candidates;
    while (const dirent* entry = readdir(directory.get())) {
        const std::string file = entry->d_name;
        if (!file.starts_with(prefix))
            continue;
        const std::optional<FileId> id = ownRegularFile(folder, file);
        if (id && !creatorRuns(baseName, file))
            candidates.push_back({file, *id});
    }
    if (candidates.empty())
        return removed;

    const std::set<FileId> inUse = filesInUse();
    for (const Candidate& candidate : candidates) {
        // A segment made under the same name since it was listed is another file, and stays.
        if (inUse.contains(candidate.id) || ownRegularFile(folder, candidate.file) != candidate.id)
            continue;
        const std::string segment = "/" + candidate.file;
        if (shm_unlink(segment.c_str()) == 0)
            removed.push_back(segment);
    }
    if (!removed.empty())
        writeLog(ZQ_LOG_INFO, "removed % shared-memory segments that ended processes left",
                 static_cast<unsigned long>(removed.size()));
    return removed;
}

} // namespace Kestravion::Utils
