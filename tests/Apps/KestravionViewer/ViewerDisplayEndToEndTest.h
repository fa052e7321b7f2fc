// The whole viewer on the emulated KV150 in both modes, on a display server whose GL draws the buffer
// windows: the fixture of the frozen pictures, the hover case and the interaction walk.
#pragma once

#include "ViewerEndToEndTest.h"

#include "app/Preferences.h"

#include <Kestravion/ColorNode.h>

#include <dlfcn.h>

namespace Kestravion::Test {

// The cases of a mode share the viewer and its camera: each leaves the camera unregistered, stopped and
// without windows, as it found it. With two shards a process runs the cases of each mode it has, the
// standalone ones first.
class ViewerDisplayEndToEndTest : public ViewerEndToEndTest
{
public:
    static void SetUpTestSuite()
    {
        // Kept loaded past the display's close at exit, so that what Mesa's software driver keeps to the end
        // shows under its own name for the leak check's suppressions.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        // The 3-D view as the checker projects it: the cloud alone.
        useScratchSettings();
        Preferences::setDisplayAxis(false);
        ViewerEndToEndTest::SetUpTestSuite();
    }

protected:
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
