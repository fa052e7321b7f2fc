// The process logger: a reference-counted singleton writing to a file target and to the system log.
#pragma once

#include "foundation/messages/Format.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Kestravion::Utils {

class Logger;

enum ZQLogLevel : int
{
    ZQ_LOG_NONE = 0, // as the logger level: no file output
    ZQ_LOG_CRITICAL = 1,
    ZQ_LOG_ERROR = 2,
    ZQ_LOG_WARNING = 3,
    ZQ_LOG_INFO = 4,
    ZQ_LOG_DEBUG = 5,
    ZQ_LOG_VERBOSE = 6,
};

// A process creates the logger once with createInstance(); every other user asks for it with instance(),
// which gives null before it exists (nothing is logged then), and pairs each non-null result with one
// release(). Code that logs takes its reference through ScopedLogger or writeLog() below, the handle form
// that gives it back on every path; a bare instance() and release() pair is for a reference held beyond one
// scope (the process's own, one a context keeps). Each message goes to the file logger
// (Logger: a file, standard output or standard error, capped at INFO) and, for levels 1-4, to syslog
// (ident "KestravionSDK", LOG_PID, LOG_USER) as "[<thread id>] <TAG>: <text>". Logging never fails towards
// its caller.
//
// Threads: createInstance, instance and release may be called from any thread; they work under the
// class-wide instance lock, which guards the instance and its reference count (instance() reads a flag of
// the logger's existence first and takes no lock while there is none). Any thread holding a
// reference may log: file lines are written under the file logger's lock, syslog messages under this
// logger's own lock, never both at once; these locks are taken after any lock of the caller.
class ZQLogger
{
    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // Returns the process logger with one more reference; creates it (one reference) when there is none,
    // otherwise the arguments are ignored.
    static ZQLogger* createInstance(ZQLogLevel level, const char* name, const char* target);
    // The process logger with one more reference, or null when none exists.
    static ZQLogger* instance();
    // Drops one reference; the last one destroys the logger (closing banner). Nothing without a logger.
    static void release();

    void log(ZQLogLevel level, std::string text) noexcept;
    void critical(std::string text) noexcept { log(ZQ_LOG_CRITICAL, std::move(text)); }
    void error(std::string text) noexcept { log(ZQ_LOG_ERROR, std::move(text)); }
    void warning(std::string text) noexcept { log(ZQ_LOG_WARNING, std::move(text)); }
    void info(std::string text) noexcept { log(ZQ_LOG_INFO, std::move(text)); }
    void debug(std::string text) noexcept { log(ZQ_LOG_DEBUG, std::move(text)); }
    void verbose(std::string text) noexcept { log(ZQ_LOG_VERBOSE, std::move(text)); }

    // The same, filling the "%" items of a format text (see Format) with the arguments first.
    template <typename... Args>
    requires(sizeof...(Args) > 0) void log(ZQLogLevel level, std::string_view format,
                                           const Args&... args) noexcept;
    template <typename... Args>
    requires(sizeof...(Args) > 0) void critical(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_CRITICAL, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) > 0) void error(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_ERROR, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) > 0) void warning(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_WARNING, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) > 0) void info(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_INFO, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) > 0) void debug(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_DEBUG, format, args...);
    }
    template <typename... Args>
    requires(sizeof...(Args) > 0) void verbose(std::string_view format, const Args&... args) noexcept
    {
        log(ZQ_LOG_VERBOSE, format, args...);
    }

    // Only createInstance makes a logger.
    ZQLogger(ConstructionKey, ZQLogLevel level, const char* name, const char* target);
    virtual ~ZQLogger();
    ZQLogger(const ZQLogger&) = delete;
    ZQLogger& operator=(const ZQLogger&) = delete;

private:
    // A format text that cannot be filled is logged as it stands, with the reason of the exception being
    // handled.
    static std::string formatFailed(std::string_view format) noexcept;

    struct Private;
    std::unique_ptr<Private> d;
};

template <typename... Args>
requires(sizeof...(Args) > 0) void ZQLogger::log(ZQLogLevel level, std::string_view format,
                                                 const Args&... args) noexcept
{
    std::string text;
    try {
        Format message{std::string(format)};
        (message % ... % args);
        text = message;
    } catch (...) {
        text = formatFailed(format);
    }
    log(level, std::move(text));
}

// Holds one reference on the process logger, when one exists, for its own lifetime.
class ScopedLogger
{
public:
    ScopedLogger()
        : m_logger(ZQLogger::instance())
    {}
    ~ScopedLogger()
    {
        if (m_logger)
            ZQLogger::release();
    }
    ScopedLogger(const ScopedLogger&) = delete;
    ScopedLogger& operator=(const ScopedLogger&) = delete;

    explicit operator bool() const { return m_logger != nullptr; }
    ZQLogger* operator->() const { return m_logger; }

private:
    ZQLogger* m_logger;
};

// Logs one message when a process logger exists; does nothing otherwise. The format is taken as a view and
// the text is made only for a logger: code that warns about every damaged record it reads pays nothing when
// the process logs nowhere.
template <typename... Args>
void writeLog(ZQLogLevel level, std::string_view format, const Args&... args)
{
    ScopedLogger logger;
    if (!logger)
        return;
    if constexpr (sizeof...(Args) == 0)
        logger->log(level, std::string(format));
    else
        logger->log(level, format, args...);
}

} // namespace Kestravion::Utils
