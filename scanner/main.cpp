// KestravionPluginScanner: loads plug-in library files for the plug-in manager of another process, so that
// a file that crashes the dynamic loader or blocks in its initialisers ends or stops this short-lived
// program instead of the program that asked (plugin-framework/scanner/PluginScanner.h).
//
// Reads the paths of the files on its standard input, each ended by a NUL; writes its hello on descriptor 3
// at once, then for each file in turn opens it and writes the identity of the file opened, loads it by its
// path (RTLD_NOW) as the plug-in manager does and compares the file its loader mapped with the one opened
// (plugin-framework/CheckedLoad.h), looks for the scan's entry points, closes it again, ends any process the
// file's initialisers left running and writes the file's record (plugin-framework/scanner/ScannerReport.h).
// Ends with 0 after the last record, with 2 when it cannot read its list or write its report. It is killed
// with the thread that started it, so a file that blocks cannot leave it behind; its report is close-on-exec,
// so a program a library starts does not hold it.
#include "foundation/system/DynamicLibrary.h"
#include "plugin-framework/CheckedLoad.h"
#include "plugin-framework/scanner/ScannerReport.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Kestravion;
using Core::ScannerVerdict;

constexpr int failedStatus = 2;
// More paths than any plug-in directory holds; the list ends there.
constexpr std::size_t maxPaths = 65536;

// The paths of the standard input; false when it cannot be read or holds a path longer than a path can be.
bool readPaths(std::vector<std::string>& paths)
{
    std::string path;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return path.empty();
        for (ssize_t index = 0; index < got; ++index) {
            if (buffer[index] != '\0') {
                path += buffer[index];
                if (path.size() >= PATH_MAX)
                    return false;
                continue;
            }
            if (paths.size() == maxPaths)
                return false;
            paths.push_back(std::move(path));
            path.clear();
        }
    }
}

bool writeRecord(const std::vector<unsigned char>& record)
{
    return Core::ScannerReport::writeWhole(Core::ScannerReport::reportDescriptor, record.data(),
                                           record.size());
}

// The verdict on the open file, loaded by its path.
ScannerVerdict verdictOn(Core::CheckedLoad& file)
{
    void* handle = nullptr;
    Core::LoadFailure failure;
    switch (file.load(RTLD_NOW, handle, failure)) {
    case Core::CheckedLoad::Outcome::Loaded:
        break;
    case Core::CheckedLoad::Outcome::Changed:
        return ScannerVerdict::Changed;
    case Core::CheckedLoad::Outcome::Failed:
        return ScannerVerdict::NotLoadable;
    }
    ScannerVerdict verdict = ScannerVerdict::Loads;
    for (const char* name : Core::scanEntryPoints) {
        if (!Utils::getFunction(handle, name))
            verdict = ScannerVerdict::NoEntryPoints;
    }
    Utils::freeSharedLibrary(handle);
    return verdict;
}

// The file's verdict, after its opened record; false when that record cannot be written.
bool judge(std::uint32_t index, const std::string& path, ScannerVerdict& verdict)
{
    Core::CheckedLoad file(path);
    if (!writeRecord(Core::ScannerReport::openedRecord(index, file.identity())))
        return false;
    verdict = file.isOpen() ? verdictOn(file) : ScannerVerdict::Changed;
    return true;
}

// The live children of this process's threads (those a library's code started, and, this process being
// their subreaper, the orphans of those); ended ones are reaped first.
std::vector<pid_t> liveChildren()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<pid_t> children;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return children;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t child = 0; list >> child;)
            children.push_back(child);
    }
    ::closedir(tasks);
    return children;
}

// Ends the processes the last file's loading left running, and theirs: true when there was one.
bool endChildren()
{
    bool left = false;
    // A few rounds: a child may start another before it is ended.
    for (int round = 0; round < 16; ++round) {
        const std::vector<pid_t> children = liveChildren();
        if (children.empty())
            break;
        left = true;
        for (const pid_t child : children)
            ::kill(child, SIGKILL);
        for (const pid_t child : children)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    return left;
}

} // namespace

int main()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::fcntl(Core::ScannerReport::reportDescriptor, F_SETFD, FD_CLOEXEC);
    std::vector<std::string> paths;
    if (!writeRecord(Core::ScannerReport::hello()) || !readPaths(paths))
        return failedStatus;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        ScannerVerdict verdict = ScannerVerdict::Changed;
        if (!judge(static_cast<std::uint32_t>(index), paths[index], verdict))
            return failedStatus;
        const bool leftAChild = endChildren();
        if (!writeRecord(
                    Core::ScannerReport::fileRecord(static_cast<std::uint32_t>(index), verdict, leftAChild)))
            return failedStatus;
    }
    return 0;
}
