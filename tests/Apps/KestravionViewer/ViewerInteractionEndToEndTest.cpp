// The whole viewer in a person's hands, in both modes on the emulated KV150 and a display server: the
// read-out following the pointer over the live Depth and Color views, and one walk through every interaction
// while streaming, each under a hang detector that fails the case with every thread's stack when the window
// stops handling events. KESTRAVION_VIEWER_SOAK_SECONDS repeats the walk for that long.
#include "HangDetector.h"
#include "ViewerDisplayEndToEndTest.h"

#include "tools/emulation/support/EmulatedCamera.h"

#include "app/AudioNodeData.h"
#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/MdiArea.h"
#include "app/PreferencesDialog.h"
#include "panels/DepthNodeInfoWidget.h"
#include "panels/DepthPaletteSelectionDialog.h"
#include "panels/DeviceInfoWidget.h"
#include "panels/InfoWidget.h"
#include "render/BufferDisplayFrame.h"
#include "render/BufferDisplayWidget.h"
#include "render/DepthPalette.h"
#include "render/DisplayWidget.h"

#include <Kestravion/AudioNode.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

std::string caseName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

DisplayWidget* viewOf(BufferSubWindow* window)
{
    return static_cast<BufferDisplayFrame*>(window->widget())->displayWidget();
}

QLabel* readOutOf(BufferSubWindow* window)
{
    return window->widget()->findChild<QLabel*>("interactiveInfoLabel");
}

// The image pixel under a point of a view that is not mirrored, as the read-out names it.
QString pixelName(BufferSubWindow* window, QPoint point)
{
    BufferData* buffer = window->getBuffer();
    int width = 0;
    int height = 0;
    {
        Kestravion::Utils::Threading::AutoLock lock(buffer->mutex);
        width = buffer->displayedSlot().texture.imageWidth();
        height = buffer->displayedSlot().texture.imageHeight();
    }
    const DisplayWidget* view = viewOf(window);
    return QString("(%1,%2) ")
            .arg(point.x() * width / view->width())
            .arg(point.y() * height / view->height());
}

// The pointer rests on points of each view in turn: each time the read-out names the pixel under it and its
// value, and the window goes on showing new frames (the time of capture moves on).
void hoverOver(const std::vector<BufferSubWindow*>& windows)
{
    for (BufferSubWindow* window : windows) {
        DisplayWidget* view = viewOf(window);
        QLabel* readOut = readOutOf(window);
        auto* capture = window->widget()->findChild<QLabel*>("timeOfCaptureLabel");
        for (const QPointF& at : {QPointF(0.25, 0.25), QPointF(0.75, 0.5), QPointF(0.5, 0.8)}) {
            const QPoint point(static_cast<int>(at.x() * view->width()),
                               static_cast<int>(at.y() * view->height()));
            QTest::mouseMove(view, point);
            const QString name = pixelName(window, point);
            EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return readOut->text().startsWith(name) && readOut->text().size() > name.size(); },
                    10000))
                    << window->windowTitle().toStdString() << ": " << name.toStdString() << " read "
                    << readOut->text().toStdString();
            const QString shown = capture->text();
            EXPECT_TRUE(QTest::qWaitFor([&] { return capture->text() != shown; }, 10000))
                    << window->windowTitle().toStdString() << " showed no new frame under the pointer";
        }
    }
    // Off the views, the read-out is empty again.
    QTest::mouseMove(KestravionViewer::instance()->form().treeView, QPoint(5, 5));
}

// xdotool's actions on the display server; a point is given in a widget's pixels.
std::string at(const QWidget* widget, QPoint point)
{
    const QPoint global = widget->mapToGlobal(point);
    return std::to_string(global.x()) + " " + std::to_string(global.y());
}

void pointer(const std::string& actions)
{
    const CommandResult result = runCommand("xdotool " + actions);
    EXPECT_EQ(result.status, 0) << actions << ": " << result.output;
}

