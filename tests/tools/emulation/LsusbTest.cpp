// The emulated camera's USB devices as lsusb reads them through libusb: the ids, strings, interfaces and
// endpoints of the hub and of the depth and the colour and audio devices, and the hub's ports.
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

namespace Kestravion::Test {
namespace {

using testing::HasSubstr;
using testing::Not;

using LsusbTest = EmulatedCameraTest;

constexpr const char* listing[] = {"Bus 001 Device 002: ID 6d1a:0a00 Kestravion KV150 Hub\n",
                                   "Bus 001 Device 003: ID 6d1a:0a11 Kestravion KV150\n",
                                   "Bus 001 Device 004: ID 6d1a:8000 Kestravion KV150 Color\n"};

TEST_F(LsusbTest, ListsTheHubAndBothFunctionsUntilTheCameraIsUnplugged)
{
    const ProgramOutput plugged = runProgram("lsusb");
    ASSERT_EQ(plugged.status, 0) << plugged.text;
    for (const char* line : listing)
        EXPECT_THAT(plugged.text, HasSubstr(line));

    ASSERT_EQ(rigCommand("unplug"), "ok");
    const ProgramOutput unplugged = runProgram("lsusb");
    for (const char* line : listing)
        EXPECT_THAT(unplugged.text, Not(HasSubstr(line)));

    ASSERT_EQ(rigCommand("plug"), "ok");
    const ProgramOutput again = runProgram("lsusb");
    for (const char* line : listing)
        EXPECT_THAT(again.text, HasSubstr(line));
}

TEST_F(LsusbTest, VerboseListingReadsEachDevicesDescriptorsAndStrings)
{
    const ProgramOutput output = runProgram("lsusb -v -d 6d1a:");
    ASSERT_EQ(output.status, 0) << output.text;
    EXPECT_THAT(output.text, Not(HasSubstr("Couldn't open device")));
    EXPECT_THAT(output.text, Not(HasSubstr("can't get")));
    for (const char* line :
         {// The hub, self-powered, with both functions on its ports.
          "iProduct                2 KV150 Hub\n", "bDeviceClass            9 Hub\n",
          "nNbrPorts             2\n", "Port 1: 0000.0503 highspeed power enable connect\n",
          "Port 2: 0000.0503 highspeed power enable connect\n", "Device Status:     0x0001\n",
          // The depth device at its revision, with the camera's serial number.
          "idProduct          0x0a11 \n", "bcdDevice            7.09\n", "iProduct                2 KV150\n",
          // The colour and audio device, with the same serial number.
          "idProduct          0x8000 \n", "iProduct                2 KV150 Color\n",
          "bInterfaceSubClass      1 Video Control\n", "bInterfaceSubClass      2 Video Streaming\n",
          "bInterfaceSubClass      1 Control Device\n", "bEndpointAddress     0x84  EP 4 IN\n"})
        EXPECT_THAT(output.text, HasSubstr(line)) << line;
    std::size_t serials = 0;
    for (std::size_t at = 0;
         (at = output.text.find("iSerial                 3 KV1507090001\n", at)) != std::string::npos; ++at)
        ++serials;
    EXPECT_EQ(serials, 2U) << output.text;
}

// What sysfs derives from the descriptors, as programs that walk /sys/bus/usb (lsusb -t) read it.
TEST_F(LsusbTest, SysfsAttributesAgreeWithTheDescriptors)
{
    const ProgramOutput output =
            runProgram("cd /sys/bus/usb/devices && grep -H . 1-1/maxchild 1-1.1/bNumInterfaces "
                       "1-1.2/bNumInterfaces 1-1.2/bMaxPower 1-1.2:1.1/bNumEndpoints "
                       "1-1.2:1.3/bNumEndpoints 1-1.2:1.3/bInterfaceProtocol 1-1/version");
    ASSERT_EQ(output.status, 0) << output.text;
    for (const char* line :
         {"1-1/maxchild:2\n", "1-1.1/bNumInterfaces: 2\n", "1-1.2/bNumInterfaces: 4\n",
          "1-1.2/bMaxPower:500mA\n", "1-1.2:1.1/bNumEndpoints:01\n", "1-1.2:1.3/bNumEndpoints:00\n",
          "1-1.2:1.3/bInterfaceProtocol:00\n", "1-1/version: 2.00\n"})
        EXPECT_THAT(output.text, HasSubstr(line));
}

} // namespace
} // namespace Kestravion::Test
