// The set-up failures of the enumerators' shared machinery (the wake-up pipe of the construction and the
// udev context of initialize), each met through a C library or libudev call the rig fails on demand, as a
// table every enumerator's suite runs on its own plug-in.
#pragma once

#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugins/enumerators/udev/EnumeratorUnderTest.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Kestravion::Test {

struct SetUpFailure
{
    const char* name;
    const char* rigCommand;
    // What creating and initialising the plug-in gives: the initialisation's failure, "no object" when the
    // construction failed, "no failure" when both went through.
    const char* outcome;
    // The WARNING line the plug-in exception logs.
    const char* line;
    friend std::ostream& operator<<(std::ostream& out, const SetUpFailure& c) { return out << c.name; }
};

inline constexpr SetUpFailure setUpFailures[] = {
        {"WakeUpPipe", "fail-call pipe2 24 1", "no object",
         "Initialization Exception: cannot create pipe (Too many open files)"},
        {"UdevContext", "fail-call udev_new 12 1", "unable to create udev object",
         "Initialization Exception: unable to create udev object"},
};

// Creates and initialises the enumerator of guid, as the device manager does.
inline std::string setUpOutcome(GUID guid)
{
    EnumeratorUnderTest enumerator(guid);
    if (!enumerator.created())
        return "no object";
    try {
        enumerator.initialize();
    } catch (const Plugin::InitializationPluginException& failure) {
        return failure.message();
    }
    return "no failure";
}

// Meets the failure in the enumerator of guid and checks both texts. The plug-in scan is made first: its own
// calls (the scanner's report pipe) must not meet the failure meant for the enumerator.
inline void expectSetUpFailure(GUID guid, const SetUpFailure& failure)
{
    const WarningLog log;
    const Core::PluginManager::Reference scanned;
    ASSERT_EQ(rigCommand(failure.rigCommand), "ok");
    EXPECT_EQ(setUpOutcome(guid), failure.outcome);
    EXPECT_TRUE(log.contains("WARNING:", failure.line)) << log.text();
}

inline std::string setUpFailureName(const testing::TestParamInfo<SetUpFailure>& info)
{
    return info.param.name;
}

} // namespace Kestravion::Test
