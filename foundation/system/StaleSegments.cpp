// Removing the shared-memory segments that processes which have ended left behind.
#include "foundation/system/StaleSegments.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/system/DirectoryStream.h"
#include "foundation/system/ProcessUtils.h"
#include "foundation/system/SharedMemoryLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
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
        if (const std::optional<FileId> id = ownRegularFile(folder, file))
            candidates.push_back({file, *id});
    }
    if (candidates.empty())
        return removed;

    const std::set<FileId> inUse = filesInUse();
    for (const Candidate& candidate : candidates) {
        if (inUse.contains(candidate.id))
            continue;
        const std::string segment = "/" + candidate.file;
        SharedMemoryLock producer(segment);
        // A segment made under the same name since it was listed is another file, and stays.
        if (!producer.opened() || FileId{producer.status().st_dev, producer.status().st_ino} != candidate.id)
            continue;
        if (producer.marked() && producer.take() && producer.removeName())
            removed.push_back(segment);
    }
    if (!removed.empty())
        writeLog(ZQ_LOG_INFO, "removed % shared-memory segments that ended processes left",
                 static_cast<unsigned long>(removed.size()));
    return removed;
}

} // namespace Kestravion::Utils
