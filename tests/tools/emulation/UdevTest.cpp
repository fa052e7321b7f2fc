// The emulated camera's udev side as libudev, umockdev-record and an inotify watch of the power state see it.
#include "plugins/common/udev/UdevPtr.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <libudev.h>
#include <map>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::HasSubstr;

using Plugin::UdevPtr;

// Reads one sysfs attribute. libudev returns null for an attribute the device lacks, and building
// a std::string from null is undefined, so a missing one becomes an empty string. A comparison
// with an expected value then fails with a readable message instead of crashing.
std::string attribute(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    return value ? value : "";
}

// The camera functions as the enumerator reads them: node, then the USB device and interface above it.
struct Function
{
    std::string node;
    std::string vendor;
    std::string product;
    std::string revision;
    std::string serial;
    std::string interface;
    std::string busAndDevice;
    std::string upperDevice;
};

// Collects the video and sound devices that have a device node and a USB device above them, keyed
// by node path. Tests look nodes up by path, so the order in which udev lists them does not
// matter.
std::map<std::string, Function> enumerate(udev* context)
{
    const UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context));
    udev_enumerate_add_match_subsystem(enumeration.get(), "video4linux");
    udev_enumerate_add_match_subsystem(enumeration.get(), "sound");
    udev_enumerate_scan_devices(enumeration.get());
    std::map<std::string, Function> functions;
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        // Owns the device for one turn of the loop. The parents fetched below are borrowed from
        // it: libudev frees them with their child, so they must not be unreferenced here or used
        // after this turn.
        const UdevPtr<udev_device> device(
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        // A sound card's own directory is in the sound subsystem but has no device node; only its
        // PCM and control devices have one.
        const char* node = udev_device_get_devnode(device.get());
        if (!node)
            continue;
        Function function;
        function.node = node;
        // Climbs from the function to the nearest whole USB device, past the interface between
        // them. Identity attributes such as idVendor and serial live at that level.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
        if (!usb)
            continue;
        function.vendor = attribute(usb, "idVendor");
        function.product = attribute(usb, "idProduct");
        function.revision = attribute(usb, "bcdDevice");
        function.serial = attribute(usb, "serial");
        function.busAndDevice = attribute(usb, "busnum") + "/" + attribute(usb, "devnum");
        // The search starts above the given device, so this finds the next USB device up, not the
        // same one again. Without one, the field stays empty.
        if (udev_device* upper = udev_device_get_parent_with_subsystem_devtype(usb, "usb", "usb_device"))
            function.upperDevice = udev_device_get_devnode(upper) ? udev_device_get_devnode(upper) : "";
        if (std::string(udev_device_get_subsystem(device.get())) == "sound") {
            // As the enumerator reads it: the card's link to its interface.
            udev_device* card = udev_device_get_parent(device.get());
            const std::string path = std::string(udev_device_get_syspath(card)) + "/device/bInterfaceNumber";
            // Opened as a plain file, because the path leads through the card's "device" link. The
            // "e" in the mode sets close-on-exec.
            FILE* file = std::fopen(path.c_str(), "re");
            char text[16] = {};
            if (file) {
                // After a read error the buffer's contents are indeterminate, so it is emptied
                // before it is used as a string.
                if (!std::fgets(text, sizeof text, file))
                    text[0] = 0;
                std::fclose(file);
            }
            // Keeps the two digits and drops the line end: "02\n" becomes "02". If the file could
            // not be opened, the zeroed buffer gives an empty string, which substr accepts at
            // position 0.
            function.interface = std::string(text).substr(0, 2);
        } else {
            // For a video node this is the V4L index attribute, not a USB interface number. That
            // is why the tests expect "0" for video nodes but "02" for sound nodes.
            function.interface = attribute(device.get(), "index");
        }
        udev_device* interface =
                udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface");
        // A non-fatal check, since gtest's ASSERT macros need a function returning void. The
        // function is still recorded when it fails.
        EXPECT_TRUE(interface) << node;
        functions[function.node] = function;
    }
    return functions;
}

using UdevTest = EmulatedCameraTest;

