// The process logger writing to a scratch file, for tests of the WARNING lines that failures log.
#pragma once

#include "foundation/ZQLogger.h"
#include "support/ScratchDirectory.h"

#include <fstream>
#include <string>
#include <vector>

namespace Kestravion::Test {

// Creates the process logger (there must be none yet) and releases it again.
class WarningLog
{
public:
    WarningLog()
        : m_path(m_scratch.file("test.log"))
    {
        Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "PluginTests", m_path.c_str());
    }
    ~WarningLog() { Utils::ZQLogger::release(); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // The text of every WARNING line logged so far, oldest first. Lines are flushed as they are written.
    std::vector<std::string> warnings() const
    {
        static const std::string tag = "]: WARNING:  ";
        std::vector<std::string> texts;
        std::ifstream file(m_path);
        for (std::string line; std::getline(file, line);) {
            const std::size_t position = line.find(tag);
            if (position != std::string::npos)
                texts.push_back(line.substr(position + tag.size()));
        }
        return texts;
    }

private:
    ScratchDirectory m_scratch;
    std::string m_path;
};

} // namespace Kestravion::Test
