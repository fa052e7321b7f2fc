// The display widgets as a person sees them, under Xvfb with real GL: the pictures a depth, colour and vertex
// buffer give, the region of interest, the read-outs, the deviation summary and the 3-D camera's limits.
// The test fills the buffers from synthetic maps as the sample handlers do, saves maps and pictures, and a
// Python checker computes each expected picture from the maps and the palette file.
#include "ViewerTestSupport.h"

#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/Preferences.h"
#include "app/RefCounted.h"
#include "render/BufferDisplayWidget.h"
#include "render/DepthPalette.h"
#include "render/DisplayHost.h"
#include "render/DisplayWidget.h"
#include "render/StandardDeviationDisplayWidget.h"
#include "render/YuyvConversion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace Kestravion::Test {
namespace {

using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;

// The context holder and main window as the display widgets see them.
class TestHost : public DisplayHost
{
public:
    int getStreamingState() const override { return state; }
    Mutex& depthStatisticsMutex() override { return statistics; }
    Mutex& paletteMutex() override { return palette; }
    bool isViewMirrored() const override { return mirrored; }
    BaseBufferDisplayWidget* findDisplayWidget(const BufferData& buffer) override
    {
        const auto found = views.find(&buffer);
        return found == views.end() ? nullptr : found->second;
    }
    void markNodeViewsDirty(const NodeData& node) override
    {
        for (const auto& [buffer, view] : views) {
            if (buffer->nodeData == &node)
                view->markDirty();
        }
    }
    long long getRelativeTime(long long time) const override { return time; }

    int state = Frozen;
    bool mirrored = false;
    Mutex statistics;
    Mutex palette;
    std::map<const BufferData*, BaseBufferDisplayWidget*> views;
};

constexpr int Width = 160;
constexpr int Height = 120;
constexpr float Range = 4.99654f;

QPointF centreOf(const DisplayWidget& widget, int imageX, int imageY)
{
    return {(imageX + 0.5) * widget.width() / Width, (imageY + 0.5) * widget.height() / Height};
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), button, buttons, keys);
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The mouse comes over the widget, which then follows it without a button held.
void sendEnter(QWidget* widget)
{
    QEnterEvent event{QPointF(), QPointF(), QPointF()};
    QApplication::sendEvent(widget, &event);
}

// What the view's information line reads.
std::string infoLine(const QWidget& view)
{
    return view.findChild<QLabel*>("interactiveInfoLabel")->text().toStdString();
}