// The image pixel under a widget point of an unmirrored view, clamped to the image as a drag's end is.
QPoint imagePixel(BufferSubWindow* window, QPoint point, bool clamped)
{
    BufferData* buffer = window->getBuffer();
    Kestravion::Utils::Threading::AutoLock lock(buffer->mutex);
    const Texture& texture = buffer->displayedSlot().texture;
    const DisplayWidget* view = viewOf(window);
    QPoint pixel(point.x() * texture.imageWidth() / view->width(),
                 point.y() * texture.imageHeight() / view->height());
    if (clamped)
        pixel = {std::clamp(pixel.x(), 0, texture.imageWidth() - 1),
                 std::clamp(pixel.y(), 0, texture.imageHeight() - 1)};
    return pixel;
}

// Red pixels on the display server in the row of the read-out, across its whole window: the "Node not
// registered" line (a label whose text got shorter no longer covers all of it).
int redPixelsOnScreen(const QLabel* readOut)
{
    const QWidget* frame = readOut->window() == readOut ? readOut : readOut->parentWidget();
    const QPoint origin = frame->mapToGlobal(QPoint(0, readOut->mapTo(frame, QPoint(0, 0)).y()));
    const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, origin.x(), origin.y(), frame->width(), readOut->height())
                                 .toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            red += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
        }
    return red;
}

// Counts the frames the event thread announces for each buffer, as the main window receives them.
class FrameCounter
{
public:
    FrameCounter()
    {
        QObject::connect(KestravionThread::instance(), &KestravionThread::newFrame, &m_receiver,
                         [this](BufferData* buffer) { ++m_counts[buffer]; });
    }
    int count(const BufferData* buffer) const
    {
        const auto found = m_counts.find(buffer);
        return found == m_counts.end() ? 0 : found->second;
    }
    // Whether the buffer is announced twice more within ten seconds.
    bool twoMore(const BufferData* buffer) const
    {
        const int seen = count(buffer);
        return QTest::qWaitFor([&] { return count(buffer) >= seen + 2; }, 10000);
    }

private:
    QObject m_receiver;
    std::map<const BufferData*, int> m_counts;
};

TEST_P(ViewerDisplayEndToEndTest, TheReadOutFollowsThePointerOverTheLiveDepthAndColorViews)
{
    const HangDetector detector(caseName());
    NodeData* depthNode = depth();
    NodeData* color = colorNode();
    ASSERT_NE(color, nullptr);
    ASSERT_NO_FATAL_FAILURE(registerNode(depthNode));
    ASSERT_NO_FATAL_FAILURE(registerNode(color));
    std::vector<BufferSubWindow*> windows;
    std::vector<QPointer<BufferSubWindow>> shown;
    int left = 0;
    for (BufferData* buffer :
         {depthNode->findBuffer(BufferType::Depth), color->findBuffer(BufferType::Color)}) {
        BufferSubWindow* window = openBufferWindow(form().mdiArea, buffer);
        window->move(left, 0);
        window->resize(380, 520);
        left += 390;
        windows.push_back(window);
        shown.emplace_back(window);
    }
    press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (BufferSubWindow* window : windows)
                    if (window->getBuffer()->noData || window->getBuffer()->frameCount < 2)
                        return false;
                return statusTooltip() == "Streaming";
            },
            10000));

    hoverOver(windows);

    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
    for (BufferSubWindow* window : windows)
        window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown[0].isNull() && shown[1].isNull(); }, 5000));
}

// The interaction walk: from the camera stopped, unregistered and without windows, back to the same.
class InteractionWalk
{
public:
    InteractionWalk(ViewerDisplayEndToEndTest::Access access)
        : m_access(access)
    {}

