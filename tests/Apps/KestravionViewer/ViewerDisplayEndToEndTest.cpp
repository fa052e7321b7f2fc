// The whole viewer on the emulated KV150 in both modes, on a display server whose GL draws the buffer
// windows: the frozen Depth, Color and Vertices Floating Point windows show the pictures display_reference.py
// computes from their frozen maps and the palette file, and closing the windows switches their maps off.
#include "ViewerDisplayEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/MdiArea.h"
#include "render/BufferDisplayWidget.h"
#include "render/DisplayWidget.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Property.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// The colour node's YUYV frames by capture time, kept by a handler connected after the viewer's, so the
// frame behind the frozen colour texture can be found: the slot keeps only the converted picture.
class ColorFrameRecorder
{
public:
    void sample(ColorNode, ColorNode::NewSampleReceived2Data data)
    {
        Color::SampleData& sample = data.sampleData;
        const Pointer<std::uint8_t> map = sample.getColorMap();
        const std::uint8_t* bytes = map;
        if (!bytes)
            return;
        const bool yuyv = sample.getCaptureConfiguration().compression != COMPRESSION_TYPE_MJPEG;
        std::lock_guard lock(m_mutex);
        // Frames keep coming while frozen, and would push the frozen one out: the frames after the freeze
        // are kept only as far as a freeze between the viewer's handler and this one needs.
        if (m_session && m_session->isFrozen() && m_framesWhileFrozen++ >= 2)
            return;
        m_frames.push_back({static_cast<std::int64_t>(sample.getTimeOfCapture()),
                            yuyv,
                            {bytes, bytes + static_cast<std::size_t>(map.size())}});
        // The display shows one of the last frames stored before the freeze.
        if (m_frames.size() > 6)
            m_frames.pop_front();
    }

    // Starts a recording of the session's colour frames.
    void start(const KestravionSession* session)
    {
        std::lock_guard lock(m_mutex);
        m_session = session;
        m_framesWhileFrozen = 0;
        m_frames.clear();
    }

    // The YUYV bytes captured at the time, or nothing (not kept, or not YUYV).
    std::vector<std::uint8_t> find(std::int64_t timeOfCapture)
    {
        std::lock_guard lock(m_mutex);
        for (const Frame& frame : m_frames) {
            if (frame.timeOfCapture == timeOfCapture && frame.yuyv)
                return frame.bytes;
        }
        return {};
    }

    using Handler = MethodHandler<ColorNode, ColorNode::NewSampleReceived2Data, ColorFrameRecorder>;
    // The event owns what it is given.
    Handler* handler() { return std::make_unique<Handler>(this, &ColorFrameRecorder::sample).release(); }

private:
    struct Frame
    {
        std::int64_t timeOfCapture;
        bool yuyv;
        std::vector<std::uint8_t> bytes;
    };
    std::mutex m_mutex;
    const KestravionSession* m_session = nullptr;
    int m_framesWhileFrozen = 0;
    std::deque<Frame> m_frames;
};

// Lives for the process: the event thread may still run its handler when a failed case returns.
ColorFrameRecorder recorder;

// The frozen views' pictures and maps, and the checker's verdict on them.
class FrozenViewCheck
{
public:
    // Saves the picture without its rows' padding and adds its case for the checker.
    void savePicture(const std::string& name, const QImage& grabbed, QJsonObject parameters)
    {
        const QImage picture = grabbed.convertToFormat(QImage::Format_RGB888);
        std::string rows;
        for (int y = 0; y < picture.height(); ++y)
            rows.append(reinterpret_cast<const char*>(picture.constScanLine(y)),
                        static_cast<std::size_t>(picture.width()) * 3);
        writeFile(m_output.file(name + ".rgb"), rows.data(), rows.size());
        parameters["name"] = QString::fromStdString(name);
        parameters["viewWidth"] = picture.width();
        parameters["viewHeight"] = picture.height();
        m_cases.append(parameters);
    }

