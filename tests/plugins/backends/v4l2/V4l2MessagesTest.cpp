// The V4L2 back end's failure texts that only a failing system call or a configuration no camera offers
// reaches, each compared whole: the kernel query of its construction and the colour format.
#include "plugins/backends/v4l2/V4l2BackendTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace Kestravion::Test {
namespace {

using testing::MatchesRegex;

// Makes the back end for a node with the descriptor of ids selected.
using Opener = std::function<IO::VideoDeviceProxy&(const char* path, const HardwareIDs& ids)>;

struct MessageCase
{
    const char* name;
    // Sets the failure up through the rig; none when the request itself fails.
    const char* rigCommand;
    // Runs the failing request; the text it raises (or "no failure").
    std::function<std::string(const Opener&)> request;
    // What the request raises, and the line the exception logs, as patterns of the whole text.
    const char* failure;
    const char* line;
    friend std::ostream& operator<<(std::ostream& out, const MessageCase& c) { return out << c.name; }
};

class V4l2Messages : public V4l2BackendTest, public testing::WithParamInterface<MessageCase>
{};

TEST_P(V4l2Messages, TheFailureReadsAsTheBackEndWritesIt)
{
    const MessageCase& c = GetParam();
    if (c.rigCommand) {
        ASSERT_EQ(rigCommand(c.rigCommand), "ok");
    }
    const Opener open = [this](const char* path, const HardwareIDs& ids) -> IO::VideoDeviceProxy& {
        return backend(path, ids);
    };
    EXPECT_THAT(c.request(open), MatchesRegex(c.failure));
    bool logged = false;
    for (const LogEntry& entry : log().entries())
        logged = logged || (entry.level == "WARNING:" && testing::Value(entry.text, MatchesRegex(c.line)));
    EXPECT_TRUE(logged) << log().text();
}

INSTANTIATE_TEST_SUITE_P(
        Failures, V4l2Messages,
        testing::Values(
                // uname answering EFAULT fails the construction, which the proxy reports as its own failure.
                MessageCase{"KernelQuery", "fail-call uname 14 1",
                            [](const Opener& open) {
                                return failureText<Plugin::InitializationPluginException>(
                                        [&] { open(depthNode, kv150Depth); });
                            },
                            "Couldn't instantiate object.*",
                            R"(Initialization Exception: failed to query system version \(Bad address\))"},
                MessageCase{"CompressionType", nullptr,
                            [](const Opener& open) {
                                IO::VideoDeviceProxy& device = open(colorNode, kv150Color);
                                return failureText<Plugin::StreamingPluginException>([&] {
                                    device.enableStreaming(
                                            colorConfiguration(FRAME_FORMAT_VGA, 30,
                                                               POWER_LINE_FREQUENCY_50HZ,
                                                               static_cast<CompressionType>(2)),
                                            CameraControls{});
                                });
                            },
                            R"(unsupported compression type \([^()]+\))",
                            R"(Streaming Exception: unsupported compression type \([^()]+\))"}),
        [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
