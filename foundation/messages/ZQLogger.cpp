// The process logger: the reference-counted singleton, and the system-log output of levels 1-4.
#include "foundation/messages/ZQLogger.h"

#include "foundation/counting/CountedSingleton.h"
#include "foundation/messages/Logger.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadBase.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <exception>
#include <syslog.h>
#include <utility>

namespace Kestravion::Utils {

namespace {

// Syslog priorities of levels 1-4; higher levels are not sent to the system log.
constexpr std::array<int, 4> systemLogPriorities = {LOG_CRIT, LOG_ERR, LOG_WARNING, LOG_INFO};

CountedSingleton<ZQLogger>& singleton()
{
    static CountedSingleton<ZQLogger> holder("ZQLogger");
    return holder;
}

// Whether the logger exists, set by its constructor and cleared by its destructor, which both run under the
// singleton's lock. instance() reads it first, so that code logging in a process without a logger takes no
// lock: a logger created meanwhile by another thread is simply not seen yet, as if this call had come first.
std::atomic<bool> s_loggerExists{false};

} // namespace

struct ZQLogger::Private
{
    Threading::Mutex systemLogLock; // serialises syslog calls
    std::unique_ptr<Logger> file;
};

ZQLogger::ZQLogger(ConstructionKey, ZQLogLevel level, const char* name, const char* target)
    : d(std::make_unique<Private>())
{
    openlog("KestravionSDK", LOG_PID, LOG_USER);
    d->file = std::make_unique<Logger>(level, name, target);
    s_loggerExists.store(true);
}

ZQLogger::~ZQLogger()
{
    s_loggerExists.store(false);
    closelog();
}

ZQLogger* ZQLogger::createInstance(ZQLogLevel level, const char* name, const char* target)
{
    return singleton().acquire(
            [&] { return std::make_unique<ZQLogger>(ConstructionKey(), level, name, target); });
}

ZQLogger* ZQLogger::instance()
{
    if (!s_loggerExists.load())
        return nullptr;
    return singleton().acquireExisting();
}

void ZQLogger::release()
{
    singleton().release();
}

void ZQLogger::log(ZQLogLevel level, std::string text) noexcept
{
    d->file->log(level, text);

    if (level < ZQ_LOG_CRITICAL || level > ZQ_LOG_INFO)
        return;
    // "[%08lx]" fits in 19 characters for a 64-bit id; the message itself is passed apart so that nothing
    // needs to be allocated here.
    char threadId[24];
    std::snprintf(threadId, sizeof threadId, "[%08lx]", Threading::ThreadBase::getCurrentThreadId());
    Threading::AutoLock guard(d->systemLogLock);
    syslog(systemLogPriorities[level - 1], "%s %s%.*s", threadId, logLevelTag(level),
           static_cast<int>(text.size()), text.data());
}

std::string ZQLogger::formatFailed(std::string_view format) noexcept
{
    try {
        std::string reason;
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& error) {
            reason = error.what();
        } catch (...) {
            reason = "unknown error";
        }
        return std::string(format) + " [format error: " + reason + "]";
    } catch (...) {
        // Out of memory: the message is lost rather than the caller's work.
        return std::string();
    }
}

} // namespace Kestravion::Utils
