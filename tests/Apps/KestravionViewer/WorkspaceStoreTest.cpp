// The saved workspace read back from a hand-edited store (entries naming no device or node, text where
// numbers belong, list sizes far beyond the entries) and the save walk over cameras that cannot be read.
#include "ViewerWindowFixture.h"

#include "app/BufferWindows.h"
#include "app/Preferences.h"
#include "app/WorkspaceStore.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

class WorkspaceStoreTest : public ViewerWindowTest
{
protected:
    void TearDown() override
    {
        Preferences::remove("workspace");
        ViewerWindowTest::TearDown();
    }
    static void set(const QString& key, const QVariant& value)
    {
        Preferences::setValue("workspace/" + key, value);
    }
};

TEST_F(WorkspaceStoreTest, HandEditedEntriesThatNameNothingMatchNothing)
{
    set("devices/size", 2);
    set("devices/0/serial", "S0");
    set("devices/1/serial", "S1");
    set("nodes/size", 5);
    const QVariant deviceOfNode[] = {"abc", 7, -1, 1, 0};
    for (int j = 0; j < 5; ++j) {
        set(QString("nodes/%1/type").arg(j), "Kestravion.DepthNode");
        set(QString("nodes/%1/device").arg(j), deviceOfNode[j]);
    }
    // Beyond the size: never read.
    set("nodes/5/type", "Kestravion.ColorNode");
    set("nodes/5/device", 0);

    EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.DepthNode", "S1"), 3);
    EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.DepthNode", "S0"), 4);
    EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.DepthNode", "s0"), -1);
    EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.ColorNode", "S0"), -1);

    set("buffers/size", 3);
    set("buffers/0/node", "3x");
    set("buffers/1/node", 3);
    set("buffers/1/type", "abc");
    set("buffers/1/camera/tilt", 12.5f);
    set("buffers/2/node", 4);
    const std::vector<WorkspaceStore::SavedBuffer> saved = WorkspaceStore::savedBuffersOfNode(3);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].type, BufferType::Color);
    EXPECT_EQ(saved[0].size, QSize(-1, -1));
    EXPECT_FALSE(saved[0].maximized);
    EXPECT_EQ(saved[0].tilt, 12.5f);
    EXPECT_EQ(saved[0].pan, 0.0f);
}

// A size key far beyond the entries the store holds (a damaged or hand-edited store) is read up to the
// highest entry held, and still never at or beyond the size: the node entry and its window are found, and the
// reads end (the working thread makes them, and the viewer's end waits for it).
TEST_F(WorkspaceStoreTest, SizesBeyondTheEntriesHeldReadOnlyTheEntries)
{
    const struct
    {
        const char* name;
        QVariant size;
        std::vector<int> held; // node and buffer entries; only the last names the camera and its window
        int found;
    } rows[] = {
            {"the largest size", 2147483647, {0, 1, 40}, 40},
            {"one past the last entry", 41, {0, 40}, 40},
            {"the last entry at the size", 40, {0, 40}, -1},
            {"a size beyond 32 bits", "99999999999999999999", {0, 40}, -1},
            {"a negative size", -2147483647 - 1, {0, 40}, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Preferences::remove("workspace");
        set("devices/size", 1);
        set("devices/0/serial", "S0");
        set("nodes/size", row.size);
        set("buffers/size", row.size);
        for (const int j : row.held) {
            const bool last = j == row.held.back();
            set(QString("nodes/%1/type").arg(j), "Kestravion.DepthNode");
            set(QString("nodes/%1/device").arg(j), last ? 0 : 7);
            set(QString("buffers/%1/node").arg(j), last ? j : 99);
            set(QString("buffers/%1/type").arg(j), static_cast<int>(BufferType::Depth));
        }
        EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.DepthNode", "S0"), row.found);
        EXPECT_EQ(WorkspaceStore::savedBuffersOfNode(row.held.back()).size(), row.found < 0 ? 0u : 1u);
    }
}

TEST_F(WorkspaceStoreTest, CameraWithoutReadableSerialIsLeftOutWithItsNodesAndWindows)
{
    NodeData* node = addNode(addDevice(), {BufferType::Depth});
    ASSERT_NE(openBufferWindow(window->form().mdiArea, node->findBuffer(BufferType::Depth)), nullptr);
    WorkspaceStore::saveItems(session);
    EXPECT_FALSE(Preferences::contains("workspace/devices/size"));
    EXPECT_FALSE(Preferences::contains("workspace/nodes/size"));
    EXPECT_FALSE(Preferences::contains("workspace/nodes/0/type"));
    EXPECT_FALSE(Preferences::contains("workspace/buffers/size"));
}

} // namespace
} // namespace Kestravion::Test
