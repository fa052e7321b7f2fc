// The plain node page of a node the system cannot drive, on the test camera kit's unsupported function in a
// standalone context of this process: the identity rows with the library's reason, and no editors.
#include "EmulatedViewerCamera.h"

#include "app/NodeData.h"
#include "panels/InfoWidget.h"
#include "panels/NodeInfoWidget.h"

#include "kit/CameraKit.h"

#include <Kestravion/UnsupportedNode.h>

#include <QFrame>

namespace Kestravion::Test {
namespace {

TEST(UnsupportedNodePageOnTheKit, ShowsTheIdentityRowsWithTheReasonAndNoEditors)
{
    viewerTestApplication();
    useScratchSettings();
    FakeEnumerator::setPresent(mainCameraAndUnsupportedFunction());
    KestravionSession::setStandalone(true);
    Context context = KestravionSession::instance()->getContext();
    Device camera;
    UnsupportedNode node;
    // Devices may turn up only after the context exists, so the search is repeated for up to ten
    // seconds. The first match sets camera and node together, so the node belongs to that device.
    ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (Device device : context.getDevices()) {
                    for (const Node& each : device.getNodes()) {
                        if (each.is<UnsupportedNode>()) {
                            camera = device;
                            node = each.as<UnsupportedNode>();
                            return true;
                        }
                    }
                }
                return false;
            },
            10000));
    {
        // This inner block destroys the panel first, then the node item, then the device item it
        // was given, all before the session is destroyed below.
        ItemHandle<DeviceData> device = makeDeviceItem(camera);
        ItemHandle<NodeData> item(
                RefCounted::create<NodeData>(Node(node), device.get(), Node(node).getType().getProperties()));
        InfoWidget panel;
        panel.showNode(item.get());
        auto* page = qobject_cast<NodeInfoWidget*>(panel.widget());
        ASSERT_NE(page, nullptr);
        // The cast also accepts derived pages; the exact class name rules out a specialised one.
        EXPECT_STREQ(page->metaObject()->className(), "NodeInfoWidget");
        auto* layout = static_cast<QFormLayout*>(page->layout());
        EXPECT_EQ(formRowText(layout, "Node type :"), "Unsupported Node");
        EXPECT_EQ(formRowText(layout, "Reason : ").toStdString(), node.getReason());
        // Two empty strings would pass the comparison above.
        EXPECT_FALSE(formRowText(layout, "Reason : ").isEmpty());
        // Only the digits are upper-cased, not the prefix: 0x2a1 gives "0x02A1".
        EXPECT_EQ(formRowText(layout, "VID :"),
                  "0x" + QString("%1").arg(node.getVID(), 4, 16, QChar('0')).toUpper());
        EXPECT_EQ(formRowText(layout, "Serial :").toStdString(), node.getSerialNumber());
        // QLabel is itself a QFrame, so the test looks for horizontal lines, not for the absence
        // of frames.
        for (const QFrame* frame : page->findChildren<QFrame*>())
            EXPECT_NE(frame->frameShape(), QFrame::HLine) << "no editor group";
        // The total also catches rows not looked up by label above.
        EXPECT_EQ(layout->rowCount(), 7);
    }
    KestravionSession::destroyInstance();
}

} // namespace
} // namespace Kestravion::Test