void drag(QWidget* widget, const QPointF& from, const QPointF& to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

class DisplayWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Mesa unloads its software driver when the application closes its display at exit, before the
        // leak check runs; kept loaded, what the driver keeps to the end shows under its own name, which
        // lsan.supp names.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        useScratchSettings();
        viewerTestApplication();
        initYuvTables();
    }

    DisplayWidgetTest()
    {
        Preferences::remove("view2d");
        Preferences::remove("view3d");
        Preferences::remove("cameraView");
        m_device =
                RefCounted::create<DeviceData>(Kestravion::Device(), std::vector<Kestravion::PropertyBase>());
        m_node = RefCounted::create<DepthNodeData>(Kestravion::Node(), m_device,
                                                   std::vector<Kestravion::PropertyBase>(), nullptr, nullptr,
                                                   Range);
        m_device->nodes.push_back(m_node);
        m_palette = loadXmlPalette(":/palettes/closepalette.xml");
    }

    ~DisplayWidgetTest() override
    {
        m_views.clear();
        m_node->unref();
        m_device->unref();
    }

    BufferData* addBuffer(BufferType type)
    {
        auto* buffer = RefCounted::create<BufferData>(m_node, type);
        m_node->addBuffer(buffer);
        return buffer;
    }

    // A shown view of the buffer.
    template <typename View>
    View& open(BufferData* buffer)
    {
        auto view = std::make_unique<View>(m_host);
        View& shown = *view;
        shown.setBufferData(buffer);
        m_host.views[buffer] = &shown;
        shown.resize(420, 560);
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
        m_views.push_back(std::move(view));
        return shown;
    }

    static QImage paint(DisplayWidget& widget)
    {
        widget.updateGL();
        return widget.grabFrameBuffer().convertToFormat(QImage::Format_RGB888);
    }

    // Fills the write slot as the sample handler does, then flips it to the display side.
    void store(BufferData& buffer, int width, int height, const void* map, std::size_t bytes,
               const std::function<void(Texture&)>& convert)
    {
        BufferData::Slot& slot = buffer.writingSlot();
        ASSERT_LE(bytes, slot.size);
        slot.width = width;
        slot.height = height;
        std::memcpy(slot.data, map, bytes);
        slot.texture.setSize(width, height);
        convert(slot.texture);
        AutoLock statistics(m_host.statistics);
        AutoLock lock(buffer.mutex);
        buffer.flipWriteSlot();
    }

    void storeDepth(BufferData& buffer, const std::vector<std::int16_t>& map)
    {
        store(buffer, Width, Height, map.data(), map.size() * 2,
              [&](Texture& texture) { texture.fromDepthScaled(map.data(), *m_palette, Range); });
    }

    // Saves the picture and adds a case for the checker.
    void save(const char* name, const QImage& picture, QJsonObject parameters)
    {
        // Rows without their padding.
        std::string rows;
        for (int y = 0; y < picture.height(); ++y)
            rows.append(reinterpret_cast<const char*>(picture.constScanLine(y)),
                        static_cast<std::size_t>(picture.width()) * 3);
        writeFile(m_output.file(std::string(name) + ".rgb"), rows.data(), rows.size());
        parameters["name"] = name;
        if (!parameters.contains("imageWidth")) {
            parameters["imageWidth"] = Width;
            parameters["imageHeight"] = Height;
        }
        parameters["viewWidth"] = picture.width();
        parameters["viewHeight"] = picture.height();
        m_cases.append(parameters);
    }

    void saveMap(const char* name, const void* data, std::size_t bytes)
    {
        writeFile(m_output.file(name), data, bytes);
    }

    // Runs the checker over every saved case.
    void check()
    {
        const QByteArray cases = QJsonDocument(m_cases).toJson();
        writeFile(m_output.file("cases.json"), cases.constData(), static_cast<std::size_t>(cases.size()));
        const CommandResult result =
                runCommand("/usr/bin/python3 " + viewerTestFile("display_reference.py") + " " +
                           m_output.path() + " " + viewerTestFile("closepalette.xml"));
        EXPECT_EQ(result.status, 0) << result.output;
    }

    static std::vector<std::int16_t> depthRamp()
    {
        // A ramp over the whole range with a flag in each corner, so the flag colours show too.
        std::vector<std::int16_t> map(Width * Height);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x)
                map[y * Width + x] = static_cast<std::int16_t>((x * 37 + y * 211) % 5000);
        }
        map[0] = 32001;
        map[Width - 1] = 32002;
        map[(Height - 1) * Width] = 32003;
        map[Height * Width - 1] = 32004;
        return map;
    }

    TestHost m_host;
    DeviceData* m_device;
    DepthNodeData* m_node;
    std::unique_ptr<DepthPalette> m_palette;
    std::vector<std::unique_ptr<BaseBufferDisplayWidget>> m_views;
    ScratchDirectory m_output;
    QJsonArray m_cases;
};

TEST_F(DisplayWidgetTest, DepthViewShowsThePaletteImageMirroredAndGreyWithoutData)
{
    BufferData* depth = addBuffer(BufferType::Depth);
    BufferData* empty = addBuffer(BufferType::Phase);
    auto& view = open<BufferDisplayWidget>(depth);
    auto& emptyView = open<BufferDisplayWidget>(empty);
    ASSERT_FALSE(view.isThreeD());
    const std::vector<std::int16_t> map = depthRamp();
    saveMap("depth.bin", map.data(), map.size() * 2);
    storeDepth(*depth, map);

    save("depth", paint(*view.displayWidget()), {{"kind", "depth"}, {"map", "depth.bin"}, {"range", Range}});
    m_host.mirrored = true;
    save("mirrored", paint(*view.displayWidget()),
         {{"kind", "depth"}, {"map", "depth.bin"}, {"range", Range}, {"mirrored", true}});
    m_host.mirrored = false;
    // A buffer that has had no frame yet, and any view while streaming is stopped.
    save("nodata", paint(*emptyView.displayWidget()), {{"kind", "grey"}});
    m_host.state = DisplayHost::Stopped;
    save("stopped", paint(*view.displayWidget()), {{"kind", "grey"}});
    m_host.state = DisplayHost::Frozen;
    // Unregistered, the view turns grey under a red line.
    view.updateRegistration(m_node);
    auto* line = view.findChild<QLabel*>("interactiveInfoLabel");
    EXPECT_EQ(line->text().toStdString(), "Node not registered");
    EXPECT_EQ(line->palette().color(QPalette::Active, QPalette::WindowText), QColor(0xFF0000));
    save("unregistered", paint(*view.displayWidget()), {{"kind", "grey"}});
    m_node->registered = true;
    view.updateRegistration(m_node);
    EXPECT_EQ(infoLine(view), "");
    check();
}

// The software GL driver takes a window's size when the context is bound and at a swap: the first frame after
// the view grew is drawn whole at the new size all the same.
TEST_F(DisplayWidgetTest, TheFirstFrameAfterTheViewGrewShowsTheWholePicture)
{
    BufferData* depth = addBuffer(BufferType::Depth);
    auto& view = open<BufferDisplayWidget>(depth);
    const std::vector<std::int16_t> map = depthRamp();
    saveMap("depth.bin", map.data(), map.size() * 2);
    storeDepth(*depth, map);
    DisplayWidget& widget = *view.displayWidget();
    save("before", paint(widget), {{"kind", "depth"}, {"map", "depth.bin"}, {"range", Range}});
    const QSize before = widget.size();
    view.resize(520, 700);
    ASSERT_GT(widget.width(), before.width());
    ASSERT_GT(widget.height(), before.height());
    save("grown", paint(widget), {{"kind", "depth"}, {"map", "depth.bin"}, {"range", Range}});
    check();
}

