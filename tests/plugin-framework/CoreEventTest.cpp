// Tests of the core events as enumerators build them: the state of a fresh node event and what copies share.
#include "plugin-framework/interfaces/NodeEvent.h"

#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::Core {
namespace {

TEST(CoreEvents, FreshNodeEventIsAnAddedNodeOfNoTypeYet)
{
    // Holding the event by its base type means getCode and getSource are read as a receiver of a
    // plain CoreEvent would read them.
    const std::unique_ptr<CoreEvent> event = std::make_unique<NodeEvent>(nullptr);
    EXPECT_EQ(event->getCode(), CORE_EVENT_NODE_ADDED);
    EXPECT_EQ(event->getSource(), nullptr);

    // The reference form of dynamic_cast throws std::bad_cast on a mismatch, so a wrong dynamic
    // type fails the test and never yields a null pointer to read through.
    const auto& node = dynamic_cast<const NodeEvent&>(*event);
    EXPECT_EQ(node.enumerator, nullptr);
    EXPECT_EQ(node.nodeType, 0);
    // Unlike the other numeric members checked here, this one starts at 2 and not at 0.
    EXPECT_EQ(node.maxParentLevel, 2);
    EXPECT_TRUE(node.devicePath.empty());
    EXPECT_TRUE(node.parentPath.empty());
    EXPECT_TRUE(node.serialNumber.empty());
    EXPECT_EQ(node.hardwareIds, HardwareIDs{});
    EXPECT_EQ(node.model, 0);
    EXPECT_EQ(node.implementationId.productGUID, GUID{});
    EXPECT_TRUE(node.implementationId.implType.empty());
    EXPECT_EQ(node.busNumber, 0);
    EXPECT_EQ(node.deviceNumber, 0);
    EXPECT_EQ(node.completion, nullptr);
}

TEST(CoreEvents, CopyRefersToTheSameCompletionCondition)
{
    Utils::Threading::Mutex mutex;
    // The condition takes the address of the mutex, so the mutex is declared first and, locals
    // being destroyed in reverse order, goes last.
    Utils::Threading::Condition condition(&mutex);
    NodeEvent event(nullptr);
    event.setCode(CORE_EVENT_NODE_REMOVED);
    event.devicePath = "/dev/video3";
    event.hardwareIds = {0x1234, 0x0A11, 2101, 1};
    event.completion = &condition;
    const NodeEvent copy(event);
    EXPECT_EQ(copy.getCode(), CORE_EVENT_NODE_REMOVED);
    EXPECT_EQ(copy.devicePath, "/dev/video3");
    EXPECT_EQ(copy.hardwareIds, (HardwareIDs{0x1234, 0x0A11, 2101, 1}));
    // Comparing addresses shows that a copy takes over the pointer and makes no condition of its
    // own, so the condition has to outlive every copy that is used to reach it.
    EXPECT_EQ(copy.completion, &condition);
}

TEST(CoreEvents, PowerEventsCarryTheirCodeAndPoster)
{
    const PowerEvent resume(CORE_EVENT_SYSTEM_RESUME, nullptr);
    EXPECT_EQ(resume.getCode(), CORE_EVENT_SYSTEM_RESUME);
    EXPECT_EQ(resume.enumerator, nullptr);
    EXPECT_EQ(resume.getSource(), nullptr);

    CoreEvent::Source source(1);
    const CoreEvent raised(0, &source);
    EXPECT_EQ(raised.getSource(), &source);
    EXPECT_EQ(raised.getSource()->getSourceKind(), 1);
}

} // namespace
} // namespace Kestravion::Core
