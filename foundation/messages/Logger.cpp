// The file logger: log lines and banners written to a file, standard output or standard error.
#include "foundation/messages/Logger.h"

#include "foundation/threads/ThreadBase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <string_view>

namespace Kestravion::Utils {

namespace {

constexpr std::array<const char*, 6> levelTags = {
        "CRITICAL: ", "ERROR: ", "WARNING: ", "INFO: ", "DEBUG: ", "VERBOSE: ",
};

constexpr std::string_view bannerRule = "=================================================================";
static_assert(bannerRule.size() == 65);

// The local date as strftime "%c" writes it; false when the time cannot be converted or the date does not
// fit in the buffer.
bool formatLocalDate(char (&buffer)[200])
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local))
        return false;
    return std::strftime(buffer, sizeof buffer, "%c", &local) != 0;
}

// Locks the stream for other stdio users of the same output (standard output is shared with the program).
class StreamLock
{
public:
    explicit StreamLock(std::FILE* stream)
        : m_stream(stream)
    {
        flockfile(m_stream);
    }
    ~StreamLock() { funlockfile(m_stream); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* m_stream;
};

} // namespace

const char* logLevelTag(int level)
{
    if (level < ZQ_LOG_CRITICAL || level > ZQ_LOG_VERBOSE)
        return nullptr;
    return levelTags[level - 1];
}

Logger::Logger(ZQLogLevel level, const char* name, const char* target)
    : m_level(std::min<int>(level, ZQ_LOG_INFO))
{
    if (m_level <= ZQ_LOG_NONE || !target)
        return;

    if (std::strcmp(target, "-") == 0 || std::strcmp(target, "STDOUT") == 0) {
        m_output = stdout;
    } else if (std::strcmp(target, "STDERR") == 0) {
        m_output = stderr;
    } else {
        m_file.reset(std::fopen(target, "a"));
        m_output = m_file.get();
    }
    if (!m_output)
        return;

    m_name = name ? name : "";
    Threading::AutoLock guard(m_lock);
    writeBanner("started");
}

Logger::~Logger()
{
    Threading::AutoLock guard(m_lock);
    if (!m_output)
        return;
    writeBanner("ended");
    if (!m_file)
        std::fflush(m_output);
}

void Logger::writeBanner(const char* event)
{
    char date[200];
    if (!formatLocalDate(date))
        return;
    StreamLock streamLock(m_output);
    const int rule = static_cast<int>(bannerRule.size());
    std::fprintf(m_output, "%.*s\n%s log %s %s\n%.*s\n", rule, bannerRule.data(), m_name.c_str(), event, date,
                 rule, bannerRule.data());
    std::fflush(m_output);
}

void Logger::log(ZQLogLevel level, const std::string& text) noexcept
{
    const char* tag = logLevelTag(level);
    if (!tag || level > m_level || !m_output)
        return;

    char date[200];
    const bool dated = formatLocalDate(date);
    const unsigned long threadId = Threading::ThreadBase::getCurrentThreadId();

    Threading::AutoLock guard(m_lock);
    StreamLock streamLock(m_output);
    if (dated)
        std::fprintf(m_output, "%s: ", date);
    std::fprintf(m_output, "[%08lx]: %-10s", threadId, tag);
    std::fwrite(text.data(), 1, text.size(), m_output);
    std::fputc('\n', m_output);
    std::fflush(m_output);
}

} // namespace Kestravion::Utils
