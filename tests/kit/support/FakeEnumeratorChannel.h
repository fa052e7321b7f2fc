// The plug-in side of the fake enumerator's controls: what the kit enumerator reads from the test and
// reports back.
#pragma once

#include "kit/CameraKit.h"

#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Utils::Threading {
class Condition;
} // namespace Kestravion::Utils::Threading

namespace Kestravion::Test {

// One event a test asked the enumerator to post.
struct EnumeratorPost
{
    enum Kind
    {
        Add,
        Remove,
        Suspend,
        Resume,
    };

    Kind kind = Add;
    CameraFunction function;
    // Null for none; owned by the kit.
    Utils::Threading::Condition* completion = nullptr;
};

// Any thread; the state lives in KestravionCameraKit.
class FakeEnumeratorChannel
{
public:
    static std::vector<CameraFunction> present();
    static std::optional<std::string> initializeFailure();
    static std::vector<CameraFunction> gone();
    static std::optional<std::string> releaseFailure();

    // The posts asked for so far, in order, taken out of the queue; waits up to ms for the first one or a
    // wake().
    static std::vector<EnumeratorPost> takePosts(unsigned long ms);
    // Ends the current or next wait of takePosts at once.
    static void wake();

    static void monitoringBegan(unsigned long thread);
    static void monitoringEnded();
    static void interrupted();
    static void posted();
    static void reportedCountIs(std::size_t count);
};

} // namespace Kestravion::Test
