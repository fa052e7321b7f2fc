// The node identity methods and UnsupportedNode's reason, in both modes: what the camera reported for each
// function, the same through every handle class, and the failures of unset and removed nodes.
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "api/support/TwoModes.h"
#include "kit/CameraKit.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Checks what node handles answer about the camera functions that the fixture hands to TwoModes,
// which are the main camera's and one unsupported function. The cases reach the nodes through
// devices() and nodesOf(), then compare each getter with the ids the function was described with.
// The unsupported node is found by its class, since its place in the lists is not fixed. The later
// cases cover a handle that was never set and a handle whose function FakeEnumerator has removed,
// which fail with different texts.
class NodeMethods : public TwoModes
{
protected:
    NodeMethods()
        : TwoModes(mainCameraAndUnsupportedFunction())
    {}

    // The unsupported node, wherever the device manager put its device.
    UnsupportedNode unsupportedNode()
    {
        for (Device& device : devices()) {
            for (const Node& node : nodesOf(device)) {
                if (node.is<UnsupportedNode>())
                    return node.as<UnsupportedNode>();
            }
        }
        // An unset handle returned here would let the cases go on and fail later with the
        // unset-handle text, hiding that the node was never listed.
        throw std::runtime_error("no unsupported node");
    }
};

TEST_P(NodeMethods, EachNodeAnswersTheIdentityOfItsFunction)
{
    const std::vector<CameraFunction> functions = cameraFunctions(mainCamera);
    std::vector<Node> nodes;
    for (Device& device : devices()) {
        for (const Node& node : nodesOf(device)) {
            // functions holds the main camera's functions alone, so the unsupported node has no
            // entry to be compared with.
            if (!node.is<UnsupportedNode>())
                nodes.push_back(node);
        }
    }
    // The loop below indexes functions by the node's position, so a surplus node would read past
    // its end; the assertion ends the case before that.
    ASSERT_EQ(nodes.size(), functions.size());
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        SCOPED_TRACE(functions[index].devicePath);
        // Nodes and functions are paired by position, so this also requires the nodes to be listed
        // in the order of cameraFunctions().
        Node& node = nodes[index];
        const HardwareIDs& ids = functions[index].ids;
        EXPECT_EQ(node.getVID(), static_cast<std::int32_t>(ids.vendorId));
        EXPECT_EQ(node.getPID(), static_cast<std::int32_t>(ids.productId));
        EXPECT_EQ(node.getRevision(), static_cast<std::int32_t>(ids.revision));
        EXPECT_EQ(node.getMediaInterface(), static_cast<std::int32_t>(ids.interface));
        EXPECT_EQ(node.getSerialNumber(), functions[index].serialNumber);
        // Two calls, and the carrier and its wrapper, agree.
        EXPECT_EQ(KVR::toStdString(node._p_getSerialNumber()), node.getSerialNumber());
        EXPECT_EQ(node.getVID(), node.getVID());
    }
}

TEST_P(NodeMethods, AnUnsupportedNodeAnswersTheSameThroughBothHandleClasses)
{
    UnsupportedNode unsupported = unsupportedNode();
    // A second handle of the base class on the same node; the comparisons at the end of the case
    // go through it.
    Node node(unsupported);
    EXPECT_EQ(unsupported.getReason(), "Unsupported Hardware IDs");
    EXPECT_EQ(KVR::toStdString(unsupported._p_getReason()), "Unsupported Hardware IDs");
    const HardwareIDs& ids = kitUnsupportedFunction.ids;
    EXPECT_EQ(unsupported.getVID(), static_cast<std::int32_t>(ids.vendorId));
    EXPECT_EQ(unsupported.getPID(), static_cast<std::int32_t>(ids.productId));
    EXPECT_EQ(unsupported.getRevision(), static_cast<std::int32_t>(ids.revision));
    EXPECT_EQ(unsupported.getMediaInterface(), static_cast<std::int32_t>(ids.interface));
    EXPECT_EQ(unsupported.getSerialNumber(), "");
    EXPECT_EQ(node.getVID(), unsupported.getVID());
    EXPECT_EQ(node.getPID(), unsupported.getPID());
    EXPECT_EQ(node.getRevision(), unsupported.getRevision());
    EXPECT_EQ(node.getMediaInterface(), unsupported.getMediaInterface());
    EXPECT_EQ(node.getSerialNumber(), unsupported.getSerialNumber());
}

TEST_P(NodeMethods, UnsetHandlesRaiseWithTheirClassName)
{
    Node node;
    UnsupportedNode unsupported;
    expectFailure<InvalidOperationException>([&] { node.getVID(); }, "Node handle is unset");
    expectFailure<InvalidOperationException>([&] { node.getSerialNumber(); }, "Node handle is unset");
    expectFailure<InvalidOperationException>([&] { unsupported.getReason(); },
                                             "UnsupportedNode handle is unset");
    // getMediaInterface() can be called on a Node handle too, yet the text names the class of the
    // handle in use.
    expectFailure<InvalidOperationException>([&] { unsupported.getMediaInterface(); },
                                             "UnsupportedNode handle is unset");
}

TEST_P(NodeMethods, ARemovedNodeNoLongerAnswers)
{
    // Both handles are taken while the nodes are still listed, so the calls below meet a set
    // handle whose node is gone.
    UnsupportedNode unsupported = unsupportedNode();
    Node depth = nodesOf(devices().at(0)).at(0);
    ASSERT_TRUE(FakeEnumerator::remove(kitUnsupportedFunction, std::chrono::seconds(20)));
    // This must be the function behind the depth handle, the first node of the first device;
    // otherwise its calls would still be answered.
    ASSERT_TRUE(FakeEnumerator::remove(cameraFunctions(mainCamera).at(0), std::chrono::seconds(20)));
    const std::vector<std::function<void()>> calls{
            [&] { unsupported.getReason(); }, [&] { unsupported.getSerialNumber(); },
            [&] { unsupported.getVID(); },    [&] { depth.getPID(); },
            [&] { depth.getRevision(); },     [&] { depth.getMediaInterface(); },
            [&] { depth.getSerialNumber(); },
    };
    for (const auto& call : calls)
        expectFailure<InvalidOperationException>(call, "The node no longer exists");
}

KESTRAVION_TWO_MODES(NodeMethods);

} // namespace
} // namespace Kestravion::Test
