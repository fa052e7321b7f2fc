// The whole viewer on the emulated KV150 in standalone mode, on a display server whose GL draws the buffer
// windows: a Depth window opened while streaming draws the stream, and closing it switches the map off.
#include "ViewerEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/MdiArea.h"
#include "render/BufferDisplayWidget.h"
#include "render/DisplayWidget.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>

namespace Kestravion::Test {
namespace {

class ViewerDisplayEndToEndTest : public ViewerEndToEndTest
{
public:
    static void SetUpTestSuite()
    {
        // Kept loaded past the display's close at exit, so that what Mesa's software driver keeps to the end
        // shows under its own name for the leak check's suppressions.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        ViewerEndToEndTest::SetUpTestSuite();
    }
};

// The Depth window's GL view draws the stream: some pixel of a grab differs from the no-data grey.
TEST_P(ViewerDisplayEndToEndTest, DepthWindowOpenedWhileStreamingDrawsTheStreamAndItsCloseSwitchesTheMapOff)
{
    NodeData* node = depth();
    BufferData* buffer = node->findBuffer(BufferType::Depth);
    DepthNode camera = node->node.as<DepthNode>();
    camera.setEnableDepthMap(false);
    select(node);
    if (!node->registered)
        press(Qt::Key_F9);
    press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Streaming"; }, 10000));

    QPointer<BufferSubWindow> shown = openBufferWindow(form().mdiArea, buffer);
    ASSERT_FALSE(shown.isNull());
    shown->resize(320, 260);
    auto* content = dynamic_cast<BufferDisplayFrame*>(shown->widget());
    ASSERT_NE(content, nullptr);
    EXPECT_NE(dynamic_cast<BufferDisplayWidget*>(content), nullptr);
    EXPECT_TRUE(camera.getEnableDepthMap());
    const auto showsTheStream = [&] {
        const QImage picture = content->displayWidget()->grabFrameBuffer();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (std::abs(pixel.red() - 128) > 2 || std::abs(pixel.green() - 128) > 2 ||
                    std::abs(pixel.blue() - 128) > 2)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsTheStream, 10000)) << "the window shows only the no-data grey";

    shown->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
    EXPECT_FALSE(camera.getEnableDepthMap());
    EXPECT_FALSE(holder().isDisplayed(buffer));
    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerDisplayEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