// The two USB devices share vendor and serial number, so product, revision and device number tell
// them apart. "1/3" is busnum 1, devnum 3.
TEST_F(UdevTest, EnumerationFindsEachFunctionWithItsUsbDeviceAndInterface)
{
    const UdevPtr<udev> context(udev_new());
    const auto functions = enumerate(context.get());
    struct Expected
    {
        const char* node;
        const char* product;
        const char* revision;
        const char* serial;
        const char* interface;
        const char* busAndDevice;
    };
    for (const Expected& expected :
         {Expected{"/dev/video0", "0a11", "0709", "KV1507090001", "0", "1/3"},
          Expected{"/dev/video1", "8000", "0001", "KV1507090001", "0", "1/4"},
          Expected{"/dev/snd/pcmC1D0c", "8000", "0001", "KV1507090001", "02", "1/4"},
          Expected{"/dev/snd/controlC1", "8000", "0001", "KV1507090001", "02", "1/4"}}) {
        const auto found = functions.find(expected.node);
        // Must be fatal: the next line dereferences the iterator.
        ASSERT_NE(found, functions.end()) << expected.node;
        const Function& function = found->second;
        EXPECT_EQ(function.vendor, "6d1a") << expected.node;
        EXPECT_EQ(function.product, expected.product) << expected.node;
        EXPECT_EQ(function.revision, expected.revision) << expected.node;
        EXPECT_EQ(function.serial, expected.serial) << expected.node;
        EXPECT_EQ(function.interface, expected.interface) << expected.node;
        EXPECT_EQ(function.busAndDevice, expected.busAndDevice) << expected.node;
        // Both devices sit behind the hub.
        EXPECT_EQ(function.upperDevice, "/dev/bus/usb/001/002") << expected.node;
    }
}

// Each expected line is matched with its line end, so "A: busnum=1" cannot be satisfied by "A:
// busnum=10". The match does not tie a line to a particular device in the record.
TEST_F(UdevTest, RecordOfTheNodesShowsTheDescribedAttributes)
{
    // Only two function nodes are named, yet the record must also hold the USB devices and
    // interfaces above them, whose attributes are checked below.
    const ProgramOutput output = runProgram("umockdev-record /dev/video0 /dev/snd/pcmC1D0c");
    ASSERT_EQ(output.status, 0) << output.text;
    // The serial number ends with the line end sysfs gives its strings, which the record escapes.
    for (const char* line :
         {"P: /devices/1-1/1-1.1/1-1.1:1.0/video0", "A: index=0", "A: dev=81:0", "E: DEVTYPE=usb_interface",
          "A: bInterfaceNumber=02", "A: idVendor=6d1a", "A: idProduct=0a11", "A: bcdDevice=0709",
          "A: serial=KV1507090001\\n", "A: busnum=1", "A: devnum=3", "A: idProduct=8000", "A: bcdDevice=0001",
          "N: snd/pcmC1D0c", "E: DEVTYPE=usb_device"})
        EXPECT_THAT(output.text, HasSubstr(std::string(line) + "\n"));
}

// Actions and devices the monitor saw until it was quiet for a while (or the deadline passed).
std::multiset<std::string> receive(udev_monitor* monitor, std::size_t wanted)
{
    // A multiset keeps repeats, so a caller's count of exactly 1 also rules out a node announced
    // twice among the events received.
    std::multiset<std::string> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pollfd entry{udev_monitor_get_fd(monitor), POLLIN, 0};
    while (events.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        // A time-out of 500 ms or an interrupted poll only leads back to the loop's conditions.
        // Too few events therefore cost the full ten seconds, and the caller gets what did arrive.
        if (poll(&entry, 1, 500) <= 0)
            continue;
        const UdevPtr<udev_device> device(udev_monitor_receive_device(monitor));
        // Events without a device node, such as those of USB interfaces, do not count towards the
        // wanted number. An entry reads "remove /dev/video0".
        if (device && udev_device_get_devnode(device.get()))
            events.insert(std::string(udev_device_get_action(device.get())) + " " +
                          udev_device_get_devnode(device.get()));
    }
    return events;
}

