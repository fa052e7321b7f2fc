// The viewer's data model: counted items, the buffer type table, slots, use counts that add up on the
// device, the region of interest, the per-kind node items' configuration lists and the depth node's deviation
// rings, taken only when used.
#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "render/ViewerUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Kestravion::Test {
namespace {

// Releases an item's first reference at the end of a case.
template <typename T>
struct Held
{
    // Forwards its arguments to the item's own constructor. The reference made by create belongs
    // to this holder, so an item whose reference is handed to something else, as with addBuffer,
    // must not be put in a Held.
    template <typename... Args>
    explicit Held(Args&&... args)
        : item(RefCounted::create<T>(std::forward<Args>(args)...))
    {}
    ~Held() { item->unref(); }
    // Copying is off because two holders of one item would both drop the same single reference.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return item; }
    T* item;
};

TEST(DataModelTest, BufferTypesNameTheirSlotsAndProperties)
{
    // The type is a plain int so that values outside the enumeration, 13 and -1, can be put
    // through the same checks.
    struct Row
    {
        int type;
        const char* name;
        std::size_t size;
        const char* property;
    };
    // Some types share a switch: Depth Sigma is enabled by the floating point depth map,
    // Confidence Sigma by the confidence map and Combined by the phase map. The last two rows lie
    // just outside 0 to 12 and must come out as Unknown with no memory.
    const Row rows[] = {
            {0, "Color", 3686400, "enableColorMap"},
            {1, "Phase", 614400, "enablePhaseMap"},
            {2, "Confidence", 614400, "enableConfidenceMap"},
            {3, "Depth", 1843200, "enableDepthMap"},
            {4, "Depth Floating Point", 3686400, "enableDepthMapFloatingPoint"},
            {5, "Vertices", 1843200, "enableVertices"},
            {6, "Vertices Floating Point", 3686400, "enableVerticesFloatingPoint"},
            {7, "UV", 2457600, "enableUvMap"},
            {8, "Depth Sigma", 1228800, "enableDepthMapFloatingPoint"},
            {9, "Confidence Sigma", 1228800, "enableConfidenceMap"},
            {10, "Combined", 614400, "enablePhaseMap"},
            {11, "Audio", 192000, ""},
            {12, "Ambient", 614400, "enableAmbientMap"},
            {13, "Unknown", 0, ""},
            {-1, "Unknown", 0, ""},
    };
    // Declared before the loop's buffers, so it outlives the items that point back to it.
    Held<NodeData> node(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>());
    for (const Row& row : rows) {
        Held<BufferData> buffer(node.item, static_cast<BufferType>(row.type));
        EXPECT_EQ(buffer->getTypeName().toStdString(), row.name) << row.type;
        EXPECT_EQ(buffer->getEnablePropertyName().toStdString(), row.property) << row.type;
        for (int slot : {0, 1}) {
            EXPECT_EQ(buffer->slot(slot).size, row.size) << row.type;
            // The address must be a multiple of 32. A null address passes as well, so the rows of
            // size 0 need no memory here.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->slot(slot).data) % 32, 0u) << row.type;
            // A new slot has its memory but no dimensions yet: the width is 0 and the pending flag
            // is set.
            EXPECT_TRUE(buffer->slot(slot).resizePending);
            EXPECT_EQ(buffer->slot(slot).width, 0);
        }
    }
}

TEST(DataModelTest, SlotsFlipAndNodesFindTheirBuffersByType)
{
    Held<NodeData> node(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>());
    // These two are not in a Held because addBuffer takes over their first reference, and the node
    // releases them.
    auto* depth = RefCounted::create<BufferData>(node.item, BufferType::Depth);
    auto* phase = RefCounted::create<BufferData>(node.item, BufferType::Phase);
    node->addBuffer(depth);
    node->addBuffer(phase);
    EXPECT_EQ(node->findBuffer(BufferType::Phase), phase);
    EXPECT_EQ(node->findBuffer(BufferType::Color), nullptr);
    // Writing starts in slot 0 while slot 1 is displayed. A flip exchanges the roles, so the
    // writer and the display do not share a slot.
    EXPECT_EQ(&depth->writingSlot(), &depth->slot(0));
    EXPECT_EQ(&depth->displayedSlot(), &depth->slot(1));
    depth->flipWriteSlot();
    EXPECT_EQ(&depth->writingSlot(), &depth->slot(1));
    EXPECT_EQ(depth->getNodeData(), node.item);
    EXPECT_EQ(depth->getDeviceData(), nullptr);
}

TEST(DataModelTest, ABufferAWindowStillHoldsNoLongerReachesItsNode)
{
    auto* node = RefCounted::create<NodeData>(Kestravion::Node(), nullptr,
                                              std::vector<Kestravion::PropertyBase>());
    auto* buffer = RefCounted::create<BufferData>(node, BufferType::Depth);
    node->addBuffer(buffer);
    // Stands for the window's reference. The count goes from 1 to 2, and the node's end brings it
    // back to 1, so the buffer outlives its node.
    buffer->ref();
    node->unref();
    // The dying node must clear this pointer, or the surviving buffer would lead to freed memory.
    EXPECT_EQ(buffer->nodeData, nullptr);
    EXPECT_EQ(buffer->getNodeData(), nullptr);
    EXPECT_EQ(buffer->getRefCount(), 1);
    buffer->unref();
}

TEST(DataModelTest, UseCountsAddUpOnTheDeviceAndRoiResets)
{
    // Braces are needed: in parentheses both arguments could be read as parameter types, and the
    // line would declare a function. The device also comes before its nodes so that it is released
    // after them.
    Held<DeviceData> device{Kestravion::Device(), std::vector<Kestravion::PropertyBase>()};
    Held<NodeData> first(Kestravion::Node(), device.item, std::vector<Kestravion::PropertyBase>());
    Held<NodeData> second(Kestravion::Node(), device.item, std::vector<Kestravion::PropertyBase>());
    first->incrementUseCount();
    second->incrementUseCount();
    // One use on each of two nodes makes 2 on the device. Ending the first node's use leaves 1
    // there and 0 on that node.
    EXPECT_EQ(device->getUseCount(), 2);
    first->decrementUseCount();
    EXPECT_EQ(device->getUseCount(), 1);
    EXPECT_EQ(first->getUseCount(), 0);
    EXPECT_EQ(first->getDeviceData(), device.item);
    // A device answers with itself when asked for its device, and with null when asked for a node.
    EXPECT_EQ(device->getDeviceData(), device.item);
    EXPECT_EQ(device->getNodeData(), nullptr);
    EXPECT_FALSE(first->modelIndex.isValid());

    // An unset region is marked by -1 in right and bottom, since 0 is a usable coordinate.
    // resetRoi returns to that state.
    EXPECT_FALSE(first->roi.isValid());
    EXPECT_EQ(first->roi.right, -1);
    first->roi = {3, 4, 12, 8};
    EXPECT_TRUE(first->roi.isValid());
    first->resetRoi();
    EXPECT_EQ(first->roi.left, 0);
    EXPECT_EQ(first->roi.bottom, -1);
    EXPECT_EQ(getNodeKindName(first.item), "");
}

TEST(DataModelTest, NodeItemsKeepTheirConfigurationLists)
{
    // A null list is replaced by an empty one, so readers can walk it unchecked. A null current
    // configuration stays null and has to be tested before use.
    Held<ColorNodeData> refused(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>(), nullptr,
                                nullptr);
    ASSERT_NE(refused->configurations, nullptr);
    EXPECT_TRUE(refused->configurations->empty());
    EXPECT_EQ(refused->currentConfiguration, nullptr);

    using Configuration = Kestravion::AudioNode::Configuration;
    Held<AudioNodeData> audio(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>(),
                              std::make_unique<std::vector<Configuration>>(1, Configuration(2, 16, 48000)),
                              std::make_unique<Configuration>(2, 16, 48000));
    EXPECT_EQ(audio->configurations->size(), 1u);
    EXPECT_EQ(audio->currentConfiguration->sampleRate, 48000);

    Held<DepthNodeData> depth(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>(), nullptr,
                              nullptr, 4.99654f);
    // Exact comparison is right here, as the same float literal is stored and read back without
    // arithmetic.
    EXPECT_EQ(depth->range, 4.99654f);
    EXPECT_EQ(depth->acceleration.x, 0.0f);
    EXPECT_EQ(depth->imuValues[3], 0.0f);
    EXPECT_EQ(depth->depthDeviation.getCount(), 0);
    EXPECT_EQ(depth->depthDeviation.valueCount(), 0);
}

// The two rings of a depth node (about 245 MB) are taken when a deviation first accumulates, one at a time.
TEST(DataModelTest, DepthNodeHoldsNoDeviationRingUntilOneAccumulates)
{
    Held<DepthNodeData> depth(Kestravion::Node(), nullptr, std::vector<Kestravion::PropertyBase>(), nullptr,
                              nullptr, 4.99654f);
    EXPECT_EQ(depth->depthDeviation.heldBytes(), 0u);
    EXPECT_EQ(depth->confidenceDeviation.heldBytes(), 0u);
    EXPECT_EQ(depth->depthDeviation.getSigmaImage(), nullptr);

    depth->roi = {0, 0, 1, 0};
    // Setting and resetting the region takes no memory; the first writeFrame call below does.
    depth->depthDeviation.resetRoi();
    EXPECT_EQ(depth->depthDeviation.heldBytes(), 0u);
    ASSERT_NE(depth->depthDeviation.writeFrame(), nullptr);
    // The size follows from the limits MaxFrames and MaxValues, not from the tiny region set
    // above. The size_t operand makes the whole product run in that type.
    EXPECT_EQ(depth->depthDeviation.heldBytes(),
              std::size_t{StandardDeviation::MaxFrames + 2} * StandardDeviation::MaxValues * sizeof(float));
    EXPECT_NE(depth->depthDeviation.getSigmaImage(), nullptr);
    // Writing a depth frame must leave the confidence ring untaken, since each is paid for
    // separately.
    EXPECT_EQ(depth->confidenceDeviation.heldBytes(), 0u);
}

} // namespace
} // namespace Kestravion::Test
