// The node events the udev enumerators make of a device: which interface-number file a function's sysfs path
// leads to, and that a path which leads outside sysfs makes no event.
#include "plugins/common/udev/UdevNodeEvents.h"
#include "tests/plugins/enumerators/udev/FakeUdevDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

TEST(UdevNodeEvents, TheInterfaceNumberIsReadBesideTheFunctionAndARelativeSysfsPathMakesNoEvent)
{
    struct Case
    {
        const char* subsystem;
        const char* node;
        std::string sysPath;
        // The file read, none when nothing may be read.
        std::optional<std::string> read;
    };
    const std::string usb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.";
    const Case cases[] = {
            {"video4linux", "/dev/video0", usb + "0/video4linux/video0", usb + "0/video4linux/video0/index"},
            // The PCM's card links to the USB interface.
            {"sound", "/dev/snd/pcmC1D0c", usb + "3/sound/card1/pcmC1D0c",
             usb + "3/sound/card1/device/bInterfaceNumber"},
            // A path that is not absolute would lead the read to a file of the current directory.
            {"video4linux", "/dev/video0", "video0", std::nullopt},
            {"sound", "/dev/snd/pcmC1D0c", "pcmC1D0c", std::nullopt},
            {"video4linux", "/dev/video0", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sysPath);
        FakeUdevDevice camera;
        camera.node = "/dev/bus/usb/001/005";
        camera.attributes = {{"idVendor", "1d6b"}, {"idProduct", "0104"}, {"bcdDevice", "0709"}};
        FakeUdevDevice function;
        function.node = c.node;
        function.sysPath = c.sysPath;
        function.subsystemName = c.subsystem;
        function.above = &camera;
        function.fileText = "2\n";
        const auto event = Plugin::functionNodeEvent(function, nullptr, [](Core::NodeEvent& made) {
            made.maxParentLevel = 1;
            return true;
        });
        if (!c.read) {
            EXPECT_EQ(event, nullptr);
            EXPECT_EQ(function.pathsRead, std::vector<std::string>());
            continue;
        }
        EXPECT_EQ(function.pathsRead, std::vector<std::string>{*c.read});
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->devicePath, c.node);
        EXPECT_EQ(event->parentPath, *camera.node);
        EXPECT_EQ(event->hardwareIds.interface, 2U);
        EXPECT_EQ(event->hardwareIds.revision, 709U);
    }
}

} // namespace
} // namespace Kestravion::Test