    // The frozen views' maps, pictures and cases: each view drawn again from its buffer's display slot and
    // grabbed, with the slot's map saved beside it. False when a late sample flipped a slot meanwhile.
    bool saveFrozenViews(const std::array<BufferSubWindow*, 3>& windows)
    {
        m_cases = QJsonArray();
        std::array<int, 3> writeSlots{};
        for (std::size_t i = 0; i < windows.size(); ++i)
            writeSlots[i] = windows[i]->getBuffer()->writeSlot;
        for (BufferSubWindow* window : windows) {
            BufferData* buffer = window->getBuffer();
            BufferDisplayFrame* content = dynamic_cast<BufferDisplayFrame*>(window->widget());
            DisplayWidget* view = content->displayWidget();
            view->updateGL();
            const QImage picture = view->grabFrameBuffer();
            // As the display reads it: a flip waits, and shows in the write slot's index afterwards.
            Kestravion::Utils::Threading::AutoLock lock(buffer->mutex);
            const BufferData::Slot& slot = buffer->displayedSlot();
            const std::size_t pixels =
                    static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height);
            QJsonObject parameters{{"imageWidth", slot.width}, {"imageHeight", slot.height}};
            const std::string name = buffer->getTypeName().remove(' ').toStdString();
            const std::string map = name + ".bin";
            parameters["map"] = QString::fromStdString(map);
            switch (buffer->type) {
            case BufferType::Depth:
                parameters["kind"] = "depth";
                parameters["range"] =
                        static_cast<double>(static_cast<DepthNodeData*>(buffer->nodeData)->range);
                writeFile(m_output.file(map), slot.data, pixels * 2);
                break;
            case BufferType::Color: {
                parameters["kind"] = "yuyv";
                const std::vector<std::uint8_t> frame = recorder.find(slot.timeOfCapture);
                EXPECT_GE(frame.size(), pixels * 2) << "no YUYV frame captured at " << slot.timeOfCapture;
                writeFile(m_output.file(map), frame.data(), frame.size());
                break;
            }
            default: {
                const CameraPose camera = dynamic_cast<BufferDisplayWidget*>(content)->getCamera();
                parameters["kind"] = "cloud";
                parameters["clipped"] = true;
                parameters["camera"] = QJsonArray{camera.targetX,  camera.targetY, camera.targetZ,
                                                  camera.distance, camera.pan,     camera.tilt};
                parameters["ySign"] =
                        static_cast<DepthNodeData*>(buffer->nodeData)->coordinateSystem == 1 ? -1 : 1;
                writeFile(m_output.file(map), slot.data, pixels * 3 * sizeof(float));
                break;
            }
            }
            savePicture(name, picture, parameters);
        }
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (windows[i]->getBuffer()->writeSlot != writeSlots[i])
                return false;
        }
        return true;
    }

    // Runs the checker over the saved cases with the palette the viewer loaded.
    void check()
    {
        const QByteArray cases = QJsonDocument(m_cases).toJson();
        writeFile(m_output.file("cases.json"), cases.constData(), static_cast<std::size_t>(cases.size()));
        QFile palette(":/palettes/closepalette.xml");
        ASSERT_TRUE(palette.open(QIODevice::ReadOnly));
        const QByteArray xml = palette.readAll();
        writeFile(m_output.file("palette.xml"), xml.constData(), static_cast<std::size_t>(xml.size()));
        const CommandResult result = runCommand("/usr/bin/python3 " + viewerTestFile("display_reference.py") +
                                                " " + m_output.path() + " " + m_output.file("palette.xml"));
        EXPECT_EQ(result.status, 0) << result.output;
    }

private:
    ScratchDirectory m_output;
    QJsonArray m_cases;
};

TEST_P(ViewerDisplayEndToEndTest, FrozenDepthColorAndVertexWindowsShowTheirMapsAndClosingSwitchesTheMapsOff)
{
    NodeData* depthNode = depth();
    NodeData* color = colorNode();
    ASSERT_NE(color, nullptr);
    depthNode->node.as<DepthNode>().setEnableDepthMap(false);
    ASSERT_NO_FATAL_FAILURE(registerNode(depthNode));
    ASSERT_NO_FATAL_FAILURE(registerNode(color));
    press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Streaming"; }, 10000));

    // Opened while streaming, each window switches its map on.
    const BufferType types[] = {BufferType::Depth, BufferType::Color, BufferType::VerticesFloatingPoint};
    std::array<BufferData*, 3> buffers{};
    std::array<BufferSubWindow*, 3> windows{};
    std::vector<QPointer<BufferSubWindow>> shown;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        BufferData* buffer = (types[i] == BufferType::Color ? color : depthNode)->findBuffer(types[i]);
        ASSERT_NE(buffer, nullptr) << bufferTypeName(types[i]).toStdString();
        buffers[i] = buffer;
        windows[i] = openBufferWindow(form().mdiArea, buffer);
        windows[i]->resize(320, 260);
        auto* content = dynamic_cast<BufferDisplayWidget*>(windows[i]->widget());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->isThreeD(), types[i] == BufferType::VerticesFloatingPoint);
        if (content->isThreeD())
            content->setCameraView(0);
        shown.emplace_back(windows[i]);
        EXPECT_TRUE(Property<bool>::getValue(buffer->nodeData->node,
                                             buffer->getEnablePropertyName().toStdString().c_str()));
    }
    // After the viewer's handler, which the Color window connected.
    recorder.start(&holder());
    color->node.as<ColorNode>().newSampleReceived2Event().connect(recorder.handler());
    // Each buffer holds a frame that arrived after its map was switched on, and its view has drawn one.
    const auto drawing = [&] {
        for (const BufferData* buffer : buffers) {
            if (buffer->noData || buffer->frameCount < 2 || buffer->paintCount < 1)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(drawing, 10000)) << "a window shows no stream";

    press(Qt::Key_F6);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Frozen"; }, 10000));
    // A sample already in its handler at the freeze may still flip a slot once: then the views are saved
    // again.
    FrozenViewCheck views;
    bool steady = false;
    for (int attempt = 0; attempt < 5 && !steady; ++attempt)
        steady = views.saveFrozenViews(windows);
    EXPECT_TRUE(steady) << "the frozen slots kept changing";
    views.check();

    for (BufferSubWindow* window : windows)
        window->close();
    const auto closed = [&] {
        return std::all_of(shown.begin(), shown.end(), [](const auto& window) { return window.isNull(); });
    };
    EXPECT_TRUE(QTest::qWaitFor(closed, 5000));
    for (BufferData* buffer : buffers) {
        EXPECT_FALSE(Property<bool>::getValue(buffer->nodeData->node,
                                              buffer->getEnablePropertyName().toStdString().c_str()))
                << buffer->getTypeName().toStdString();
        EXPECT_FALSE(holder().isDisplayed(buffer));
    }
    color->node.as<ColorNode>().newSampleReceived2Event().disconnect(recorder.handler());
    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
}

// The cases of the hover and the interaction walk are in ViewerInteractionEndToEndTest.cpp.
INSTANTIATE_TEST_SUITE_P(Standalone, ViewerDisplayEndToEndTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerDisplayEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
