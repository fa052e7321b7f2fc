// The udev enumerator on testbeds of its own: cameras of the test rows, unknown ids, revisions with letters,
// a KV150 without its hub, interface-number files of every shape, an add of a known node, and a device
// whose files vanish while it is added.
#include "plugins/enumerators/udev/EnumeratorUnderTest.h"

#include "emulation/CameraDescription.h"
#include "emulation/rig/Testbed.h"
#include "plugin-framework/PluginException.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

using Emulation::SoundFunction;
using Emulation::UsbDevice;
using Emulation::UsbInterface;
using Emulation::VideoFunction;

// Devices on bus 2, each on the root hub.
constexpr std::array<UsbDevice, 5> benchDevices{{
        {"2-1", -1, 0x7E5D, 0x0001, "2100", "TR0001", "Tests", "Test rows camera", 2, 2, 0xEF},
        {"2-2", -1, 0x1234, 0x5678, "0100", "", "Others", "Unknown camera", 2, 3, 0xEF},
        {"2-3", -1, 0x7E5D, 0x0002, "21b5", "", "Tests", "Placeholder camera", 2, 4, 0xEF},
        {"2-4", -1, 0x7E5D, 0x0002, "0a12", "", "Tests", "Placeholder camera", 2, 5, 0xEF},
        {"2-5", -1, 0x6D1A, 0x0A11, "0709", "KV1507090002", "Kestravion", "KV150", 2, 6, 0xEF},
}};
constexpr std::array<UsbInterface, 8> benchInterfaces{{
        {0, 0, 0x0E, 1},
        {0, 1, 0x0E, 2},
        {0, 3, 0x01, 1},
        {1, 0, 0x0E, 1},
        {1, 2, 0x01, 1},
        {2, 0, 0x0E, 1},
        {3, 0, 0x0E, 1},
        {4, 0, 0x0E, 1},
}};
// The fields the udev side reads; a video node's index is the interface number the enumerator reports.
constexpr VideoFunction videoNode(std::string_view path, uint32_t index, uint32_t minor, int interface)
{
    VideoFunction function;
    function.devicePath = path;
    function.sysName = path.substr(5);
    function.index = index;
    function.minor = minor;
    function.interface = interface;
    function.card = "Test camera";
    return function;
}

constexpr std::array<VideoFunction, 6> benchVideo{{
        videoNode("/dev/video10", 0, 10, 0),
        videoNode("/dev/video11", 1, 11, 1),
        videoNode("/dev/video12", 0, 12, 3),
        videoNode("/dev/video13", 0, 13, 5),
        videoNode("/dev/video14", 0, 14, 6),
        videoNode("/dev/video15", 0, 15, 7),
}};
constexpr std::array<SoundFunction, 2> benchSound{{{2, 2, "TESTROWS", 64, 65}, {4, 3, "UNKNOWN", 66, 67}}};
constexpr Emulation::CameraDescription bench{"bench", benchDevices, benchInterfaces, benchVideo, benchSound};

// The test rows' camera alone: colour, depth and audio on interfaces 0, 1 and 3.
constexpr Emulation::CameraDescription testRowCamera{
        "test-rows", std::span(benchDevices).first(1), std::span(benchInterfaces).first(3),
        std::span(benchVideo).first(2), std::span(benchSound).first(1)};

constexpr const char* testRowParent = "/dev/bus/usb/002/002";
constexpr const char* depthNode = "/dev/video11";

// Each case builds its testbed in the process, which umockdev's preloaded library (the rig's) then shows
// instead of the rig's own; the rig's is named again afterwards.
class TestbedEnumeration : public testing::Test
{
protected:
    void build(const Emulation::CameraDescription& camera, bool initialize = true)
    {
        m_testbed.emplace(camera);
        if (initialize)
            m_enumerator.initialize();
    }

    Emulation::Testbed& testbed() { return *m_testbed; }
    EnumeratorUnderTest& enumerator() { return m_enumerator; }

