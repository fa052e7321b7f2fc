// The CDK board enumerator on a testbed of USB devices: which devices are boards, the parent path by
// maxParentLevel, what an add of a known board, of a new board and of a function does, and what unplugging
// takes away.
#include "plugins/enumerators/udev/EnumeratorUnderTest.h"

#include "emulation/CameraDescription.h"
#include "emulation/rig/Testbed.h"
#include "plugin-framework/GUID.h"
#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/plugins/test-rows/cdk-boards.h"
#include "plugins/enumerators/cdk-board/CDKEnumeratorImpl.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <string>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::CdkBoards;
using Emulation::UsbDevice;
using Emulation::UsbInterface;
using Emulation::VideoFunction;

// Bus 3: a hub with a board behind it, and on the root hub the boards of the test rows, a device whose
// descriptor lacks the board flag, the test rows' placeholder (a descriptor of no node kind), the product
// CDK board and a device no descriptor knows.
constexpr std::array<UsbDevice, 8> benchDevices{{
        {"3-1", -1, 0x1234, 0x0009, "0100", "", "Others", "Hub", 3, 2, 0x09},
        {"3-1.1", 0, Rows::vendor, Rows::hubBoardProduct, "0100", "HB0001", "Tests", "Board behind a hub", 3,
         3, 0xFF},
        {"3-2", -1, Rows::vendor, Rows::boardProduct, "0100", "BD0001", "Tests", "Board", 3, 4, 0xFF},
        {"3-3", -1, Rows::vendor, Rows::unflaggedProduct, "0100", "", "Tests", "Unflagged board", 3, 5, 0xFF},
        {"3-4", -1, Rows::vendor, TestRows::EveryKind::placeholderProduct, "0000", "", "Tests", "Placeholder",
         3, 6, 0xFF},
        {"3-5", -1, Rows::vendor, Rows::colorBoardProduct, "0100", "", "Tests", "Colour board", 3, 7, 0xFF},
        {"3-6", -1, 0x6D1A, 0x0002, "0000", "", "Kestravion", "CDK board", 3, 8, 0xFF},
        {"3-7", -1, 0x1234, 0x5678, "0100", "", "Others", "Unknown device", 3, 9, 0xFF},
}};
// Interfaces carry no ids of their own: they find no descriptor.
constexpr std::array<UsbInterface, 3> benchInterfaces{{{1, 0, 0xFF, 0}, {2, 0, 0xFF, 0}, {6, 0, 0xFF, 0}}};
// A function on the board's interface, which this enumerator never takes.
constexpr VideoFunction boardVideoNode = [] {
    VideoFunction function;
    function.devicePath = "/dev/video20";
    function.sysName = "video20";
    function.minor = 20;
    function.interface = 1;
    function.card = "Board";
    return function;
}();
constexpr std::array<VideoFunction, 1> benchVideo{{boardVideoNode}};
constexpr Emulation::CameraDescription bench{"boards", benchDevices, benchInterfaces, benchVideo, {}};

constexpr const char* hubNode = "/dev/bus/usb/003/002";
constexpr const char* hubBoardNode = "/dev/bus/usb/003/003";
constexpr const char* boardNode = "/dev/bus/usb/003/004";
constexpr const char* colorBoardNode = "/dev/bus/usb/003/007";
constexpr const char* hubBoardPath = "/sys/devices/3-1/3-1.1";
constexpr const char* boardPath = "/sys/devices/3-2";
constexpr const char* colorBoardPath = "/sys/devices/3-5";
constexpr const char* productBoardPath = "/sys/devices/3-6";

struct ExpectedBoard
{
    const char* path;
    int32_t nodeType = 1;
    HardwareIDs ids;
    // The parent path: the board's own sysfs path, emptied for maxParentLevel 2.
    const char* parent;
    int32_t maxParentLevel = 1;
    const char* serial = "";
    uint8_t deviceNumber;
    int32_t model = DeviceEnumerationValues::MODEL_GENERIC;
    const char* implType = "TESTBOARDS";
};

