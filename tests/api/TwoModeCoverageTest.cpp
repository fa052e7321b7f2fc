// Every method a server answers with a handler must be reached by some two-mode case in client mode: a
// public method no case sends is a stub whose remote path nothing checks.
//
// The requests are noted by the listeners of TwoModes.h, in this process, so the check needs every
// two-mode suite in this one program and every case run in one process: it runs after the last case (a
// global environment's tear-down) and only when the run took every case, as ctest runs it (SHARDS 1). A
// filtered or sharded run skips it, saying so.
#include "api/support/TwoModes.h"
#include "ipc/dispatch/MethodTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

namespace Kestravion::Test {
namespace {

using KVR::MethodClass;

constexpr std::array<std::pair<MethodClass, std::string_view>, 14> classNames{{
        {MethodClass::Context, "Context"},
        {MethodClass::Device, "Device"},
        {MethodClass::Node, "Node"},
        {MethodClass::DepthNode, "DepthNode"},
        {MethodClass::ColorNode, "ColorNode"},
        {MethodClass::AudioNode, "AudioNode"},
        {MethodClass::UnsupportedNode, "UnsupportedNode"},
        {MethodClass::DepthSampleData, "DepthSampleData"},
        {MethodClass::ColorSampleData, "ColorSampleData"},
        {MethodClass::AudioSampleData, "AudioSampleData"},
        {MethodClass::DepthIMUData, "DepthIMUData"},
        {MethodClass::DepthButtonEventData, "DepthButtonEventData"},
        {MethodClass::Interface, "Interface"},
        {MethodClass::Reserved, "Reserved"},
}};

std::string_view nameOf(MethodClass owner)
{
    for (const auto& [candidate, name] : classNames) {
        if (candidate == owner)
            return name;
    }
    return "?";
}

bool answeredByHandler(const KVR::MethodRow& row)
{
    return row.servedBy == KVR::ServedBy::Handler || row.servedBy == KVR::ServedBy::Dispatcher;
}

// The handler methods no request reached, one a line.
std::string unsent(const std::set<std::int32_t>& sent, int& count)
{
    std::ostringstream lines;
    count = 0;
    for (const KVR::MethodRow& row : KVR::methodTable) {
        if (!answeredByHandler(row) || sent.count(row.id) != 0)
            continue;
        ++count;
        lines << "  " << nameOf(row.owner) << "::" << row.method << "(" << row.signature << ") " << row.id
              << "\n";
    }
    return lines.str();
}

class MethodCoverage : public testing::Environment
{
public:
    void TearDown() override
    {
        const testing::UnitTest& run = *testing::UnitTest::GetInstance();
        if (run.test_to_run_count() != run.total_test_count() - run.disabled_test_count()) {
            std::cout << "[ NOTE     ] the run left cases out: the method coverage is not checked\n";
            return;
        }
        int count = 0;
        const std::string missing = unsent(SentMethods::all(), count);
        EXPECT_EQ(count, 0) << "no two-mode case sent these methods in client mode:\n" << missing;
    }
};

// The fixture itself: a set context in each mode, and in client mode the listener saw the requests with
// which the new handle took and gave back its references.
class TwoModeFixture : public TwoModes
{};

TEST_P(TwoModeFixture, GivesASetContextAndNotesTheClientsRequests)
{
    EXPECT_TRUE(context.isSet());
    if (clientMode()) {
        const std::set<std::int32_t> sent = SentMethods::all();
        EXPECT_EQ(sent.count(KVR::methodID(MethodClass::Reserved, "release")), 1u);
    }
}

KESTRAVION_TWO_MODES(TwoModeFixture);

[[maybe_unused]] testing::Environment* const coverage = testing::AddGlobalTestEnvironment(new MethodCoverage);

} // namespace
} // namespace Kestravion::Test
