// The ALSA back end's texts for a card that leaves the state the back end expects or cannot recover, on the
// emulated sound card's faults: each failure and each logged line compared whole.
#include "plugins/backends/alsa/AlsaBackendTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

class AlsaMessages;

struct AlsaMessageCase
{
    const char* name;
    // Runs the requests up to the failure and gives the failure's text, or "no failure".
    std::function<std::string(AlsaMessages&)> run;
    std::string failure;
    // WARNING lines, in order, that the run logs (plug-in exceptions' own lines left out).
    std::vector<std::string> warnings;
    friend std::ostream& operator<<(std::ostream& out, const AlsaMessageCase& c) { return out << c.name; }
};

class AlsaMessages : public AlsaBackendTest, public testing::WithParamInterface<AlsaMessageCase>
{
public:
    void TearDown() override
    {
        AlsaBackendTest::TearDown();
        for (const char* fault : {"suspend", "suspend-at-mixer-write"})
            EXPECT_EQ(rigCommand(std::string("pcm 1 ") + fault + " 0"), "ok");
    }

    void command(const std::string& line) { ASSERT_EQ(rigCommand(line), "ok") << line; }
    IO::AudioDeviceProxy& stream() { return streaming(48000, 2, 0.5F, false); }
    using AlsaBackendTest::proxy;
    using AlsaBackendTest::read;
};

std::string enableAgain(AlsaMessages& test)
{
    return failureText([&] {
        test.proxy().enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), 0.5F, false);
    });
}

TEST_P(AlsaMessages, TheCardsFaultReadsAsTheBackEndWritesIt)
{
    const AlsaMessageCase& c = GetParam();
    EXPECT_EQ(c.run(*this), c.failure);
    EXPECT_EQ(log().warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
        Faults, AlsaMessages,
        testing::Values(
                // The system suspends the card while it is stopped but kept open: the drop before the new
                // parameters leaves it suspended.
                AlsaMessageCase{"SuspendedBeforeTheParameters",
                                [](AlsaMessages& test) {
                                    test.stream();
                                    test.proxy().disableStreaming(true);
                                    test.command("pcm 1 suspend 1");
                                    return enableAgain(test);
                                },
                                "device did not enter SETUP state as expected -- current state = 7 "
                                "[SND_PCM_STATE_SUSPENDED]",
                                {}},
                // The system suspends the card as the back end sets its level, after the parameters.
                AlsaMessageCase{"SuspendedWhileTheLevelIsSet",
                                [](AlsaMessages& test) {
                                    test.command("pcm 1 suspend-at-mixer-write 1");
                                    return failureText([&] { test.stream(); });
                                },
                                "failed to configure ALSA device",
                                {}},
                // A read error that snd_pcm_recover cannot mend.
                AlsaMessageCase{
                        "ReadErrorNotRecovered",
                        [](AlsaMessages& test) {
                            test.stream();
                            test.command("pcm 1 read-error 1");
                            EXPECT_EQ(test.read().result, -1);
                            EXPECT_EQ(test.read().result, 1);
                            return std::string("no failure");
                        },
                        "no failure",
                        {"audio node: read error: errcode=-5 [Input/output error]",
                         "audio node: could not recover from previous error: errcode=-5 [Input/output "
                         "error]"}}),
        [](const testing::TestParamInfo<AlsaMessageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
