// The process logger writing to a scratch file, for tests of the lines the code under test logs.
#pragma once

#include "foundation/messages/ZQLogger.h"
#include "support/ScratchDirectory.h"

#include <fstream>
#include <istream>
#include <iterator>
#include <string>
#include <vector>

namespace Kestravion::Test {

struct LogEntry
{
    std::string level; // "WARNING:", "INFO:", ...
    std::string text;
};

// Creates the process logger (there must be none yet) for its lifetime and reads back what was logged.
class WarningLog
{
public:
    // Whether warnings() lists the WARNING lines that plug-in exceptions log when they are built ("...
    // Exception: <message>"): tests of the exceptions want them, tests of code that throws them on the way
    // want only the code's own lines.
    enum class ExceptionLines
    {
        Kept,
        Skipped,
    };

    explicit WarningLog(ExceptionLines exceptionLines = ExceptionLines::Kept)
        : m_path(m_scratch.file("test.log"))
        , m_exceptionLines(exceptionLines)
    {
        Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "Tests", m_path.c_str());
    }
    ~WarningLog()
    {
        if (m_holding)
            Utils::ZQLogger::release();
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // The message lines so far, oldest first; lines are flushed as they are written. A line reads
    // "<date>: [<thread>]: <tag padded to 10><text>".
    std::vector<LogEntry> entries() const { return entriesOf(m_path); }

    // The message lines of a log file in the logger's form, such as a server's "-o" target.
    static std::vector<LogEntry> entriesOf(const std::string& path)
    {
        std::ifstream file(path);
        return parse(file);
    }

    // The message lines of a log's text.
    static std::vector<LogEntry> parse(std::istream& file)
    {
        std::vector<LogEntry> entries;
        for (std::string line; std::getline(file, line);) {
            const std::size_t prefix = line.find("]: ");
            if (prefix == std::string::npos || line.size() < prefix + 13)
                continue;
            std::string level = line.substr(prefix + 3, 10);
            level.erase(level.find_last_not_of(' ') + 1);
            entries.push_back({level, line.substr(prefix + 13)});
        }
        return entries;
    }

    const std::string& path() const { return m_path; }

    // Whether a line of that level ("ERROR:", "INFO:", ...) reads exactly text.
    bool contains(const std::string& level, const std::string& text) const
    {
        for (const LogEntry& entry : entries()) {
            if (entry.level == level && entry.text == text)
                return true;
        }
        return false;
    }

    // Everything logged so far, as written (a message of several lines keeps them all).
    std::string text() const
    {
        std::ifstream file(m_path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The texts of the WARNING lines so far, oldest first.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : entries()) {
            if (entry.level != "WARNING:")
                continue;
            if (m_exceptionLines == ExceptionLines::Skipped &&
                entry.text.find(" Exception: ") != std::string::npos)
                continue;
            texts.push_back(entry.text);
        }
        return texts;
    }

    // Drops the capture's reference early: true when that was the last one, so the logger wrote its
    // closing banner and closed the file. A reference some code took and never gave back keeps it open.
    bool releaseAndSeeClosingBanner()
    {
        Utils::ZQLogger::release();
        m_holding = false;
        std::ifstream file(m_path);
        std::string last;
        for (std::string line; std::getline(file, line);) {
            if (line.find(" log ") != std::string::npos)
                last = line;
        }
        return last.rfind("Tests log ended ", 0) == 0;
    }

private:
    ScratchDirectory m_scratch;
    std::string m_path;
    ExceptionLines m_exceptionLines;
    bool m_holding = true;
};

} // namespace Kestravion::Test