TEST_F(DisplayWidgetTest, ColorViewShowsTheYuyvFrameThroughTheTables)
{
    BufferData* color = addBuffer(BufferType::Color);
    auto& view = open<BufferDisplayWidget>(color);
    std::vector<unsigned char> yuyv(Width * Height * 2);
    for (std::size_t i = 0; i < yuyv.size(); ++i)
        yuyv[i] = static_cast<unsigned char>((i * 7919 + i / 320 * 31) & 0xff);
    saveMap("color.yuyv", yuyv.data(), yuyv.size());
    BufferData::Slot& slot = color->writingSlot();
    slot.width = Width;
    slot.height = Height;
    slot.texture.setSize(Width, Height);
    slot.texture.convertYuyv(yuyv.data());
    {
        AutoLock lock(color->mutex);
        color->flipWriteSlot();
    }
    save("color", paint(*view.displayWidget()), {{"kind", "yuyv"}, {"map", "color.yuyv"}});

    // The read-out names the pixel's colour as the picture shows it.
    DisplayWidget& widget = *view.displayWidget();
    const unsigned char* pixels = color->displayedSlot().texture.pixels() + (7 * Width + 5) * 3;
    sendEnter(&widget);
    sendMouse(&widget, QEvent::MouseMove, centreOf(widget, 5, 7), Qt::NoButton, Qt::NoButton);
    widget.updateInteractiveInfo();
    EXPECT_EQ(infoLine(view), QString("(5,7) #%1")
                                      .arg(pixels[2] << 16 | pixels[1] << 8 | pixels[0], 6, 16, QChar(' '))
                                      .toStdString());
    check();
}

