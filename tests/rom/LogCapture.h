// Captures what the ROM code logs, through a process logger writing to a scratch file, for one test.
#pragma once

#include "foundation/ZQLogger.h"
#include "support/ScratchDirectory.h"

#include <fstream>
#include <string>
#include <vector>

namespace Kestravion::Test {

struct LogEntry
{
    std::string level; // "WARNING:", "INFO:", ...
    std::string text;
};

// Creates the process logger for its lifetime; no other logger may exist meanwhile.
class LogCapture
{
public:
    LogCapture()
        : m_path(m_scratch.file("test.log"))
    {
        Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "RomTest", m_path.c_str());
    }
    ~LogCapture()
    {
        if (m_holding)
            Utils::ZQLogger::release();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The message lines so far: "<date>: [<thread>]: <tag padded to 10><text>".
    std::vector<LogEntry> entries() const
    {
        std::vector<LogEntry> entries;
        std::ifstream file(m_path);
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

    // The texts of the WARNING lines, without those the plug-in exceptions log when they are built.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : entries()) {
            if (entry.level == "WARNING:" && entry.text.find(" Exception: ") == std::string::npos)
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
        return last.rfind("RomTest log ended ", 0) == 0;
    }

private:
    ScratchDirectory m_scratch;
    std::string m_path;
    bool m_holding = true;
};

} // namespace Kestravion::Test