    // Writes a power state change and waits for its event: every uevent sent before is handled by then.
    void expectSuspend()
    {
        testbed().suspend();
        const std::unique_ptr<Core::ExternalEvent> event = m_enumerator.next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->getCode(), Core::CORE_EVENT_SYSTEM_SUSPEND);
    }

    const WarningLog& log() const { return m_log; }

private:
    class RigTestbedName
    {
    public:
        RigTestbedName()
        {
            if (const char* folder = std::getenv("UMOCKDEV_DIR"))
                m_folder = folder;
        }
        ~RigTestbedName()
        {
            if (m_folder)
                setenv("UMOCKDEV_DIR", m_folder->c_str(), 1);
        }

    private:
        std::optional<std::string> m_folder;
    };

    RigTestbedName m_rigTestbed;
    WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    std::optional<Emulation::Testbed> m_testbed;
    EnumeratorUnderTest m_enumerator;
};

TEST_F(TestbedEnumeration, EachFunctionWithADescriptorIsReportedWithItsIdsAndParent)
{
    build(bench);
    struct Expected
    {
        const char* node;
        int32_t nodeType;
        HardwareIDs ids;
        const char* parent;
        const char* serial;
        uint8_t deviceNumber;
    };
    const Expected expected[] = {
            {"/dev/video10", 2, {0x7E5D, 0x0001, 2100, 0}, testRowParent, "TR0001", 2},
            {depthNode, 1, {0x7E5D, 0x0001, 2100, 1}, testRowParent, "TR0001", 2},
            {"/dev/snd/pcmC2D0c", 3, {0x7E5D, 0x0001, 2100, 3}, testRowParent, "TR0001", 2},
            // bcdDevice's digits before a letter: "21b5" is 21 and "0a12" is 0; the placeholder takes both.
            {"/dev/video13", 4, {0x7E5D, 0x0002, 21, 0}, "/dev/bus/usb/002/004", "", 4},
            {"/dev/video14", 4, {0x7E5D, 0x0002, 0, 0}, "/dev/bus/usb/002/005", "", 5},
            // maxParentLevel 2 with no USB device above the camera's own: no parent.
            {"/dev/video15", 1, {0x6D1A, 0x0A11, 709, 0}, "", "KV1507090002", 6},
    };
    // Not reported: the unknown camera's video and PCM nodes, and the control nodes.
    const auto events = byNode(enumerator().enumerate());
    EXPECT_EQ(events.size(), std::size(expected));
    for (const Expected& function : expected) {
        SCOPED_TRACE(function.node);
        const auto found = events.find(function.node);
        ASSERT_NE(found, events.end());
        const Core::NodeEvent& event = *found->second;
        EXPECT_EQ(event.getCode(), Core::CORE_EVENT_NODE_ADDED);
        EXPECT_EQ(event.nodeType, function.nodeType);
        EXPECT_EQ(event.hardwareIds, function.ids);
        EXPECT_EQ(event.parentPath, function.parent);
        EXPECT_EQ(event.serialNumber, function.serial);
        EXPECT_EQ(event.busNumber, 2);
        EXPECT_EQ(event.deviceNumber, function.deviceNumber);
    }
}

