// The legacy KV290 node through the real FX2 back end on the emulated older boards, with the node's test rows
// on the boards' real ids: the initialisation's transfers in order, a hand-made configuration started (its
// list, the upload of the image its row names, the handshake, strobe 29, the stream), 300 raw frames through
// the node's proxy, and a stop that leaves the power off.
#include "device-io/VideoDeviceProxy.h"
#include "emulation/CameraDescription.h"
#include "emulation/ControlArea.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/descriptor-store/plugins/test-rows/kv290-legacy.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV290Legacy;
using Command = Utils::SmartPtr<IO::xuRequest>;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

// The emulated board's place on the bus (tools/emulation/FpgaBoardCameras.cpp).
constexpr uint8_t boardBus = 1;
constexpr uint8_t boardAddress = 5;
// Four bytes for each of the 320 x 240 pixels make 307200 bytes. The streaming loop asserts this
// size for each frame it receives, so it has to change together with the frame format of the
// configuration built in the test.
constexpr int rawFrameBytes = 320 * 240 * 4;
constexpr int streamedFrames = 300;

// What each emulated board is: its test row's revision, depth flags and firmware name, and the image a
// configuration with dealiasing uploads (announced as wValue, wIndex of the upload start).
struct LegacyBoard
{
    // Compared with the name of the camera the rig reports. SetUp picks the row by it, and a name
    // found in no row stops the test there.
    const char* camera;
    uint32_t revision;
    uint64_t depthFlags;
    const char* firmwareName;
    const char* dealiasedUploadStart;
};

// Both flag values contain 0x20000, the power switch bit of the node fixture, so power pin traffic
// is expected on both boards. The two upload starts differ in the low half only: 0008 0000 reads
// as 0x80000, or 524288, and 0008 000c as 0x8000c, or 524300.
constexpr LegacyBoard boards[] = {
        {"kv290-legacy-r2", Rows::revision2, 0xB0DC0, "", "bb 0008 0000"},
        {"kv290-legacy-r4", Rows::revision4, 0xB0FC0, "kv285_3_0_build79_EP4CE15M8.pse", "bb 0008 000c"},
};

// One line of the board's transfer log (emulation/CameraDescription.h): "in b4 0021 0010 010102".
struct LoggedTransfer
{
    std::string line;
    bool in = false;
    // "b4 0021 0010".
    std::string request;
    // The payload in hex digits as the log prints it, or "-" where the transfer carries none, as
    // in the power-off line "out a1 0002 0000 -".
    std::string data;
};

class KV290LegacyNodeEmulated : public testing::Test
{
protected:
    // The ASSERT macros return from SetUp at the first failure. GoogleTest then skips the test
    // body but still runs TearDown, so TearDown must cope with a node that was never made.
    void SetUp() override
    {
        const std::unique_ptr<Emulation::ControlArea> control = Emulation::ControlArea::fromEnvironment();
        ASSERT_TRUE(control) << "not under the camera rig";
        const auto found = std::find_if(std::begin(boards), std::end(boards), [&](const LegacyBoard& b) {
            return control->camera().name == b.camera;
        });
        ASSERT_NE(found, std::end(boards)) << "not an older KV290 board";
        board = *found;
        ::setenv(Emulation::fpgaTransferLogVariable, logPath.c_str(), 1);
        // The log variable is already set here, so no transfer of the node can come before logging
        // is requested. The ids that follow carry the revision of the row, which is how the
        // descriptor store finds the matching test row.
        ASSERT_EQ(rigCommand("plug"), "ok");
        const HardwareIDs ids{Rows::vendor, Rows::product, board.revision, 0};
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        event.busNumber = boardBus;
        event.deviceNumber = boardAddress;
        event.hardwareIds = ids;
        // The node is made but not initialised. The test does that itself, so that its first
        // newTransfers call covers the initialisation.
        node = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
        ::unsetenv(Emulation::fpgaTransferLogVariable);
    }