TEST_F(UdevTest, UnplugAndPlugReachAMonitor)
{
    const UdevPtr<udev> context(udev_new());
    const UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    // A null device type matches any type within the subsystem. The filters are added before
    // receiving is enabled, which is when they take effect on the socket.
    for (const char* subsystem : {"usb", "video4linux", "sound"})
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem, nullptr);
    // Receiving must be on before the unplug, since a monitor gets no events sent earlier.
    ASSERT_EQ(udev_monitor_enable_receiving(monitor.get()), 0);

    ASSERT_EQ(rigCommand("unplug"), "ok");
    // Seven nodes: three USB devices, two video nodes, the PCM and the control node.
    const auto removed = receive(monitor.get(), 7);
    for (const char* node : {"remove /dev/bus/usb/001/003", "remove /dev/video0", "remove /dev/video1",
                             "remove /dev/snd/pcmC1D0c"})
        EXPECT_EQ(removed.count(node), 1u) << node;
    EXPECT_TRUE(enumerate(context.get()).empty());

    ASSERT_EQ(rigCommand("plug"), "ok");
    const auto added = receive(monitor.get(), 7);
    for (const char* node : {"add /dev/bus/usb/001/003", "add /dev/video0", "add /dev/snd/pcmC1D0c"})
        EXPECT_EQ(added.count(node), 1u) << node;
    // Four of the seven nodes: the enumeration matches video and sound only, which leaves out the
    // three USB devices.
    EXPECT_EQ(enumerate(context.get()).size(), 4u);
}

// A device manager opens each node the moment udev announces it: the node must open then, not only once the
// rig has answered the plug (which it does after its last announcement).
TEST_F(UdevTest, EachVideoNodeOpensWhenItsAddArrives)
{
    const UdevPtr<udev> context(udev_new());
    const UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "video4linux", nullptr);
    ASSERT_EQ(udev_monitor_enable_receiving(monitor.get()), 0);
    ASSERT_EQ(rigCommand("unplug"), "ok");
    // Takes both remove events off the monitor, so the loop below starts with the adds.
    ASSERT_EQ(receive(monitor.get(), 2).size(), 2u);

    // Runs on its own thread because the answer comes only after the last announcement; waiting
    // for it here would delay each open past the moment under test.
    std::future<std::string> plugged = std::async(std::launch::async, [] { return rigCommand("plug"); });
    std::vector<std::string> opened;
    pollfd entry{udev_monitor_get_fd(monitor.get()), POLLIN, 0};
    // Each wait lasts up to ten seconds. A time-out ends the loop, and the list checked at the end
    // is then short.
    while (opened.size() < 2 && poll(&entry, 1, 10000) == 1) {
        const UdevPtr<udev_device> device(udev_monitor_receive_device(monitor.get()));
        const char* node = device ? udev_device_get_devnode(device.get()) : nullptr;
        if (!node || std::string(udev_device_get_action(device.get())) != "add")
            continue;
        const int fd = open(node, O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0) << node << ": " << std::strerror(errno);
        if (fd >= 0)
            close(fd);
        // Recorded even if the open failed, so the final check is about which nodes were announced
        // and the one above about which of them opened.
        opened.push_back(node);
    }
    EXPECT_EQ(plugged.get(), "ok");
    EXPECT_THAT(opened, testing::UnorderedElementsAre("/dev/video0", "/dev/video1"));
}

// The record is read within each turn, so the poll after the resume can be woken only by a
// modification made after the suspend's record was taken.
TEST_F(UdevTest, SuspendAndResumeEachModifyThePowerStateFileOnce)
{
    // Non-blocking, so a read with nothing pending fails at once instead of hanging the test.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, "/sys/power/state", IN_MODIFY), 0);
    for (const char* command : {"suspend", "resume"}) {
        ASSERT_EQ(rigCommand(command), "ok");
        pollfd entry{watch, POLLIN, 0};
        ASSERT_EQ(poll(&entry, 1, 10000), 1) << command;
        // One inotify record without a name.
        char events[256];
        // An inotify record has a fixed part of four 32-bit fields, 16 bytes. A name follows only
        // when a directory is watched, and here the file itself is.
        EXPECT_EQ(read(watch, events, sizeof events), 16) << command;
    }
    close(watch);
}

} // namespace
} // namespace Kestravion::Test
