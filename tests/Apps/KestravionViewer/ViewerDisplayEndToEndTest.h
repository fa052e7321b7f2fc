// The whole viewer on the emulated KV150 in both modes, on a display server whose GL draws the buffer
// windows: the fixture of the frozen pictures, the hover case and the interaction walk.
#pragma once

#include "ViewerEndToEndTest.h"

#include "app/Preferences.h"

#include <Kestravion/ColorNode.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace Kestravion::Test {

// The cases of a mode share the viewer and its camera: each leaves the camera stopped and without windows.
// With two shards a process runs the cases of each mode it has, the standalone ones first.
class ViewerDisplayEndToEndTest : public ViewerEndToEndTest
{
public:
    static void SetUpTestSuite()
    {
        // Kept loaded past the display's close at exit, so that what Mesa's software driver keeps to the end
        // shows under its own name for the leak check's suppressions.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        // The environment takes the object; each mode's suite asks, the first one registers.
        static testing::Environment* const ending =
                testing::AddGlobalTestEnvironment(std::make_unique<ViewerTestApplicationEnd>().release());
        static_cast<void>(ending);
        // The 3-D view as the checker projects it: the cloud alone.
        useScratchSettings();
        Preferences::setDisplayAxis(false);
        ViewerEndToEndTest::SetUpTestSuite();
    }

    // The fixture's helpers, for the classes a case builds on them.
    struct Access
    {
        NodeData* depth() const { return ViewerDisplayEndToEndTest::depth(); }
        NodeData* color() const { return colorNode(); }
        KestravionSession& holder() const { return ViewerDisplayEndToEndTest::holder(); }
        KestravionViewer& window() const { return ViewerDisplayEndToEndTest::window(); }
        const KestravionViewerForm& form() const { return ViewerDisplayEndToEndTest::form(); }
        QString statusTooltip() const { return ViewerDisplayEndToEndTest::statusTooltip(); }
        void select(DeviceNodeBufferData* item) const { ViewerDisplayEndToEndTest::select(item); }
        void press(Qt::Key key) const { ViewerDisplayEndToEndTest::press(key); }
        void registerNode(NodeData* node) const { ViewerDisplayEndToEndTest::registerNode(node); }
        std::string nodeName(const NodeData* node) const
        {
            return model().data(node->modelIndex, Qt::DisplayRole).toString().toStdString();
        }
    };

protected:
    static Access access() { return {}; }

    static NodeData* colorNode()
    {
        for (NodeData* node : device()->nodes) {
            if (node->node.is<ColorNode>())
                return node;
        }
        return nullptr;
    }

    static void registerNode(NodeData* node)
    {
        select(node);
        if (!node->registered)
            press(Qt::Key_F9);
        ASSERT_TRUE(node->registered);
    }
};

} // namespace Kestravion::Test
