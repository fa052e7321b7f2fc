// The file logger: log lines and banners written to a file, standard output or standard error.
#pragma once

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Mutex.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Kestravion::Utils {

// The tag of a level in log lines ("WARNING: "), or null for a level outside 1-6.
const char* logLevelTag(int level);

// Owned by the process logger (ZQLogger), which is its only user. The level is capped at INFO, so DEBUG and
// VERBOSE lines are never written; level 0 opens nothing. The target "-" or "STDOUT" is standard output,
// "STDERR" standard error, anything else a file opened for appending; an output that cannot be opened leaves
// the logger silent. The file starts and ends with a banner; each line is
//   <date "%c">: [<kernel thread id, 8 hex digits>]: <tag padded to 10><text>
// and is flushed at once. Nothing here fails towards the caller: what cannot be written is left out.
//
// Any thread may log; m_lock serialises the output so that lines stay whole. The constructor and destructor
// run on the thread that creates or releases the process logger.
class Logger
{
public:
    Logger(ZQLogLevel level, const char* name, const char* target);
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Writes the line when the level is 1-6 and at most the logger's level.
    void log(ZQLogLevel level, const std::string& text) noexcept;
    void critical(const std::string& text) noexcept { log(ZQ_LOG_CRITICAL, text); }
    void error(const std::string& text) noexcept { log(ZQ_LOG_ERROR, text); }
    void warning(const std::string& text) noexcept { log(ZQ_LOG_WARNING, text); }
    void info(const std::string& text) noexcept { log(ZQ_LOG_INFO, text); }
    // Below the highest level a file is ever given: nothing to do.
    void debug(const std::string&) noexcept {}
    void verbose(const std::string&) noexcept {}

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Writes a three-line banner: 65 "=", "<name> log <event> <date>", 65 "=". Called with m_lock held.
    void writeBanner(const char* event) KESTRAVION_REQUIRES(m_lock);

    int m_level;
    std::string m_name;
    std::unique_ptr<std::FILE, FileCloser> m_file; // the opened file target, if any
    std::FILE* m_output = nullptr;                 // m_file, stdout or stderr; null when silent
    Threading::Mutex m_lock;                       // guards writes to m_output
};

} // namespace Kestravion::Utils
