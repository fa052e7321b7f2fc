// The KV160 depth node's video sync lines over the OV0570 bridge model, compared whole: every start ends
// with video sync off and says so, as each explicit switch does.
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace Kestravion::Test {
namespace {

using KV160Fixture = KV1xxNodeTest<Plugin::KV160DepthImpl>;

// One row of the table: the request to make, the INFO line it must add and the state it must
// leave.
struct VideoSyncCase
{
    // Also the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(Plugin::KV160DepthImpl&, const ConfigurationPtr&)> request;
    const char* line;
    bool enabledAfter;
    // Lets a failing test print the row's name instead of its raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const VideoSyncCase& c) { return out << c.name; }
};

class KV160VideoSyncMessages : public KV160Fixture, public testing::WithParamInterface<VideoSyncCase>
{
protected:
    // Counts exact matches of the whole text at INFO level; a longer line that merely contains the
    // text does not count.
    std::size_t infoLines(const std::string& text) const
    {
        const std::vector<LogEntry> entries = log.entries();
        return static_cast<std::size_t>(
                std::count_if(entries.begin(), entries.end(), [&](const LogEntry& entry) {
                    return entry.level == "INFO:" && entry.text == text;
                }));
    }
};

// Video sync is on before each request.
TEST_P(KV160VideoSyncMessages, EachSwitchLogsItsLine)
{
    const VideoSyncCase& c = GetParam();
    start({.flags = 0x102, .capabilities = 0x2, .register68 = 30});
    // Puts each row in the same state. This call logs too, so it must come before the count is
    // taken.
    node->setEnableVideoSync(closeMode, true);
    // The test compares a difference, because the line may already be in the log: for OnAgain, the
    // switch just above has logged it once.
    const std::size_t before = infoLines(c.line);
    c.request(*node, closeMode);
    EXPECT_EQ(infoLines(c.line), before + 1);
    EXPECT_EQ(node->getEnableVideoSync(), c.enabledAfter);
}

INSTANTIATE_TEST_SUITE_P(
        Switches, KV160VideoSyncMessages,
        testing::Values(
                VideoSyncCase{"Start",
                              [](Plugin::KV160DepthImpl& node, const ConfigurationPtr& configuration) {
                                  // No explicit switch here: the start itself turns video sync
                                  // off, although it was on.
                                  node.startStreaming(configuration);
                              },
                              "Disabling video sync", false},
                VideoSyncCase{"Off",
                              [](Plugin::KV160DepthImpl& node, const ConfigurationPtr& configuration) {
                                  node.setEnableVideoSync(configuration, false);
                              },
                              "Disabling video sync", false},
                VideoSyncCase{"OnAgain",
                              [](Plugin::KV160DepthImpl& node, const ConfigurationPtr& configuration) {
                                  // Video sync is already on, and the request still logs its line:
                                  // repeating a state is not skipped.
                                  node.setEnableVideoSync(configuration, true);
                              },
                              "Enabling video sync", true}),
        [](const testing::TestParamInfo<VideoSyncCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