TEST_F(TestbedEnumeration, InterfaceNumberTextsAreReadAsBoundedDecimals)
{
    build(testRowCamera);
    const std::string file = testbed().attributeFile(depthNode, "index");
    ASSERT_FALSE(file.empty());
    struct Case
    {
        std::string text;
        // The node type of the row the number selects (1 depth on interface 1, 2 colour on 0), 0 for none.
        int32_t nodeType;
        bool refused;
    };
    const Case cases[] = {
            {"1\n", 1, false},
            {" +1", 1, false},
            {"0001", 1, false},
            {"1x", 1, false},
            {"0", 2, false},
            // Only the first 256 bytes are read.
            {std::string(256, '0') + "1", 2, false},
            // No row on interface 2.
            {"2", 0, false},
            {"2147483648", 0, true},
            {"99999999999999999999999", 0, true},
            {"", 0, true},
            {"-1", 0, true},
            {"x1", 0, true},
    };
    const std::string warning =
            "DefaultEnumeratorImpl: no interface number in /sys/devices/2-1/2-1:1.1/video11/index";
    const auto warningsSoFar = [&] {
        const std::vector<std::string> warnings = log().warnings();
        return std::count(warnings.begin(), warnings.end(), warning);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.text + "\"");
        std::ofstream(file, std::ios::trunc) << test.text;
        const auto before = warningsSoFar();
        const auto events = byNode(enumerator().enumerate());
        const auto found = events.find(depthNode);
        if (test.nodeType == 0) {
            EXPECT_EQ(found, events.end());
        } else {
            ASSERT_NE(found, events.end());
            EXPECT_EQ(found->second->nodeType, test.nodeType);
        }
        EXPECT_EQ(warningsSoFar() - before, test.refused ? 1 : 0);
    }
}

TEST_F(TestbedEnumeration, AnAddOfAKnownNodeMarksItSeenAgainAndPostsNothing)
{
    build(testRowCamera);
    const auto known = byNode(enumerator().enumerate());
    ASSERT_EQ(known.size(), 3U);
    enumerator()->execute();
    ASSERT_TRUE(testbed().announce(depthNode, "add"));
    // A control node and a USB device are no functions.
    ASSERT_TRUE(testbed().announce("/dev/snd/controlC2", "add"));
    ASSERT_TRUE(testbed().announce(testRowParent, "add"));
    expectSuspend();
    EXPECT_TRUE(enumerator().queue().isEmpty());
    EXPECT_EQ(known.at(depthNode)->getCode(), Core::CORE_EVENT_NODE_SEEN_AGAIN);
    EXPECT_EQ(known.at("/dev/video10")->getCode(), Core::CORE_EVENT_NODE_ADDED);
}

TEST_F(TestbedEnumeration, ADeviceWhoseFilesVanishWhileItIsAddedIsSkipped)
{
    build(testRowCamera);
    enumerator()->execute();
    ASSERT_EQ(unlink(testbed().attributeFile(depthNode, "index").c_str()), 0);
    ASSERT_TRUE(testbed().announce(depthNode, "add"));
    const std::string skipped = "DeviceEnumerator: device /dev/video11 skipped: unable to open device (No "
                                "such file or directory)";
    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> warnings = log().warnings();
        return std::find(warnings.begin(), warnings.end(), skipped) != warnings.end();
    }));
    // Monitoring goes on after the skip. The next uevent is sent only now: under umockdev's preloaded
    // library, a uevent sent while another thread of the process reads the testbed can find no device
    // ("uevent_sender_send: No such device") and is lost.
    ASSERT_TRUE(testbed().announce("/dev/video10", "add"));
    ASSERT_TRUE(enumerator().waitForQueued(1));
    const std::unique_ptr<Core::ExternalEvent> event = enumerator().next();
    ASSERT_TRUE(nodeEvent(event));
    EXPECT_EQ(nodeEvent(event)->devicePath, "/dev/video10");
    EXPECT_EQ(event->getCode(), Core::CORE_EVENT_NODE_ADDED);
}

TEST_F(TestbedEnumeration, AMissingPowerStateFileFailsTheInitialisation)
{
    build(testRowCamera, false);
    ASSERT_EQ(unlink((testbed().root() + "/sys/power/state").c_str()), 0);
    try {
        enumerator().initialize();
        ADD_FAILURE() << "initialised without a power state file";
    } catch (const Plugin::InitializationPluginException& failure) {
        EXPECT_STREQ(failure.what(), "unable to add inotify watch: 2");
    }
}

} // namespace
} // namespace Kestravion::Test
