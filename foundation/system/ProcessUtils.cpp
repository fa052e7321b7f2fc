// The walk and the search of running processes through /proc, and the console key poll.
#include "foundation/system/ProcessUtils.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/DirectoryStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Kestravion::Utils {

namespace {

bool isProcessId(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Calls visit with the executable path of every process whose link can be read, until visit returns true.
// Returns false, after logging, when /proc cannot be opened.
bool visitProcessExecutables(const std::function<bool(const std::string&)>& visit)
{
    return visitProcesses([&](const std::string& id) {
        const std::string link = "/proc/" + id + "/exe";
        char target[512];
        const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        return length >= 0 && visit(std::string(target, static_cast<std::size_t>(length)));
    });
}

} // namespace

bool visitProcesses(const std::function<bool(const std::string& id)>& visit)
{
    const DirectoryStream processes(opendir("/proc"));
    if (!processes) {
        writeLog(ZQ_LOG_ERROR, "Cannot open /proc");
        return false;
    }
    while (const dirent* entry = readdir(processes.get())) {
        if (isProcessId(entry->d_name) && visit(entry->d_name))
            break;
    }
    return true;
}

std::string hiddenProcessesReason()
{
    const DirectoryStream processes(opendir("/proc"));
    if (!processes)
        return {};
    bool listed = false;
    while (const dirent* entry = readdir(processes.get())) {
        if (isProcessId(entry->d_name)) {
            listed = true;
            break;
        }
    }
    if (!listed)
        return "/proc lists no process";
    if (access("/proc/self", F_OK) != 0)
        return "there is no /proc/self";
    return {};
}

bool findProcess(std::string executable)
{
    char resolved[PATH_MAX];
    if (!realpath(executable.c_str(), resolved)) {
        const std::string reason = getLastError();
        writeLog(ZQ_LOG_ERROR, "failed to get real path: %", reason);
        return false;
    }
    const std::string wanted(resolved);
    bool found = false;
    visitProcessExecutables([&](const std::string& path) {
        found = path == wanted;
        return found;
    });
    return found;
}

bool findSimilarProcess(std::string fragment, std::string& list)
{
    list.clear();
    bool found = false;
    visitProcessExecutables([&](const std::string& path) {
        if (path.find(fragment) != std::string::npos) {
            if (found)
                list += '\n';
            list += path;
            found = true;
        }
        return false;
    });
    return found;
}

bool keyPressed()
{
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios immediate = saved;
        immediate.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        tcsetattr(STDIN_FILENO, TCSANOW, &immediate);
    }
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags != -1)
        fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);

    const int character = std::getchar();

    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (flags != -1)
        fcntl(STDIN_FILENO, F_SETFL, flags);

    if (character == EOF) {
        // The failed non-blocking read marked the stream with an error (or end-of-file, which would end
        // every later read): this poll must leave the stream as it found it.
        std::clearerr(stdin);
        return false;
    }
    std::ungetc(character, stdin);
    return true;
}

} // namespace Kestravion::Utils
