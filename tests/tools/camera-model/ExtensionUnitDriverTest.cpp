// The driver's rules that hang on the kernel: which calls a release offers, and the length query without
// them.
#include "camera-model/ExtensionUnitDriver.h"
#include "camera-model/VC0345BridgeModel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Kestravion::CameraModel {
namespace {

TEST(ExtensionUnitDriverTest, TheKernelReleaseDecidesWhichCallsThereAre)
{
    struct Case
    {
        const char* release;
        bool queryCall;
        bool olderCalls;
    };
    for (const Case& kernel : {
                 Case{"", true, false},
                 Case{"2.6.32-5-686", false, true},
                 Case{"2.6.34", false, true},
                 Case{"2.6.35", true, true},
                 Case{"2.6.35.14-rt", true, true},
                 Case{"3.9.11", true, true},
                 Case{"3.10", true, false},
                 Case{"3.10.0-1160.el7.x86_64", true, false},
                 Case{"6.1.0-18-amd64", true, false},
         }) {
        const ExtensionUnitDriver driver(ModelTransport{.kernelRelease = kernel.release});
        EXPECT_EQ(driver.hasQueryCall(), kernel.queryCall) << '"' << kernel.release << '"';
        EXPECT_EQ(driver.hasOlderCalls(), kernel.olderCalls) << '"' << kernel.release << '"';
    }
}

// The length query is one of the query call's: without it the camera is never asked.
TEST(ExtensionUnitDriverTest, ALengthQueryWithoutTheQueryCallNeverReachesTheCamera)
{
    VC0345BridgeModel model;
    uint16_t length = 0;
    EXPECT_EQ(ExtensionUnitDriver(ModelTransport{.kernelRelease = "2.6.32"}).getLength(model, 4, 7, length),
              ENOTTY);
    EXPECT_TRUE(model.takeFrames().empty());
    EXPECT_EQ(ExtensionUnitDriver(ModelTransport{.kernelRelease = "2.6.35"}).getLength(model, 4, 7, length),
              0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(model.takeFrames(), std::vector<XUFrame>{lenFrame(4, 7, 4)});
}

} // namespace
} // namespace Kestravion::CameraModel