    void run()
    {
        NodeData* depthNode = m_access.depth();
        NodeData* color = m_access.color();
        NodeData* audio = nullptr;
        for (NodeData* node : depthNode->deviceData->nodes)
            audio = node->node.is<AudioNode>() ? node : audio;
        ASSERT_TRUE(color && audio);
        // The windows the walk opens lie in the area: the Depth and Color ones side by side, each other one
        // below their views while it is open.
        m_access.window().move(0, 0);
        m_access.window().resize(1280, 1000);
        for (NodeData* node : {depthNode, color, audio})
            ASSERT_NO_FATAL_FAILURE(m_access.registerNode(node));
        BufferSubWindow* depthWindow = open(depthNode->findBuffer(BufferType::Depth), {0, 0});
        BufferSubWindow* colorWindow = open(color->findBuffer(BufferType::Color), {390, 0});
        m_access.press(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_access.statusTooltip() == "Streaming"; }, 10000));
        for (BufferSubWindow* window : {depthWindow, colorWindow})
            ASSERT_TRUE(m_frames.twoMore(window->getBuffer())) << window->windowTitle().toStdString();

        {
            SCOPED_TRACE("hover");
            hoverOver({depthWindow, colorWindow});
        }
        ASSERT_NO_FATAL_FAILURE(dragRegions(depthNode, depthWindow, colorWindow));
        ASSERT_NO_FATAL_FAILURE(rotate(depthNode));
        ASSERT_NO_FATAL_FAILURE(openAndCloseEach(depthNode->deviceData));
        ASSERT_NO_FATAL_FAILURE(pauseAndResume(depthWindow));
        ASSERT_NO_FATAL_FAILURE(registerEach({depthNode, color, audio}, {depthWindow, colorWindow}));
        ASSERT_NO_FATAL_FAILURE(changePalette(depthWindow));
        ASSERT_NO_FATAL_FAILURE(openPreferencesAndPages(depthNode->deviceData));
        ASSERT_NO_FATAL_FAILURE(unplugAndReplug());
    }