    // The transfers logged since the last call.
    std::vector<LoggedTransfer> newTransfers()
    {
        std::vector<LoggedTransfer> transfers;
        std::ifstream file(logPath);
        std::string line;
        // The file is read from its start at each call, and the first m_seenLines lines are passed
        // over. After a call that returned 40 lines, the next one skips indices 0 to 39 and
        // returns from index 40 on. A file that cannot be opened gives an empty list.
        for (std::size_t i = 0; std::getline(file, line); ++i) {
            if (i < m_seenLines)
                continue;
            ++m_seenLines;
            LoggedTransfer transfer;
            transfer.line = line;
            std::istringstream fields(line);
            std::string direction, request, value, index;
            // Extraction stops quietly at the end of a short line and leaves the remaining parts
            // empty. Lines of another kind, such as those beginning with "frames", therefore still
            // become records, and find compares the raw line instead of these parts.
            fields >> direction >> request >> value >> index >> transfer.data;
            transfer.in = direction == "in";
            transfer.request = request + " " + value + " " + index;
            transfers.push_back(transfer);
        }
        return transfers;
    }

    // The lines that are no controller or EEPROM traffic: version, pins, the upload start.
    static std::vector<std::string> boardRequests(const std::vector<LoggedTransfer>& transfers)
    {
        std::vector<std::string> requests;
        // rfind with position 0 matches at the start only, so this drops the requests a4 and b4
        // and keeps the log's order.
        for (const LoggedTransfer& transfer : transfers)
            if (transfer.request.rfind("a4 ", 0) != 0 && transfer.request.rfind("b4 ", 0) != 0)
                requests.push_back((transfer.in ? "in " : "out ") + transfer.request);
        return requests;
    }

    // The index of the first line at or after from that begins with prefix, or the count of lines.
    static std::size_t find(const std::vector<LoggedTransfer>& transfers, const std::string& prefix,
                            std::size_t from = 0)
    {
        // Returning the count for "not found" lets searches be chained. A start at or beyond the
        // end finds nothing and returns the count again, so one missing step carries through to
        // the last result.
        for (std::size_t i = from; i < transfers.size(); ++i)
            if (transfers[i].line.rfind(prefix, 0) == 0)
                return i;
        return transfers.size();
    }

    LegacyBoard board{};
    ScratchDirectory scratch;
    // Initialised from scratch, so it has to stay declared after it: members are built in the
    // order of declaration.
    const std::string logPath = scratch.file("transfers");
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    // Declared after store, data and event, whose addresses initialize receives, so this reference
    // is released before those objects are destroyed.
    Utils::SmartPtr<Plugin::KV290DepthLegacyImpl> node;

private:
    // The number of log lines already handed out, which is what splits the one growing log into
    // the stages of the test.
    std::size_t m_seenLines = 0;
};

