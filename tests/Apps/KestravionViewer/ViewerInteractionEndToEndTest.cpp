// The whole viewer in a person's hands, in both modes on the emulated KV150 and a display server: the
// read-out following the pointer over the live Depth and Color views, and one walk through every interaction
// while streaming, each under a hang detector that fails the case with every thread's stack when the window
// stops handling events. KESTRAVION_VIEWER_SOAK_SECONDS repeats the walk for that long.
#include "HangDetector.h"
#include "ViewerDisplayEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/MdiArea.h"
#include "render/BufferDisplayFrame.h"
#include "render/DisplayWidget.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace Kestravion::Test
