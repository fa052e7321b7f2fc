// Buffer sub-windows on the emulated KV150 in standalone mode: the windows' titles name the camera, and the
// enabling properties that opening and closing them switch reach the camera's depth node.
#include "ViewerWindowFixture.h"

#include "app/BufferSubWindow.h"
#include "app/MdiArea.h"

#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QTest>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

class BufferWindowsEmulatedTest : public ViewerWindowTest
{
protected:
    void SetUp() override
    {
        ViewerWindowTest::SetUp();
        session.writeToLibrary = true;
        context = Context::createStandalone();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !context.getDevices().empty(); }, 20000));
        camera = context.getDevices().front();
        window->onDeviceConnected(camera);
        for (const Kestravion::Node& handle : camera.getNodes())
            if (handle.is<DepthNode>())
                window->onNodeConnected(camera, handle);
        ASSERT_EQ(session.getDeviceCount(), 1u);
        ASSERT_EQ(session.getDevice(0)->nodes.size(), 1u);
        depth = session.getDevice(0)->nodes.front();
        context.requestControl(depth->node, 5000);
    }
    void TearDown() override
    {
        ViewerWindowTest::TearDown();
        context = Context();
    }

    bool enabled(const char* name) { return Property<bool>::getValue(Interface(depth->node), name); }
    void setEnabled(const char* name, bool value)
    {
        Property<bool>::setValue(Interface(depth->node), name, value);
    }
    BufferSubWindow* openByDoubleClick(BufferType type)
    {
        BufferData* buffer = depth->findBuffer(type);
        tree()->expandAll();
        const QRect row = tree()->visualRect(indexOf(buffer));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row.center());
        return buffer->subWindow;
    }

    Context context;
    Kestravion::Device camera;
    NodeData* depth = nullptr;
};

TEST_F(BufferWindowsEmulatedTest, WindowsSwitchTheNodesMapsWhileTheyAreOpen)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : {"enableDepthMap", "enableVertices"})
        setEnabled(name, false);

    BufferSubWindow* depthWindow = openByDoubleClick(BufferType::Depth);
    ASSERT_NE(depthWindow, nullptr);
    EXPECT_EQ(depthWindow->windowTitle().toStdString(), "Depth [KV150 - " + camera.getSerialNumber() + "]");
    EXPECT_TRUE(enabled("enableDepthMap"));
    EXPECT_FALSE(enabled("enableVertices"));
    ASSERT_NE(openByDoubleClick(BufferType::Vertices), nullptr);
    EXPECT_TRUE(enabled("enableVertices"));

    depthWindow->close();
    EXPECT_FALSE(enabled("enableDepthMap"));
    EXPECT_TRUE(enabled("enableVertices"));
    depth->findBuffer(BufferType::Vertices)->subWindow->close();
    EXPECT_FALSE(enabled("enableVertices"));
    EXPECT_TRUE(session.getDisplayedBuffers().empty());
    context.releaseControl(depth->node);
}

} // namespace
} // namespace Kestravion::Test