private:
    static constexpr QPoint below{0, 330};

    BufferSubWindow* open(BufferData* buffer, QPoint place)
    {
        BufferSubWindow* window = openBufferWindow(m_access.form().mdiArea, buffer);
        window->move(place);
        window->resize(380, 580);
        return window;
    }

    // A click, then a drag on each 2-D view: the region is the node's, shown by the Depth Sigma window's
    // statistics for the depth node.
    void dragRegions(NodeData* depthNode, BufferSubWindow* depthWindow, BufferSubWindow* colorWindow)
    {
        SCOPED_TRACE("regions");
        BufferSubWindow* sigma = open(depthNode->findBuffer(BufferType::DepthSigma), below);
        for (BufferSubWindow* window : {depthWindow, colorWindow}) {
            DisplayWidget* view = viewOf(window);
            const QPoint from(view->width() / 4, view->height() / 4);
            const QPoint to(view->width() / 2, view->height() * 3 / 5);
            // A click, then the drag from another place: a press soon after a click at the same place would
            // be a double click.
            pointer("mousemove --sync " + at(view, from + QPoint(30, 0)) + " click 1 mousemove --sync " +
                    at(view, from) + " mousedown 1 mousemove --sync " + at(view, (from + to) / 2) +
                    " mousemove --sync " + at(view, to) + " mouseup 1");
            const QPoint first = imagePixel(window, from, false);
            const QPoint last = imagePixel(window, to, true);
            NodeData* node = window->getBuffer()->nodeData;
            const auto region = [&] {
                Kestravion::Utils::Threading::AutoLock lock(m_access.holder().paletteMutex());
                return node->roi;
            };
            EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const NodeData::Roi roi = region();
                        return roi.left == first.x() && roi.top == first.y() && roi.right == last.x() &&
                               roi.bottom == last.y();
                    },
                    10000))
                    << window->windowTitle().toStdString() << ": " << region().left << "," << region().top
                    << " " << region().right << "," << region().bottom;
        }
        const NodeData::Roi roi = depthNode->roi;
        const QString shown = QString("X,Y = (%1, %2)     W,H = (%3, %4)")
                                      .arg(roi.left)
                                      .arg(roi.top)
                                      .arg(roi.right - roi.left + 1)
                                      .arg(roi.bottom - roi.top + 1);
        auto* statistics = sigma->widget()->findChild<QLabel*>("roiLabel");
        EXPECT_TRUE(QTest::qWaitFor([&] { return statistics->text() == shown; }, 10000))
                << statistics->text().toStdString();
        sigma->close();
    }

    // A drag with the left button orbits the camera of the 3-D view; its read-out names all six values.
    void rotate(NodeData* depthNode)
    {
        SCOPED_TRACE("3-D view");
        BufferSubWindow* cloud = open(depthNode->findBuffer(BufferType::VerticesFloatingPoint), below);
        auto* content = dynamic_cast<BufferDisplayWidget*>(cloud->widget());
        ASSERT_TRUE(content && content->isThreeD());
        ASSERT_TRUE(m_frames.twoMore(cloud->getBuffer()));
        const float pan = content->getCamera().pan;
        DisplayWidget* view = viewOf(cloud);
        pointer("mousemove --sync " + at(view, {view->width() / 2, view->height() / 2}) +
                " mousedown 1 mousemove --sync " + at(view, {view->width() / 2 + 40, view->height() / 2}) +
                " mouseup 1");
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->getCamera().pan != pan; }, 10000));
        QLabel* readOut = readOutOf(cloud);
        const QRegularExpression cameraLine(
                "^X: [-0-9. ]{5,}  Y: [-0-9. ]{5,}  Z: [-0-9. ]{5,}  D: [-0-9. ]{5,}  T: [-0-9. ]{5,}  "
                "P: [-0-9. ]{5,}$");
        EXPECT_TRUE(QTest::qWaitFor([&] { return cameraLine.match(readOut->text()).hasMatch(); }, 10000))
                << readOut->text().toStdString();
        cloud->close();
    }

    // Every buffer window of the camera opens, shows frames and closes.
    void openAndCloseEach(DeviceData* camera)
    {
        for (NodeData* node : camera->nodes) {
            for (BufferData* buffer : node->buffers) {
                if (buffer->subWindow)
                    continue;
                SCOPED_TRACE(buffer->getTypeName().toStdString());
                const QPointer<BufferSubWindow> window = open(buffer, below);
                EXPECT_TRUE(m_frames.twoMore(buffer));
                window->close();
                EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
            }
        }
    }

    // Frozen, the view keeps its frame while samples still come (its rates read no frames and some events);
    // started again, it moves on.
    void pauseAndResume(BufferSubWindow* depthWindow)
    {
        SCOPED_TRACE("pause");
        auto* capture = depthWindow->widget()->findChild<QLabel*>("timeOfCaptureLabel");
        auto* rates = depthWindow->widget()->findChild<QLabel*>("labelInfo");
        m_access.press(Qt::Key_F6);
        ASSERT_EQ(m_access.statusTooltip(), "Frozen");
        const QString frozen = capture->text();
        // The whole line: no frames shown, events still counted.
        const QRegularExpression frozenRates(
                "^Frame rate :  0      Event rate : +[1-9][0-9]*      Paint rate : +[0-9]+$");
        EXPECT_TRUE(QTest::qWaitFor([&] { return frozenRates.match(rates->text()).hasMatch(); }, 10000))
                << rates->text().toStdString();
        EXPECT_EQ(capture->text(), frozen);
        m_access.press(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_access.statusTooltip() == "Streaming"; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture->text() != frozen; }, 10000));
    }

    // F9 twice on each node while streaming: its open view shows "Node not registered" and then, on screen
    // too, no more of it, and streams again.
    void registerEach(const std::vector<NodeData*>& nodes, const std::vector<BufferSubWindow*>& windows)
    {
        for (NodeData* node : nodes) {
            SCOPED_TRACE(m_access.nodeName(node));
            std::vector<BufferSubWindow*> views;
            for (BufferSubWindow* window : windows)
                if (window->getBuffer()->nodeData == node)
                    views.push_back(window);
            m_access.select(node);
            m_access.press(Qt::Key_F9);
            ASSERT_FALSE(node->registered);
            // A sample the event thread was storing meanwhile comes after and leaves the line as it is: red
            // pixels on the screen count only while the label still says so.
            for (BufferSubWindow* view : views) {
                QLabel* readOut = readOutOf(view);
                EXPECT_EQ(readOut->text(), "Node not registered");
                EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            return readOut->text() == "Node not registered" && redPixelsOnScreen(readOut) > 0;
                        },
                        10000))
                        << "the red line never showed: " << readOut->text().toStdString();
            }
            m_access.press(Qt::Key_F9);
            ASSERT_TRUE(node->registered);
            for (BufferSubWindow* view : views) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return redPixelsOnScreen(readOutOf(view)) == 0; }, 10000))
                        << readOutOf(view)->text().toStdString();
                EXPECT_TRUE(m_frames.twoMore(view->getBuffer()));
            }
        }
    }

    // The palette dialog's choice recolours the next Depth frames; the close-range palette comes back.
    void changePalette(BufferSubWindow* depthWindow)
    {
        SCOPED_TRACE("palette");
        for (const char* name : {"Grey scale", "Close range"}) {
            const QPointer<QTimer> answering = answerModal([name](QWidget* modal) {
                auto* dialog = qobject_cast<DepthPaletteSelectionDialog*>(modal);
                if (!dialog)
                    return false;
                for (QRadioButton* button : dialog->radioButtons())
                    button->setChecked(button->text() == name);
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Ok")
                        button->click();
                return true;
            });
            m_access.form().actionDepthPalette->trigger();
            EXPECT_TRUE(hasAnswered(answering));
            delete answering.data();
            {
                Kestravion::Utils::Threading::AutoLock lock(m_access.holder().paletteMutex());
                EXPECT_EQ(m_access.holder().getPalette().getName(), name);
            }
            EXPECT_TRUE(m_frames.twoMore(depthWindow->getBuffer()));
        }
    }

    // The preferences open and are cancelled; the device's and each node's page show in the panel.
    void openPreferencesAndPages(DeviceData* camera)
    {
        SCOPED_TRACE("preferences and pages");
        const QPointer<QTimer> answering = answerModal([](QWidget* modal) {
            auto* dialog = qobject_cast<PreferencesDialog*>(modal);
            if (!dialog)
                return false;
            dialog->reject();
            return true;
        });
        m_access.form().actionPreferences->trigger();
        EXPECT_TRUE(hasAnswered(answering));
        delete answering.data();
        InfoWidget& panel = *m_access.form().widgetInfo;
        m_access.select(camera);
        EXPECT_NE(qobject_cast<DeviceInfoWidget*>(panel.widget()), nullptr);
        for (NodeData* node : camera->nodes) {
            m_access.select(node);
            auto* page = qobject_cast<NodeInfoWidget*>(panel.widget());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->getNodeData(), node);
        }
    }

    // Unplugged while streaming, the camera's rows and windows go; plugged again, it comes back unregistered,
    // and streaming stops.
    void unplugAndReplug()
    {
        SCOPED_TRACE("unplug");
        ASSERT_EQ(rigCommand("unplug"), "ok");
        EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return m_access.holder().getDeviceCount() == 0 && m_access.holder().getBufferCount() == 0;
                },
                20000));
        ASSERT_EQ(rigCommand("plug"), "ok");
        ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return m_access.holder().getDeviceCount() == 1 &&
                           m_access.holder().getDeviceNodeCount(0) == 3;
                },
                20000))
                << "the camera did not come back";
        m_access.press(Qt::Key_F7);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_access.statusTooltip() == "Stopped"; }, 10000));
    }

    ViewerDisplayEndToEndTest::Access m_access;
    FrameCounter m_frames;
};

TEST_P(ViewerDisplayEndToEndTest, AWalkThroughEveryInteractionWhileStreamingNeverStopsTheWindow)
{
    const HangDetector detector(caseName());
    const char* soak = std::getenv("KESTRAVION_VIEWER_SOAK_SECONDS");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(soak ? std::atoi(soak) : 0);
    int walks = 0;
    do {
        InteractionWalk walk(access());
        ASSERT_NO_FATAL_FAILURE(walk.run()) << "walk " << walks + 1;
        ++walks;
    } while (std::chrono::steady_clock::now() < until);
    RecordProperty("walks", walks);
    std::printf("%d walk%s\n", walks, walks == 1 ? "" : "s");
}

} // namespace
} // namespace Kestravion::Test
