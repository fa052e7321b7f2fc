// The KV170v2 and generic colour nodes through the real V4L2 back end on the emulated KV150 colour node: a
// start proves frames flow, and the frames read afterwards equal the emulator's source in size and bytes.
#include "plugins/nodes/NodePluginTest.h"

#include "camera-model/frames/ColorFrames.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// The KV150's colour function in the product descriptor store.
constexpr HardwareIDs kv150Color{0x6D1A, 0x8000, 1, 0};

// One test case: which node plug-in runs and which pixel format it is asked to stream.
struct Stream
{
    GUID node;
    CompressionType compression;
};

class EmulatedColorNode : public EmulatedCameraTest, public testing::WithParamInterface<Stream>
{
protected:
    // A failed ASSERT only leaves this function, possibly before m_node is set. GoogleTest still
    // runs TearDown then, which is why the pointer is tested there.
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        // The row must be selected before initialize, which receives the store.
        ASSERT_TRUE(m_store.selectNodeDescriptor(kv150Color, Core::PROFILE_STREAMING));
        m_node = Core::PluginImplPtr<Core::ColorNodeInterface>(GetParam().node);
        ASSERT_TRUE(m_node);
        Core::NodeEvent event(nullptr);
        event.devicePath = "/dev/video1";
        event.hardwareIds = kv150Color;
        m_node->initialize(&event, &m_store, nullptr);
    }

    void TearDown() override
    {
        if (m_node)
            m_node->dispose();
    }

    Core::ColorNodeInterface& node() { return *m_node; }

private:
    WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore m_store;
    // Declared after the store so that it is destroyed first: the node was given the store's
    // address.
    Core::PluginImplPtr<Core::ColorNodeInterface> m_node;
};

TEST_P(EmulatedColorNode, FramesAfterTheStartAreTheEmulatorsSource)
{
    const ColorBars bars(640, 480);
    // The expected bytes are built from the same 640 by 480 bars in the stream's own format. For
    // MJPEG, the comparison is with frames that lack their Huffman tables.
    const std::vector<uint8_t> source = GetParam().compression == COMPRESSION_TYPE_YUY2
                                                ? yuy2Frame(bars)
                                                : withoutHuffmanTables(mjpegFrame(bars));
    node().startStreaming(Utils::makeCounted<ColorConfiguration>(
                                  FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, GetParam().compression),
                          node().getDefaultCameraControls());

    // Larger than a frame needs: YUY2 at this size takes 640 * 480 * 2 = 614400 bytes. The length
    // of each frame comes from bytes.
    std::vector<uint8_t> frame(2764800);
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        long long timestamp = 0;
        int bytes = 0;
        ASSERT_EQ(node().getAVDeviceProxy()->readBuffer(frame.data(), static_cast<int>(frame.size()),
                                                        &timestamp, &bytes),
                  1);
        // Checked before the contents because the buffer keeps its full size, so a short frame
        // would leave older bytes to be compared.
        ASSERT_EQ(bytes, static_cast<int>(source.size()));
        EXPECT_TRUE(std::equal(source.begin(), source.end(), frame.begin()));
    }
    node().stopStreaming();
}

INSTANTIATE_TEST_SUITE_P(Streams, EmulatedColorNode,
                         testing::Values(Stream{kv170v2ColorGUID, COMPRESSION_TYPE_YUY2},
                                         Stream{kv170v2ColorGUID, COMPRESSION_TYPE_MJPEG},
                                         Stream{genericColorGUID, COMPRESSION_TYPE_YUY2},
                                         Stream{genericColorGUID, COMPRESSION_TYPE_MJPEG}),
                         [](const testing::TestParamInfo<Stream>& info) {
                             // The parentheses are needed because + binds tighter than the
                             // conditional operator. The names come out as KV170v2Yuy2 or
                             // GenericMjpeg.
                             return std::string(info.param.node == kv170v2ColorGUID ? "KV170v2" : "Generic") +
                                    (info.param.compression == COMPRESSION_TYPE_YUY2 ? "Yuy2" : "Mjpeg");
                         });

} // namespace
} // namespace Kestravion::Test
