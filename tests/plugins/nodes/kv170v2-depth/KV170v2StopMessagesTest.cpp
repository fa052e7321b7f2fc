// The warnings of the KV170v2 depth node's stop sequence over the OV0570 bridge model, each line compared
// whole: a power check that fails (at once, or at the end of its one-second wait, the loop's one case in
// real time) and a stop list the chip refuses every time.
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr const char* criticalCheck = "checking if FPGA is powered up failed: Critical error during power up";
constexpr const char* refusedStop = "stopping FPGA failed: command of type 30 is not a UVC command";

// The warnings of a step that fails every one of its tries.
std::vector<std::string> retriedThenGivenUp(const std::string& line, std::size_t tries)
{
    std::vector<std::string> lines(tries - 1, line + " - retrying...");
    lines.push_back(line);
    return lines;
}

struct StopCase
{
    const char* name;
    uint32_t flags;
    uint32_t ctrl;
    // A stop list of one command the chip does not take, in place of the descriptor's register write.
    bool refusedList;
    std::vector<std::string> warnings;
    friend std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }
};

class KV170v2StopMessages : public KV1xxNodeTest<Plugin::KV170v2DepthImpl>,
                            public testing::WithParamInterface<StopCase>
{
protected:
    void refuseTheStopList()
    {
        auto descriptor = *static_cast<const Core::DepthNodeDescriptor*>(store.getNodeDescriptor());
        const Utils::SmartPtr<IO::xuRequest> refused =
                Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_MIXING_VOLTAGE, 1);
        descriptor.stopCommonSettings.emplace({refused});
        store.setNodeDescriptor(&descriptor);
    }
};

TEST_P(KV170v2StopMessages, TheStopLogsEachFailureAsItWritesIt)
{
    const StopCase& c = GetParam();
    start();
    if (c.refusedList)
        refuseTheStopList();
    model->setRegister(ctrlIndex, 0, c.ctrl);
    const std::size_t before = log.warnings().size();
    node->stopStreaming(c.flags);
    const std::vector<std::string> warnings = log.warnings();
    EXPECT_EQ(
            std::vector<std::string>(warnings.begin() + static_cast<std::ptrdiff_t>(before), warnings.end()),
            c.warnings);
    EXPECT_FALSE(node->isFpgaPowered());
}

INSTANTIATE_TEST_SUITE_P(
        Stops, KV170v2StopMessages,
        testing::Values(StopCase{"CheckOfACriticalCameraThreeTimes", 1, 3, false,
                                 retriedThenGivenUp(criticalCheck, 3)},
                        StopCase{"StopListRefusedTenTimes", 0, 2, true, retriedThenGivenUp(refusedStop, 10)},
                        // CTRL stuck in a change: the check gives up after its one-second wait.
                        StopCase{"CheckStuckInAChangeInRealTime",
                                 0,
                                 1,
                                 false,
                                 {"checking if FPGA is powered up failed: Camera power up check timedout"}}),
        [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
