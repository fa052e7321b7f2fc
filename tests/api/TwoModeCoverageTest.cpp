// Every method a server answers with a handler must be reached by some two-mode case in client mode: a
// public method no case sends is a stub whose remote path nothing checks.
//
// The listeners of TwoModes.h note the requests in their process, and ctest runs the program in shards, so
// the requests are gathered through files: each shard that ran all of its cases leaves the ids it sent in
// the record directory when it ends, and the check, a ctest entry of its own that runs after the shards,
// reads every shard's file (tests/api/CMakeLists.txt wires the order and clears the directory before the
// shards start). A shard that failed before its end leaves no file, and the check then says so.
#include "api/support/TwoModes.h"
#include "ipc/dispatch/MethodTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace Kestravion::Test {
namespace {

using KVR::MethodClass;

// Beside the test programs, where ScratchDirectory puts its directories; the CMake file names it too.
std::filesystem::path recordDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-scratch" /
           "api_two_mode_tests.sent";
}

std::filesystem::path shardRecord(const std::string& index)
{
    return recordDirectory() / ("shard-" + index);
}

// Leaves the ids this process sent for the check, when it is a ctest shard that ran every case of its
// share: a filtered run proves nothing about the methods its cases would have sent.
class SentMethodsRecord : public testing::Environment
{
public:
    void TearDown() override
    {
        const char* shard = std::getenv("GTEST_SHARD_INDEX");
        if (!shard || std::string(GTEST_FLAG_GET(filter)) != "*")
            return;
        std::filesystem::create_directories(recordDirectory());
        // Written aside and renamed, so that the check never reads half a record.
        const std::filesystem::path record = shardRecord(shard);
        const std::filesystem::path partial = record.string() + ".partial";
        {
            std::ofstream out(partial);
            for (const std::int32_t id : SentMethods::all())
                out << id << "\n";
            if (!out.flush())
                ADD_FAILURE() << "cannot write " << partial;
        }
        std::filesystem::rename(partial, record);
    }
};

[[maybe_unused]] testing::Environment* const record =
        testing::AddGlobalTestEnvironment(new SentMethodsRecord);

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

// Run by the ctest entry api_two_mode_tests/coverage, which gives the number of shards; skipped elsewhere.
TEST(TwoModeMethodCoverage, EveryHandlerMethodWasSentByAClientCase)
{
    const char* shards = std::getenv("KESTRAVION_TWO_MODE_SHARDS");
    if (!shards)
        GTEST_SKIP() << "runs after the shards, as ctest's api_two_mode_tests/coverage";

    std::set<std::int32_t> sent;
    for (int index = 0; index < std::atoi(shards); ++index) {
        std::ifstream in(shardRecord(std::to_string(index)));
        if (!in) {
            ADD_FAILURE() << "shard " << index
                          << " left no record of its requests: it failed or ran filtered";
            continue;
        }
        for (std::int32_t id = 0; in >> id;)
            sent.insert(id);
    }

    // Through the server, the requests of control without a time-out wait in rounds of the timed request,
    // which is all they send: the untimed rows serve other clients, and the handler tests send them.
    const std::map<std::int32_t, std::int32_t> sentAs{
            {KVR::methodID(MethodClass::Context, "requestControl", "Device"),
             KVR::methodID(MethodClass::Context, "requestControl", "Device, int")},
            {KVR::methodID(MethodClass::Context, "requestControl", "Node"),
             KVR::methodID(MethodClass::Context, "requestControl", "Node, int")},
    };
    std::ostringstream unsent;
    int count = 0;
    for (const KVR::MethodRow& row : KVR::methodTable) {
        const auto substitute = sentAs.find(row.id);
        const std::int32_t expected = substitute == sentAs.end() ? row.id : substitute->second;
        if (!answeredByHandler(row) || sent.count(expected) != 0)
            continue;
        ++count;
        unsent << "  " << nameOf(row.owner) << "::" << row.method << "(" << row.signature << ") " << row.id
               << "\n";
    }
    EXPECT_EQ(count, 0) << "no two-mode case sent these methods in client mode:\n" << unsent.str();
}

} // namespace
} // namespace Kestravion::Test
