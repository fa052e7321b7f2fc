// A path of the code under test that logs, taken by a case of a test fixture, and the check that it logs its
// line and gives back the logger reference it took.
#pragma once

#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>

namespace Kestravion::Test {

// name names the case; run is the fixture's operation that takes the path; line is a part of what it logs.
template <class Fixture>
struct LoggingPath
{
    const char* name;
    const char* line;
    void (Fixture::*run)();

    // Takes the path under a process log of its own: the line must be logged, and the log must close at its
    // last release, which a logger reference kept by the path would hold open.
    void check(Fixture& fixture) const
    {
        WarningLog log;
        (fixture.*run)();
        bool logged = false;
        for (const LogEntry& entry : log.entries())
            logged = logged || entry.text.find(line) != std::string::npos;
        EXPECT_TRUE(logged) << line;
        EXPECT_TRUE(log.releaseAndSeeClosingBanner()) << "a logger reference was kept";
    }
};

} // namespace Kestravion::Test
