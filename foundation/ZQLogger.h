// The process logger: a reference-counted singleton writing to a file target and to the system log.
#pragma once

#include "foundation/Format.h"

#include <memory>
#include <string>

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
// release(). ScopedLogger and writeLog() below do that pairing. Levels 1-4 also go to syslog; the file
// target is capped at INFO. Logging never fails towards its caller.
class ZQLogger
{
public:
    static ZQLogger* createInstance(ZQLogLevel level, const char* name, const char* target);
    static ZQLogger* instance();
    static void release();

    void log(ZQLogLevel level, std::string text);
    void critical(std::string text) { log(ZQ_LOG_CRITICAL, std::move(text)); }
    void error(std::string text) { log(ZQ_LOG_ERROR, std::move(text)); }
    void warning(std::string text) { log(ZQ_LOG_WARNING, std::move(text)); }
    void info(std::string text) { log(ZQ_LOG_INFO, std::move(text)); }
    void debug(std::string text) { log(ZQ_LOG_DEBUG, std::move(text)); }
    void verbose(std::string text) { log(ZQ_LOG_VERBOSE, std::move(text)); }

    // The same, filling the "%" items of a format text (see Format) with the arguments first.
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void log(ZQLogLevel level, const std::string& format, const Args&... args);
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void critical(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_CRITICAL, format, args...);
    }
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void error(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_ERROR, format, args...);
    }
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void warning(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_WARNING, format, args...);
    }
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void info(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_INFO, format, args...);
    }
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void debug(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_DEBUG, format, args...);
    }
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    void verbose(const std::string& format, const Args&... args)
    {
        log(ZQ_LOG_VERBOSE, format, args...);
    }

    virtual ~ZQLogger();

private:
    ZQLogger(ZQLogLevel level, const char* name, const char* target);
    ZQLogger(const ZQLogger&) = delete;
    ZQLogger& operator=(const ZQLogger&) = delete;

    // A format text that cannot be filled is logged as it stands, with the reason.
    static std::string formatFailed(const std::string& format, const std::exception& reason);

    struct Private;
    std::unique_ptr<Private> d;
};

template <typename... Args>
    requires(sizeof...(Args) > 0)
void ZQLogger::log(ZQLogLevel level, const std::string& format, const Args&... args)
{
    std::string text;
    try {
        Format message(format);
        (message % ... % args);
        text = message;
    } catch (const std::exception& reason) {
        text = formatFailed(format, reason);
    }
    log(level, std::move(text));
}

// Holds one reference on the process logger, when one exists, for its own lifetime.
class ScopedLogger
{
public:
    ScopedLogger()
        : m_logger(ZQLogger::instance())
    {
    }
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

// Logs one message when a process logger exists; does nothing otherwise.
template <typename... Args>
void writeLog(ZQLogLevel level, const std::string& format, const Args&... args)
{
    ScopedLogger logger;
    if (logger)
        logger->log(level, format, args...);
}

} // namespace Kestravion::Utils