TEST_F(DisplayWidgetTest, RegionDraggedEitherWayIsTheSameAndDrawnInTheRoiColour)
{
    Preferences::setRoiColor(0x20c040);
    BufferData* depth = addBuffer(BufferType::Depth);
    auto& view = open<BufferDisplayWidget>(depth);
    DisplayWidget& widget = *view.displayWidget();
    const std::vector<std::int16_t> map = depthRamp();
    saveMap("depth.bin", map.data(), map.size() * 2);
    storeDepth(*depth, map);

    drag(&widget, centreOf(widget, 20, 15), centreOf(widget, 110, 90));
    sendLeave(&widget);
    const NodeData::Roi leftToRight = m_node->roi;
    EXPECT_EQ(leftToRight.left, 20);
    EXPECT_EQ(leftToRight.top, 15);
    EXPECT_EQ(leftToRight.right, 110);
    EXPECT_EQ(leftToRight.bottom, 90);
    const QImage first = paint(widget);

    sendMouse(&widget, QEvent::MouseButtonDblClick, centreOf(widget, 50, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(m_node->roi.isValid());
    drag(&widget, centreOf(widget, 110, 90), centreOf(widget, 20, 15));
    sendLeave(&widget);
    EXPECT_EQ(m_node->roi.left, leftToRight.left);
    EXPECT_EQ(m_node->roi.top, leftToRight.top);
    EXPECT_EQ(m_node->roi.right, leftToRight.right);
    EXPECT_EQ(m_node->roi.bottom, leftToRight.bottom);
    const QImage second = paint(widget);
    EXPECT_TRUE(first == second);
    save("roi", second,
         {{"kind", "depth"},
          {"map", "depth.bin"},
          {"range", Range},
          {"roi", QJsonArray{20, 15, 110, 90}},
          {"roiColor", 0x20c040}});

    // Dragged past the widget's edge, the region stops at the image's.
    drag(&widget, centreOf(widget, 150, 100), QPointF(widget.width() + 40, widget.height() + 40));
    sendLeave(&widget);
    EXPECT_EQ(m_node->roi.right, Width - 1);
    EXPECT_EQ(m_node->roi.bottom, Height - 1);
    check();
}

// While a region is dragged either way, one line names its corner and size, with plain spaces.
TEST_F(DisplayWidgetTest, RegionBeingDraggedIsNamedInOneLine)
{
    BufferData* depth = addBuffer(BufferType::Depth);
    auto& view = open<BufferDisplayWidget>(depth);
    DisplayWidget& widget = *view.displayWidget();
    storeDepth(*depth, depthRamp());
    const std::pair<QPoint, QPoint> drags[] = {{{20, 15}, {110, 90}}, {{110, 90}, {20, 15}}};
    for (const auto& [from, to] : drags) {
        sendMouse(&widget, QEvent::MouseButtonPress, centreOf(widget, from.x(), from.y()), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(&widget, QEvent::MouseMove, centreOf(widget, to.x(), to.y()), Qt::NoButton, Qt::LeftButton);
        widget.updateInteractiveInfo();
        EXPECT_EQ(infoLine(view), "ROI selection : X,Y = (20,15)     W,H = (91,76)");
        sendMouse(&widget, QEvent::MouseButtonRelease, centreOf(widget, to.x(), to.y()), Qt::LeftButton,
                  Qt::NoButton);
    }
}

// The lines under a depth node's view, with plain spaces: the acceleration and the IMU reading, three
// decimals each.
TEST_F(DisplayWidgetTest, MotionLinesReadAsWritten)
{
    auto& view = open<BufferDisplayWidget>(addBuffer(BufferType::Depth));
    view.setAcceleration(0.5f, -9.81f, 0.0f);
    EXPECT_EQ(view.findChild<QLabel*>("accelerationLabel")->text().toStdString(), "0.500 -9.810 0.000");
    view.setImuData(-12.345f, 0.5f, -0.25f, 1.0f, 123456, 3);
    EXPECT_EQ(view.findChild<QLabel*>("imuDataLabel")->text().toStdString(),
              "-12.345 0.500 -0.250 1.000 (last error: 123456 - accuracy: 3)");
}

TEST_F(DisplayWidgetTest, HoveringReadsTheDepthValueOrItsFlag)
{
    BufferData* depth = addBuffer(BufferType::Depth);
    auto& view = open<BufferDisplayWidget>(depth);
    DisplayWidget& widget = *view.displayWidget();
    std::vector<std::int16_t> map = depthRamp();
    map[40 * Width + 30] = 32000;
    map[41 * Width + 30] = 32001;
    storeDepth(*depth, map);
    struct Case
    {
        int x, y;
        const char* text;
    };
    const Case cases[] = {
            {30, 40, "(30,40) 32000mm"},
            {30, 41, "(30,41) Low confidence"},
            {Width - 1, Height - 1, "(159,119) Kamikaze"},
            {3, 2, nullptr},
    };
    sendEnter(&widget);
    for (const Case& hover : cases) {
        sendMouse(&widget, QEvent::MouseMove, centreOf(widget, hover.x, hover.y), Qt::NoButton, Qt::NoButton);
        widget.updateInteractiveInfo();
        const QString expected = hover.text ? QString(hover.text)
                                            : QString("(%1,%2) %3mm")
                                                      .arg(hover.x)
                                                      .arg(hover.y)
                                                      .arg(map[hover.y * Width + hover.x]);
        EXPECT_EQ(infoLine(view), expected.toStdString());
    }
    // Mirrored, the same place on screen reads the pixel across the image.
    m_host.mirrored = true;
    sendMouse(&widget, QEvent::MouseMove, centreOf(widget, Width - 1 - 30, 40), Qt::NoButton, Qt::NoButton);
    widget.updateInteractiveInfo();
    EXPECT_EQ(infoLine(view), "(30,40) 32000mm");
    m_host.mirrored = false;
    // Stopped, the grey picture leaves the line as it was.
    m_host.state = DisplayHost::Stopped;
    sendMouse(&widget, QEvent::MouseMove, centreOf(widget, 3, 2), Qt::NoButton, Qt::NoButton);
    paint(widget);
    EXPECT_EQ(infoLine(view), "(30,40) 32000mm");
    m_host.state = DisplayHost::Frozen;
    sendLeave(&widget);
    EXPECT_EQ(infoLine(view), "");
}

TEST_F(DisplayWidgetTest, AudioViewIsNeverMirroredAndShowsItsPlayCursor)
{
    auto* audioNode = RefCounted::create<AudioNodeData>(
            Kestravion::Node(), m_device, std::vector<Kestravion::PropertyBase>(), nullptr, nullptr);
    auto* audio = RefCounted::create<BufferData>(audioNode, BufferType::Audio);
    audioNode->addBuffer(audio);
    std::vector<std::int16_t> samples(2 * 2400);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
                static_cast<std::int16_t>(std::lround(20000.0 * std::sin(static_cast<double>(i) * 0.01)));
    BufferData::Slot& slot = audio->writingSlot();
    slot.texture.setSize(1280, 256);
    slot.texture.drawAudioWaveform(samples.data(), 2400, 400, true, false);
    saveMap("audio.rgba", slot.texture.pixels(), 1280 * 256 * 4);
    const int cursor = slot.texture.writeColumn();
    {
        AutoLock lock(audio->mutex);
        audio->flipWriteSlot();
    }
    auto& view = open<BufferDisplayWidget>(audio);
    m_host.mirrored = true;
    save("audio", paint(*view.displayWidget()),
         {{"kind", "texture"},
          {"map", "audio.rgba"},
          {"imageWidth", 1280},
          {"imageHeight", 256},
          {"cursor", cursor}});
    // Presses and double clicks on it leave the node's region alone.
    DisplayWidget& widget = *view.displayWidget();
    drag(&widget, QPointF(10, 10), QPointF(100, 100));
    sendMouse(&widget, QEvent::MouseButtonDblClick, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(audioNode->roi.isValid());
    m_views.clear();
    audioNode->unref();
    check();
}

TEST_F(DisplayWidgetTest, DepthSigmaShowsNoRegionThenTheRegionAndAGrowingPopulation)
{
    BufferData* depth = addBuffer(BufferType::DepthFloatingPoint);
    BufferData* sigma = addBuffer(BufferType::DepthSigma);
    auto& depthView = open<BufferDisplayWidget>(depth);
    auto& sigmaView = open<StandardDeviationDisplayWidget>(sigma);
    const auto text = [&](const char* name) { return sigmaView.findChild<QLabel*>(name)->text(); };

    sigmaView.showStatistics(*sigma);
    EXPECT_EQ(text("roiLabel"), "No ROI selected");
    EXPECT_EQ(text("populationSizeLabel"), "-");

    std::vector<float> metres(Width * Height, 1.0f);
    store(*depth, Width, Height, metres.data(), metres.size() * 4,
          [&](Texture& texture) { texture.fromFloatScaled(metres.data(), *m_palette, Range); });
    DisplayWidget& widget = *depthView.displayWidget();
    drag(&widget, centreOf(widget, 10, 20), centreOf(widget, 19, 24));
    sendLeave(&widget);
    const NodeData::Roi roi = m_node->roi;
    const int roiWidth = roi.right - roi.left + 1;
    const int roiHeight = roi.bottom - roi.top + 1;
    ASSERT_EQ(roiWidth, 10);
    ASSERT_EQ(roiHeight, 5);

    // Frames alternate between 1.0 and 1.5 m, as the sample handler feeds them.
    StandardDeviation& deviation = m_node->depthDeviation;
    for (int frame = 1; frame <= 3; ++frame) {
        {
            AutoLock lock(m_host.palette);
            std::fill_n(deviation.writeFrame(), deviation.valueCount(), frame % 2 ? 1.0f : 1.5f);
            deviation.advance();
            deviation.compute();
        }
        store(*sigma, roiWidth, roiHeight, deviation.getSigmaImage(), deviation.valueCount() * 4,
              [&](Texture& texture) {
                  texture.fromFloatLinear(deviation.getSigmaImage(), *m_palette, Range);
              });
        sigmaView.showStatistics(*sigma);
        EXPECT_EQ(text("populationSizeLabel"), QString("%1/100").arg(frame));
        EXPECT_EQ(text("roiLabel"), "X,Y = (10, 20)     W,H = (10, 5)");
    }
    // Two of the three frames read 1.0 m and one 1.5 m: the sample deviation is sqrt(1/12) m.
    EXPECT_NEAR(text("medStandardDeviationLabel").chopped(1).toFloat(), std::sqrt(1.0f / 12.0f), 1e-6);
    EXPECT_TRUE(text("medStandardDeviationLabel").endsWith("m"));
    EXPECT_FALSE(sigmaView.displayWidget()->isThreeD());

    // The deviation view takes no presses: neither region nor population change.
    DisplayWidget& sigmaWidget = *sigmaView.displayWidget();
    drag(&sigmaWidget, QPointF(5, 5), QPointF(60, 60));
    sendMouse(&sigmaWidget, QEvent::MouseButtonDblClick, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(deviation.getCount(), 3);
    EXPECT_EQ(m_node->roi.right, roi.right);

    // A press on any 2-D view of the node starts the population again.
    sigma->slot(0).resizePending = sigma->slot(1).resizePending = false;
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, centreOf(widget, 5, 5).toPoint());
    EXPECT_EQ(deviation.getCount(), 0);
    EXPECT_EQ(m_node->roi.left, roi.left);
    EXPECT_TRUE(sigma->slot(0).resizePending && sigma->slot(1).resizePending);
}

class CloudTest : public DisplayWidgetTest
{
protected:
    static constexpr int CloudWidth = 16;
    static constexpr int CloudHeight = 12;

    CloudTest()
    {
        Preferences::setDisplayAxis(false);
        m_points.resize(CloudWidth * CloudHeight * 3);
        for (int y = 0; y < CloudHeight; ++y) {
            for (int x = 0; x < CloudWidth; ++x) {
                float* point = &m_points[(y * CloudWidth + x) * 3];
                point[0] = (static_cast<float>(x) - 7.5f) * 0.02f;
                point[1] = (static_cast<float>(y) - 5.5f) * 0.02f;
                point[2] = 0.4f + 0.01f * static_cast<float>((x * 3 + y) % 7);
            }
        }
        m_vertices = addBuffer(BufferType::VerticesFloatingPoint);
        m_view = &open<BufferDisplayWidget>(m_vertices);
        store(*m_vertices, CloudWidth, CloudHeight, m_points.data(), m_points.size() * 4, [](Texture&) {});
        m_view->setCameraView(0);
    }

    DisplayWidget& widget() { return *m_view->displayWidget(); }

    void move(const QPoint& from, const QPoint& to, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
    {
        sendMouse(&widget(), QEvent::MouseButtonPress, from, button, button, keys);
        sendMouse(&widget(), QEvent::MouseMove, to, Qt::NoButton, button, keys);
        sendMouse(&widget(), QEvent::MouseButtonRelease, to, button, Qt::NoButton, keys);
    }

    std::vector<float> m_points;
    BufferData* m_vertices;
    BufferDisplayWidget* m_view;
};

TEST_F(CloudTest, VertexViewInTheFrontViewLightsTheProjectedPoints)
{
    ASSERT_TRUE(m_view->isThreeD());
    saveMap("cloud.bin", m_points.data(), m_points.size() * 4);
    const CameraPose camera = m_view->getCamera();
    const QJsonArray pose{camera.targetX,  camera.targetY, camera.targetZ,
                          camera.distance, camera.pan,     camera.tilt};
    save("cloud", paint(widget()), {{"kind", "cloud"}, {"map", "cloud.bin"}, {"camera", pose}});
    // The same cloud in millimetres, as 16-bit triples, under the millimetre frustum.
    std::vector<std::int16_t> millimetres(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i)
        millimetres[i] = static_cast<std::int16_t>(std::lround(m_points[i] * 1000.0f));
    saveMap("vertices.bin", millimetres.data(), millimetres.size() * 2);
    BufferData* vertices = addBuffer(BufferType::Vertices);
    store(*vertices, CloudWidth, CloudHeight, millimetres.data(), millimetres.size() * 2, [](Texture&) {});
    auto& millimetreView = open<BufferDisplayWidget>(vertices);
    ASSERT_TRUE(millimetreView.isThreeD());
    millimetreView.setCameraView(0);
    save("vertices", paint(*millimetreView.displayWidget()),
         {{"kind", "cloud"}, {"map", "vertices.bin"}, {"millimetres", true}, {"camera", pose}});
    // A right-handed node's cloud shows upside down; the mirror action flips it left to right.
    m_node->coordinateSystem = 1;
    m_host.mirrored = true;
    save("flipped", paint(widget()),
         {{"kind", "cloud"}, {"map", "cloud.bin"}, {"camera", pose}, {"mirrored", true}, {"ySign", -1}});
    check();
}

// The 3-D view's line names the camera's six values, two decimals each in five places, with plain spaces.
TEST_F(CloudTest, ReadOutNamesTheCameraInOneLine)
{
    m_view->setCamera({.targetX = 0.25f,
                       .targetY = -0.5f,
                       .targetZ = 1.5f,
                       .distance = 2.0f,
                       .pan = 340.0f,
                       .tilt = -45.0f});
    widget().updateInteractiveInfo();
    EXPECT_EQ(infoLine(*m_view), "X: 0.25   Y: -0.50  Z: 1.50   D: 2.00   T: -45.00  P: 340.00");
}

TEST_F(CloudTest, OrbitStopsAtThePolesAndPanWraps)
{
    const int h = widget().height();
    const QPoint centre(widget().width() / 2, h / 2);
    move(centre, centre + QPoint(0, h), Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_view->getCamera().tilt, -90.0f);
    move(centre, centre - QPoint(0, 3 * h), Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_view->getCamera().tilt, 90.0f);
    // Pan grows by 90 degrees a view height to the left; a small step right from 0 comes out near 360.
    move(centre, centre + QPoint(h / 90, 0), Qt::LeftButton);
    EXPECT_NEAR(m_view->getCamera().pan, 360.0f - 90.0f * static_cast<float>(h / 90) / static_cast<float>(h),
                1e-3);
    const float before = m_view->getCamera().pan;
    move(centre, centre - QPoint(2 * h, 0), Qt::LeftButton);
    EXPECT_NEAR(m_view->getCamera().pan, before + 180.0f - 360.0f, 1e-3);
}

TEST_F(CloudTest, DistanceNeverFallsBelowFiveCentimetres)
{
    const int h = widget().height();
    const QPoint centre(widget().width() / 2, h / 2);
    move(centre, centre - QPoint(0, 2 * h), Qt::RightButton);
    EXPECT_FLOAT_EQ(m_view->getCamera().distance, 0.05f);
    move(centre, centre + QPoint(0, h / 3), Qt::RightButton);
    EXPECT_NEAR(m_view->getCamera().distance,
                0.05f + 3.0f * static_cast<float>(h / 3) / static_cast<float>(h), 1e-5);
    for (int notch = 0; notch < 40; ++notch) {
        QWheelEvent wheel(QPointF(centre), QPointF(widget().mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget(), &wheel);
    }
    EXPECT_FLOAT_EQ(m_view->getCamera().distance, 0.05f);
    // A hand-edited front view ("abc" reads 0) keeps the same floor.
    Preferences::setValue("cameraView/0/targetDistance", "abc");
    m_view->setCameraView(0);
    EXPECT_FLOAT_EQ(m_view->getCamera().distance, 0.05f);
}

TEST_F(CloudTest, ShiftClickPicksThePointUnderTheMouseAndIgnoresEmptySpace)
{
    // From the origin turned away from the cloud, a pick finds nothing and the camera stays.
    CameraPose away = m_view->getCamera();
    away.pan = 180.0f;
    away.targetZ = -0.5f;
    m_view->setCamera(away);
    const QPoint centre(widget().width() / 2, widget().height() / 2);
    QTest::mouseClick(&widget(), Qt::LeftButton, Qt::ShiftModifier, centre);
    const CameraPose after = m_view->getCamera();
    EXPECT_EQ(std::memcmp(&after, &away, sizeof after), 0);

    // From the front, the click lands on the point drawn under it: the eye stays and looks at it.
    m_view->setCameraView(0);
    const CameraPose front = m_view->getCamera();
    const Vector3 eye = front.eyePosition();
    const float* corner = &m_points[(2 * CloudWidth + 3) * 3];
    const float halfWidth = static_cast<float>(widget().width() / 2);
    const float halfHeight = static_cast<float>(widget().height() / 2);
    // The front view's eye is the origin, looking along z: the point projects to the near plane's scale.
    const QPoint at(static_cast<int>(std::lround(halfWidth +
                                                 corner[0] / corner[2] * 0.01f / 0.006823007f * halfWidth)),
                    static_cast<int>(std::lround(halfHeight -
                                                 corner[1] / corner[2] * 0.01f / 0.005117255f * halfHeight)));
    QTest::mouseClick(&widget(), Qt::LeftButton, Qt::ShiftModifier, at);
    const CameraPose picked = m_view->getCamera();
    EXPECT_FLOAT_EQ(picked.targetX, corner[0]);
    EXPECT_FLOAT_EQ(picked.targetY, corner[1]);
    EXPECT_FLOAT_EQ(picked.targetZ, corner[2]);
    const Vector3 newEye = picked.eyePosition();
    EXPECT_NEAR(newEye.x, eye.x, 1e-4);
    EXPECT_NEAR(newEye.y, eye.y, 1e-4);
    EXPECT_NEAR(newEye.z, eye.z, 1e-4);
}

TEST_F(CloudTest, UvViewTakesItsColoursFromTheCamerasColourImage)
{
    constexpr int ColorWidth = 64;
    constexpr int ColorHeight = 48;
    constexpr unsigned int Unmapped = 0xff00ff;
    Preferences::setNonMappedUvPixelsColor(Unmapped);
    auto* colorNode = RefCounted::create<ColorNodeData>(
            Kestravion::Node(), m_device, std::vector<Kestravion::PropertyBase>(), nullptr, nullptr);
    m_device->nodes.push_back(colorNode);
    BufferData* color = RefCounted::create<BufferData>(colorNode, BufferType::Color);
    colorNode->addBuffer(color);
    BufferData* uv = addBuffer(BufferType::Uv);

    // Every colour pixel differs from its neighbours; the first row of points has no colour (u < 0).
    std::vector<unsigned char> bgr(ColorWidth * ColorHeight * 3);
    for (std::size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = static_cast<unsigned char>((i * 37 + i / (ColorWidth * 3) * 101) & 0xff);
    std::vector<float> coordinates(CloudWidth * CloudHeight * 2);
    for (int y = 0; y < CloudHeight; ++y) {
        for (int x = 0; x < CloudWidth; ++x) {
            coordinates[(y * CloudWidth + x) * 2] =
                    y == 0 ? -0.5f : (static_cast<float>(x * 4) + 1.5f) / ColorWidth;
            coordinates[(y * CloudWidth + x) * 2 + 1] = (static_cast<float>(y * 4) + 2.5f) / ColorHeight;
        }
    }
    store(*color, ColorWidth, ColorHeight, bgr.data(), bgr.size(),
          [&](Texture& texture) { texture.copyRgb(bgr.data()); });
    store(*uv, CloudWidth, CloudHeight, coordinates.data(), coordinates.size() * 4, [](Texture&) {});
    saveMap("cloud.bin", m_points.data(), m_points.size() * 4);
    saveMap("uv.bin", coordinates.data(), coordinates.size() * 4);
    saveMap("color.bgr", bgr.data(), bgr.size());

    auto& view = open<BufferDisplayWidget>(uv);
    ASSERT_TRUE(view.isThreeD());
    // Motion rows belong to a depth node's views only.
    auto& colorView = open<BufferDisplayWidget>(color);
    EXPECT_TRUE(colorView.findChild<QLabel*>("accelerationLabel")->isHidden());
    EXPECT_TRUE(colorView.findChild<QLabel*>("imuDataTitleLabel")->isHidden());
    EXPECT_FALSE(view.findChild<QLabel*>("accelerationLabel")->isHidden());
    EXPECT_FALSE(view.findChild<QLabel*>("imuDataTitleLabel")->isHidden());
    view.setCameraView(0);
    const CameraPose camera = view.getCamera();
    const QJsonArray pose{camera.targetX,  camera.targetY, camera.targetZ,
                          camera.distance, camera.pan,     camera.tilt};
    save("uv", paint(*view.displayWidget()),
         {{"kind", "uv"},
          {"map", "cloud.bin"},
          {"uv", "uv.bin"},
          {"color", "color.bgr"},
          {"colorWidth", ColorWidth},
          {"colorHeight", ColorHeight},
          {"unmapped", static_cast<int>(Unmapped)},
          {"camera", pose}});

    // Without a colour buffer on the camera every point shows as one without colour.
    m_device->nodes.pop_back();
    save("uvwithoutcolor", paint(*view.displayWidget()),
         {{"kind", "uv"}, {"map", "cloud.bin"}, {"unmapped", static_cast<int>(Unmapped)}, {"camera", pose}});
    colorNode->unref();
    check();
}

TEST(DisplayMeshTest, CellsMeshOnlyWhereCornersAreCloseAndInFront)
{
    struct Case
    {
        const char* name;
        float z[4]; // corners (0,0), (0,1), (1,1), (1,0) of one cell
        std::vector<std::array<int, 3>> triangles;
    };
    // Corner k of the cell is point index: 0 -> 0, 1 -> 1, 2 -> 3, 3 -> 2 in the 2 x 2 grid.
    const Case cases[] = {
            {"all four close", {1.0f, 1.05f, 1.02f, 1.08f}, {{3, 1, 0}, {2, 3, 0}}},
            {"one far", {1.0f, 1.05f, 1.5f, 1.08f}, {{2, 1, 0}}},
            {"one behind", {1.0f, 0.0f, 1.02f, 1.04f}, {{2, 3, 0}}},
            {"spread past 0.1", {1.0f, 1.2f, 1.4f, 1.6f}, {}},
            {"two behind", {1.0f, -1.0f, 0.0f, 1.0f}, {}},
    };
    for (const Case& cell : cases) {
        float points[4 * 3] = {};
        const int index[4] = {0, 1, 3, 2};
        for (int k = 0; k < 4; ++k)
            points[index[k] * 3 + 2] = cell.z[k];
        std::vector<std::array<int, 3>> triangles;
        DisplayWidget::forEachMeshTriangle(points, 2, 2, [&](int a, int b, int c) {
            triangles.push_back({a, b, c});
        });
        EXPECT_EQ(triangles, cell.triangles) << cell.name;
    }
}

TEST(CameraPoseTest, PosesFromOutsideAreBroughtIntoRange)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const CameraPose fallback{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    struct Case
    {
        CameraPose given;
        CameraPose expected;
    };
    const Case cases[] = {
            {{0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f}},
            {{NaN, 0.1f, Infinity, 0.0f, 725.0f, 200.0f}, {1.0f, 0.1f, 3.0f, 0.05f, 5.0f, 90.0f}},
            {{0.0f, -Infinity, 0.0f, NaN, -30.0f, -1e30f}, {0.0f, 2.0f, 0.0f, 4.0f, 330.0f, -90.0f}},
            {{0.0f, 0.0f, 0.0f, -3.0f, 1e30f, NaN},
             {0.0f, 0.0f, 0.0f, 0.05f, std::fmod(1e30f, 360.0f), 6.0f}},
    };
    for (const Case& pose : cases) {
        const CameraPose result = CameraPose::normalised(pose.given, fallback);
        EXPECT_FLOAT_EQ(result.targetX, pose.expected.targetX);
        EXPECT_FLOAT_EQ(result.targetY, pose.expected.targetY);
        EXPECT_FLOAT_EQ(result.targetZ, pose.expected.targetZ);
        EXPECT_FLOAT_EQ(result.distance, pose.expected.distance);
        EXPECT_FLOAT_EQ(result.pan, pose.expected.pan);
        EXPECT_FLOAT_EQ(result.tilt, pose.expected.tilt);
    }
}

TEST(DisplayFormTest, BufferLabelsFormatTimesAndMotion)
{
    struct Case
    {
        std::int64_t time;
        const char* text;
    };
    const Case cases[] = {{4294967296, "4294.967296"},
                          {1500000, "1.500000"},
                          {-500000, "0.500000"},
                          {-1500000, "-1.500000"},
                          {0, "0.000000"}};
    for (const Case& time : cases)
        EXPECT_EQ(BufferDisplayWidget::formatSeconds(time.time), time.text) << time.time;
}

} // namespace
} // namespace Kestravion::Test