// The stages run in one test because they build on each other. Each ends with a newTransfers call,
// which both fetches the lines to check and moves the mark for the next stage, so dropping or
// moving a call would mix two stages.
TEST_F(KV290LegacyNodeEmulated, InitializesStartsAHandMadeConfigurationStreamsAndStops)
{
    EXPECT_EQ(store.getDepthFlags(), board.depthFlags);
    const auto* descriptor = dynamic_cast<const Core::DepthNodeDescriptor*>(store.getNodeDescriptor());
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->firmwareFileName, board.firmwareName);

    node->initialize(&event, &store, &data);
    EXPECT_EQ(node->getSerialNumber(), std::string("KV290L0") + std::to_string(board.revision));
    EXPECT_EQ(node->getImageRegistrationCalibration().depthIntrinsics.size(), 3u)
            << "the legacy layout's intrinsics of lens 1, from the legacy records";
    const std::vector<LoggedTransfer> initialization = newTransfers();
    ASSERT_FALSE(initialization.empty());
    EXPECT_EQ(initialization.front().request, "e0 0003 0000") << "the firmware version comes first";
    EXPECT_EQ(initialization.back().line, "out a1 0002 0000 -") << "the power goes off last";
    // In the a1 lines wValue is the pin and wIndex the level. Pin 9 goes low, pin 2 switches the
    // power on, pin 3 goes low and high, the upload starts, pin 7 is read for its acknowledge, and
    // pin 2 goes low again.
    const std::vector<std::string> expected{"in e0 0003 0000",  "out a1 0009 0000", "out a1 0002 0001",
                                            "out a1 0003 0000", "out a1 0003 0001", "in bb 0008 0000",
                                            "in a1 0007 0000",  "out a1 0002 0000"};
    EXPECT_EQ(boardRequests(initialization), expected) << "the built-in image at the initialisation";

    // A hand-made configuration with dealiasing: a sensor field, a controller register and the auxiliary
    // device in its list.
    auto* depth =
            new DepthConfiguration(FRAME_FORMAT_QVGA, 60, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                   false, Core::createFourCC(Core::FOURCC_I8IQ), 0x101, 0);
    depth->setModulationFrequencies(48.0F, 60.0F);
    depth->setDealiasing(true);
    // Traced into the log: controller register 25 is 0x19, hence "b4 0021 0019 1234". The write to
    // device 0x63 is looked for as value 00ab at controller register 0x2a, not under its own slave
    // address.
    depth->setCommands(
            {Command(Utils::makeCounted<IO::setI2CRegisterRequest>(0x42u, 2000u + 160u, 7u, 1u, 1u)),
             Command(Utils::makeCounted<IO::setI2CRegisterRequest>(0x21u, 25u, 0x1234u, 1u, 2u)),
             Command(Utils::makeCounted<IO::setI2CRegisterRequest>(0x63u, 5u, 0xABu, 1u, 1u))});
    // Takes over the object made with new. The raw pointer is used for the depth setters only,
    // before this line.
    const ConfigurationPtr configuration(depth);
    node->setConfiguration(configuration);
    node->startStreaming(configuration);
    const std::vector<LoggedTransfer> start = newTransfers();
    // Equal positions mean that the first upload start of this stage is the one the row names.
    EXPECT_EQ(find(start, std::string("in ") + board.dealiasedUploadStart), find(start, "in bb"))
            << "the image of the row's name, the built-in one without";
    // Each search begins where the previous one ended, so the final check that strobe lies inside
    // the list proves that all the steps are present and in this order. The first search starts at
    // the acknowledge, so a reset ahead of the upload does not count.
    const std::size_t reset = find(start, "out a1 0001 0001", find(start, "in a1 0007 0000"));
    const std::size_t listed = find(start, "out b4 0021 0019 1234", reset);
    const std::size_t auxiliary = find(start, "out b4 0021 002a 00ab", listed);
    // Goes to the same controller register 0x2a as the auxiliary write before it. Only the value
    // 0001 and the later position tell the two apart.
    const std::size_t handshake = find(start, "out b4 0021 002a 0001", auxiliary);
    const std::size_t powered = find(start, "out a1 0009 0001", handshake);
    const std::size_t strobe = find(start, "out b4 0021 0006", powered);
    ASSERT_LT(strobe, start.size()) << "reset, the list, the handshake, pin 9 and strobe 29 in that order";
    EXPECT_EQ(std::stoul(start[strobe].data, nullptr, 16) & 1, 1u) << "bit 0 of register 6";

    IO::VideoDeviceProxy& proxy = *node->getAVDeviceProxy();
    std::vector<uint8_t> frame(rawFrameBytes);
    int frames = 0;
    // Bounds the loop should the stream stall: 300 frames at the configured 60 per second take
    // about 5 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (frames < streamedFrames && std::chrono::steady_clock::now() < deadline) {
        long long timestamp = 0;
        int bytes = 0;
        // Any answer but 1 brought no frame and is tried again until the deadline, so a slow start
        // of the stream is no failure.
        if (proxy.readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes) != 1)
            continue;
        ASSERT_EQ(bytes, rawFrameBytes);
        ++frames;
    }
    EXPECT_EQ(frames, streamedFrames);
    const std::vector<LoggedTransfer> streamed = newTransfers();
    const std::size_t firstFrame = find(start, "frames");
    // The stream already runs when the start's lines are fetched, so the first "frames" line may
    // fall into either stage. In the start stage it must follow the strobe. Otherwise it must
    // appear in the lines fetched after the loop.
    EXPECT_TRUE(firstFrame < start.size() ? firstFrame > strobe : find(streamed, "frames") < streamed.size())
            << "frames only once the stream is enabled";

    node->stopStreaming(0);
    const std::vector<LoggedTransfer> stop = newTransfers();
    ASSERT_FALSE(stop.empty());
    EXPECT_LT(find(stop, "out a1 0009 0000"), stop.size());
    EXPECT_EQ(stop.back().line, "out a1 0002 0000 -") << "the power goes off last";
}

} // namespace
} // namespace Kestravion::Test