const ExpectedBoard hubBoard{.path = hubBoardPath,
                             .ids = {Rows::vendor, Rows::hubBoardProduct, 100, 0},
                             .parent = "",
                             .maxParentLevel = 2,
                             .serial = "HB0001",
                             .deviceNumber = 3};
const ExpectedBoard board{.path = boardPath,
                          .ids = {Rows::vendor, Rows::boardProduct, 100, 0},
                          .parent = boardPath,
                          .serial = "BD0001",
                          .deviceNumber = 4};
const ExpectedBoard colorBoard{.path = colorBoardPath,
                               .nodeType = 2,
                               .ids = {Rows::vendor, Rows::colorBoardProduct, 100, 0},
                               .parent = colorBoardPath,
                               .deviceNumber = 7};
// The product row of the CDK board.
const ExpectedBoard productBoard{.path = productBoardPath,
                                 .ids = {0x6D1A, 0x0002, 0, 0},
                                 .parent = productBoardPath,
                                 .deviceNumber = 8,
                                 .model = DeviceEnumerationValues::MODEL_ZQCDK,
                                 .implType = "ZQCDK"};

void expectBoard(const Core::NodeEvent& event, const ExpectedBoard& board)
{
    EXPECT_EQ(event.devicePath, board.path);
    EXPECT_EQ(event.nodeType, board.nodeType);
    EXPECT_EQ(event.hardwareIds, board.ids);
    EXPECT_EQ(event.parentPath, board.parent);
    EXPECT_EQ(event.maxParentLevel, board.maxParentLevel);
    EXPECT_EQ(event.serialNumber, board.serial);
    EXPECT_EQ(event.busNumber, 3);
    EXPECT_EQ(event.deviceNumber, board.deviceNumber);
    EXPECT_EQ(event.model, board.model);
    EXPECT_EQ(event.implementationId.implType, board.implType);
}

// Each case builds its testbed in the process, which umockdev's preloaded library (the rig's) then shows
// instead of the rig's own.
class BoardEnumeration : public testing::Test
{
protected:
    void SetUp() override { m_enumerator.initialize(); }

    Emulation::Testbed& testbed() { return m_testbed; }
    EnumeratorUnderTest& enumerator() { return m_enumerator; }

    // The next posted events are node events of these boards with that code, in this order.
    void expectPosted(std::initializer_list<ExpectedBoard> boards, int32_t code)
    {
        for (const ExpectedBoard& expected : boards) {
            SCOPED_TRACE(expected.path);
            const std::unique_ptr<Core::ExternalEvent> event = m_enumerator.next();
            ASSERT_TRUE(nodeEvent(event)) << "no node event came";
            expectBoard(*nodeEvent(event), expected);
            EXPECT_EQ(event->getCode(), code);
        }
    }

private:
    Emulation::Testbed m_testbed{bench};
    EnumeratorUnderTest m_enumerator{Plugin::cdkEnumeratorGUID};
};

TEST_F(BoardEnumeration, OnlyDevicesWhoseDescriptorCarriesTheBoardFlagAreReported)
{
    EXPECT_EQ(GUID_toString(enumerator()->getGUID()), "CDK_ENUMERATOR_IMPL");
    EXPECT_EQ(enumerator()->getImplType(), IMPL_TYPE_ENUMERATOR);

    // Not reported: the hub, the unflagged board, the placeholder, the unknown device, the interfaces.
    const auto events = byNode(enumerator().enumerate());
    EXPECT_EQ(events.size(), 4U);
    for (const ExpectedBoard& expected : {hubBoard, board, colorBoard, productBoard}) {
        SCOPED_TRACE(expected.path);
        const auto found = events.find(expected.path);
        ASSERT_NE(found, events.end());
        const Core::NodeEvent& event = *found->second;
        expectBoard(event, expected);
        EXPECT_EQ(event.getCode(), Core::CORE_EVENT_NODE_ADDED);
        EXPECT_EQ(event.enumerator, enumerator().operator->());
        EXPECT_EQ(event.getSource(), nullptr);
    }
    EXPECT_EQ(events.at(productBoardPath)->implementationId.productGUID, Plugin::registryGUID("ZQCDK"));
}

TEST_F(BoardEnumeration, AnAddOfAKnownBoardMarksItSeenAgainAndPostsNothing)
{
    const auto known = byNode(enumerator().enumerate());
    ASSERT_EQ(known.size(), 4U);
    enumerator()->execute();
    ASSERT_TRUE(testbed().announce(boardNode, "add"));
    // Handled in order: once the removal is posted, the add has been handled.
    ASSERT_TRUE(testbed().announce(colorBoardNode, "remove"));
    expectPosted({colorBoard}, Core::CORE_EVENT_NODE_REMOVED);
    EXPECT_TRUE(enumerator().queue().isEmpty());
    EXPECT_EQ(known.at(boardPath)->getCode(), Core::CORE_EVENT_NODE_SEEN_AGAIN);
    EXPECT_EQ(known.at(hubBoardPath)->getCode(), Core::CORE_EVENT_NODE_ADDED);
}

TEST_F(BoardEnumeration, AddsAreTakenFromUsbDevicesOnly)
{
    // The function would select the board's descriptor if it were considered.
    const std::string function(boardVideoNode.devicePath);
    for (const auto& [name, value] :
         {std::pair{"idVendor", "7e5d"}, {"idProduct", "0c01"}, {"bcdDevice", "0100"}})
        std::ofstream(testbed().attributeFile(function, name)) << value;
    enumerator()->execute();
    ASSERT_TRUE(testbed().announce(function, "add"));
    ASSERT_TRUE(testbed().announce(hubNode, "add"));
    ASSERT_TRUE(testbed().announce(boardNode, "add"));
    ASSERT_TRUE(testbed().announce(hubBoardNode, "add"));
    expectPosted({board, hubBoard}, Core::CORE_EVENT_NODE_ADDED);
    EXPECT_TRUE(enumerator().queue().isEmpty());
}

TEST_F(BoardEnumeration, RemovingABoardRemovesItWhateverItsParentLevel)
{
    ASSERT_EQ(enumerator().enumerate().size(), 4U);
    enumerator()->execute();
    // The board behind the hub has no parent path: the hub's removal takes nothing, the board's own does.
    ASSERT_TRUE(testbed().announce(hubNode, "remove"));
    ASSERT_TRUE(testbed().announce(hubBoardNode, "remove"));
    ASSERT_TRUE(testbed().announce(boardNode, "remove"));
    expectPosted({hubBoard, board}, Core::CORE_EVENT_NODE_REMOVED);
    // Both are forgotten: each is announced anew when it comes back, and nothing else was posted meanwhile.
    ASSERT_TRUE(testbed().announce(hubBoardNode, "add"));
    ASSERT_TRUE(testbed().announce(boardNode, "add"));
    expectPosted({hubBoard, board}, Core::CORE_EVENT_NODE_ADDED);
    EXPECT_TRUE(enumerator().queue().isEmpty());
}

TEST_F(BoardEnumeration, ABoardUnpluggedBeforeItsAddWasHandledLeavesOnlyTheRemoval)
{
    enumerator()->execute();
    ASSERT_TRUE(testbed().announce(boardNode, "add"));
    ASSERT_TRUE(enumerator().waitForQueued(1));
    ASSERT_TRUE(testbed().announce(boardNode, "remove"));
    ASSERT_TRUE(testbed().announce(colorBoardNode, "add"));
    ASSERT_TRUE(enumerator().waitForQueued(2));
    expectPosted({board}, Core::CORE_EVENT_NODE_REMOVED);
    expectPosted({colorBoard}, Core::CORE_EVENT_NODE_ADDED);
}

} // namespace
} // namespace Kestravion::Test
