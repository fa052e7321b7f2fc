// Buffer sub-windows on the emulated KV150 in standalone mode: the windows' titles name the camera, the
// enabling properties that opening and closing them switch reach the camera's depth node, and the saved
// workspace holds the camera, its node and the open window, leaving out what cannot be read.
#include "ViewerWindowFixture.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/MdiArea.h"
#include "app/Preferences.h"
#include "app/WorkspaceNodeRestore.h"
#include "app/WorkspaceRestoreSink.h"
#include "app/WorkspaceStore.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

// Builds a viewer window around the first camera of a standalone context and hands each test the
// session's entry for that camera's depth node. The tests open windows on the entry's buffers,
// then read the outcome from the node's own properties, from the stored workspace and from the
// calls a restore makes on a sink. Saving and restoring meet only in the preferences: one test
// fills them by closing the main window, another by saving directly. SetUp takes control of the
// node before a test writes to it, and the restore test gives that control up first, because the
// restore takes its own.
class BufferWindowsEmulatedTest : public ViewerWindowTest
{
protected:
    // The base class comes first because the session and window used here are its own. A fatal
    // failure in here makes GoogleTest skip the test body, so the tests may rely on depth being
    // set.
    void SetUp() override
    {
        ViewerWindowTest::SetUp();
        // Without this the session's property switches would not reach the node, which is where
        // enabled() looks for them.
        session.writeToLibrary = true;
        context = Context::createStandalone();
        // Devices may turn up some time after the context is created, and front() on an empty list
        // is undefined, hence the wait of up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !context.getDevices().empty(); }, 20000));
        camera = context.getDevices().front();
        window->onDeviceConnected(camera);
        // Only depth nodes are passed on, so the device entry ends up with a single node and index
        // 0 is the depth node.
        for (const Kestravion::Node& handle : camera.getNodes())
            if (handle.is<DepthNode>())
                window->onNodeConnected(camera, handle);
        ASSERT_EQ(session.getDeviceCount(), 1u);
        ASSERT_EQ(session.getDevice(0)->nodes.size(), 1u);
        depth = session.getDevice(0)->nodes.front();
        context.requestControl(depth->node, 5000);
    }
    // Auto-save is switched off and the stored workspace removed before the window goes, so
    // neither carries over into the next test. The context is replaced last, after the base class
    // has taken down its part.
    void TearDown() override
    {
        Preferences::setAutoSaveWorkspace(false);
        Preferences::remove("workspace");
        ViewerWindowTest::TearDown();
        context = Context();
    }

    // Asks the node itself rather than the session's use counts, so a true here shows that the
    // write arrived.
    bool enabled(const char* name) { return Property<bool>::getValue(Interface(depth->node), name); }
    void setEnabled(const char* name, bool value)
    {
        Property<bool>::setValue(Interface(depth->node), name, value);
    }
    // Goes through the tree as a user would and returns the buffer's window, or null if none
    // opened. The rows are expanded first because a row under a collapsed parent has no visible
    // rectangle. The plain click is needed too: the view accepts a double-click only on the row
    // that was pressed before it.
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
    // Both maps start switched off, so a true further down can only come from opening a window.
    for (const char* name : {"enableDepthMap", "enableVertices"})
        setEnabled(name, false);

    BufferSubWindow* depthWindow = openByDoubleClick(BufferType::Depth);
    ASSERT_NE(depthWindow, nullptr);
    // With a serial of "X1", the title would be "Depth [KV150 - X1]".
    EXPECT_EQ(depthWindow->windowTitle().toStdString(), "Depth [KV150 - " + camera.getSerialNumber() + "]");
    EXPECT_TRUE(enabled("enableDepthMap"));
    EXPECT_FALSE(enabled("enableVertices"));
    ASSERT_NE(openByDoubleClick(BufferType::Vertices), nullptr);
    EXPECT_TRUE(enabled("enableVertices"));

    // The two windows use different properties, so closing this one must leave the vertices on.
    depthWindow->close();
    EXPECT_FALSE(enabled("enableDepthMap"));
    EXPECT_TRUE(enabled("enableVertices"));
    depth->findBuffer(BufferType::Vertices)->subWindow->close();
    EXPECT_FALSE(enabled("enableVertices"));
    EXPECT_TRUE(session.getDisplayedBuffers().empty());
    context.releaseControl(depth->node);
}

TEST_F(BufferWindowsEmulatedTest, WorkspaceHoldsTheCameraItsNodeAndOpenWindowsOnly)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    DeviceData* device = session.getDevice(0);
    // A node entry whose property reads fail (the colour node's properties asked of the depth node) and a
    // camera whose handle is unset cannot be saved: both are left out with their windows.
    auto* unreadableNode =
            RefCounted::create<NodeData>(depth->node, device, ColorNode::type().getProperties());
    unreadableNode->addBuffer(RefCounted::create<BufferData>(unreadableNode, BufferType::Depth));
    // The device holds one node so far, so this entry gets index 1, directly behind the depth node
    // at 0.
    unreadableNode->listIndex = static_cast<int>(device->nodes.size());
    ASSERT_TRUE(model->insertItem(unreadableNode->listIndex, unreadableNode, device->modelIndex));
    NodeData* onUnreadableCamera = addNode(addDevice(), {BufferType::Depth});
    // Opened while writes still reach the node, so the saved properties find enableDepthMap on.
    BufferSubWindow* depthWindow = openByDoubleClick(BufferType::Depth);
    ASSERT_NE(depthWindow, nullptr);
    depthWindow->move(30, 40);
    depthWindow->resize(420, 580);
    // Writes to the unset handles would only warn.
    session.writeToLibrary = false;
    ASSERT_NE(openBufferWindow(window->form().mdiArea, unreadableNode->findBuffer(BufferType::Depth)),
              nullptr);
    ASSERT_NE(openBufferWindow(window->form().mdiArea, onUnreadableCamera->findBuffer(BufferType::Depth)),
              nullptr);
    depth->registered = true;
    Preferences::setAutoSaveWorkspace(true);

    // With auto-save on, closing the main window writes the workspace. The three buffer windows
    // are still open at this point.
    window->close();

    const auto value = [](const char* key) { return Preferences::value(QString("workspace/") + key); };
    // The session has two devices, three nodes and three open windows, yet one of each is saved.
    // The saved indexes refer to the saved lists, so node 0 names device 0 and buffer 0 names node
    // 0.
    EXPECT_EQ(value("devices/size").toInt(), 1);
    EXPECT_EQ(value("devices/0/serial").toString().toStdString(), camera.getSerialNumber());
    EXPECT_EQ(value("nodes/size").toInt(), 1);
    const QString type = QString::fromStdString(depth->node.getType().name());
    EXPECT_EQ(value("nodes/0/type").toString(), type);
    EXPECT_EQ(value("nodes/0/device").toInt(), 0);
    EXPECT_TRUE(value("nodes/0/registered").toBool());
    EXPECT_TRUE(value("nodes/0/properties/enableDepthMap").toBool());
    const auto configuration = depth->node.as<DepthNode>().getConfiguration();
    EXPECT_EQ(value("nodes/0/config/frameRate").toInt(), configuration.framerate);
    EXPECT_EQ(value("nodes/0/config/mode").toInt(), static_cast<int>(configuration.mode));
    // The size alone would not reveal a partly written second entry.
    EXPECT_FALSE(Preferences::contains("workspace/nodes/1/type"));
    EXPECT_EQ(value("buffers/size").toInt(), 1);
    EXPECT_EQ(value("buffers/0/type").toInt(), static_cast<int>(BufferType::Depth));
    EXPECT_EQ(value("buffers/0/node").toInt(), 0);

    // Read back as the node's restore does it: matched by type and serial only.
    const QString serial = QString::fromStdString(camera.getSerialNumber());
    // The result is the entry's index, or -1 without a match. The serial with a "0" appended shows
    // that a mere prefix does not count.
    EXPECT_EQ(WorkspaceStore::findNodeEntry(type, serial), 0);
    EXPECT_EQ(WorkspaceStore::findNodeEntry(type, serial + "0"), -1);
    EXPECT_EQ(WorkspaceStore::findNodeEntry("Kestravion.ColorNode", serial), -1);
    const std::vector<WorkspaceStore::SavedBuffer> saved = WorkspaceStore::savedBuffersOfNode(0);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].type, BufferType::Depth);
    EXPECT_EQ(saved[0].position, QPoint(30, 40));
    EXPECT_EQ(saved[0].size, QSize(420, 580));
    EXPECT_FALSE(saved[0].maximized);
    EXPECT_EQ(saved[0].tilt, 0.0f);

    // The store as another program reads it.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillomatic", "KestravionViewer").sync();
    // The settings file joins group and key with a backslash. Four of them in this literal reach
    // Python as two, which it reads as one, giving devices\size. Interpolation is off so that a
    // percent sign in a value is taken as it stands.
    const CommandResult read = runCommand("/usr/bin/python3 -c 'import configparser, sys; c = "
                                          "configparser.ConfigParser(interpolation=None); "
                                          "c.read(sys.argv[1]); w = c[\"workspace\"]; "
                                          "print(w[\"devices\\\\size\"], w[\"devices\\\\0\\\\serial\"], "
                                          "w[\"buffers\\\\0\\\\position\"])' '" +
                                          Preferences::fileName().toStdString() + "'");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "1 " + camera.getSerialNumber() + " @Point(30 40)\n");
}

// Notes what a restore hands on, as "addBuffer Depth 30,40 420x580 0 0" or "jobDone"; sets configurations on
// the node itself.
class RecordingSink : public WorkspaceRestoreSink
{
public:
    explicit RecordingSink(Context context)
        : m_context(context)
    {}
    Context getContext() override { return m_context; }
    // Of the six floats only the tilt is noted; a difference in the other five would not show in
    // the calls.
    void addBuffer(BufferData* buffer, QPoint position, QSize size, bool maximized, float, float, float,
                   float, float, float tilt) override
    {
        calls.push_back(QString("addBuffer %1 %2,%3 %4x%5 %6 %7")
                                .arg(buffer->getTypeName())
                                .arg(position.x())
                                .arg(position.y())
                                .arg(size.width())
                                .arg(size.height())
                                .arg(maximized)
                                .arg(tilt)
                                .toStdString());
    }
    // Recorded with its text, so an unexpected message breaks the comparison of the call list and
    // says what it was.
    void popup(int level, const QString& text) override
    {
        calls.push_back("popup " + std::to_string(level) + " " + text.toStdString());
    }
    void registerNode(NodeData*) override { calls.push_back("registerNode"); }
    void controlNode(NodeData*) override { calls.push_back("controlNode"); }
    void jobDone(NodeData*) override { calls.push_back("jobDone"); }
    void setDepthConfiguration(NodeData* node, const DepthNode::Configuration& value) override
    {
        calls.push_back("setDepthConfiguration");
        node->node.as<DepthNode>().setConfiguration(value);
    }
    // Colour and audio configurations are neither applied nor recorded, so such a call would go
    // unnoticed by the tests.
    void setColorConfiguration(NodeData*, const ColorNode::Configuration&) override {}
    void setAudioConfiguration(NodeData*, const AudioNode::Configuration&) override {}

    // In the order of arrival. Tests compare the whole list, so a missing, extra or reordered call
    // fails.
    std::vector<std::string> calls;

private:
    Context m_context;
};

TEST_F(BufferWindowsEmulatedTest, RestoreAppliesTheSavedNodeEntryOfItsCameraOnly)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const char* level = "confidenceThreshold";
    Property<int>::setValue(Interface(depth->node), level, 500);
    const DepthNode::Configuration configuration = depth->node.as<DepthNode>().getConfiguration();
    BufferSubWindow* depthWindow =
            openBufferWindow(window->form().mdiArea, depth->findBuffer(BufferType::Depth));
    depthWindow->move(30, 40);
    depthWindow->resize(420, 580);
    depth->registered = true;
    // Saves without closing the main window, so the same node entry can be restored afterwards.
    WorkspaceStore::saveItems(session);
    // Changed after saving: the 500 expected below can then come only from the stored entry, not
    // from the node's present 200.
    Property<int>::setValue(Interface(depth->node), level, 200);
    context.releaseControl(depth->node);

    RecordingSink sink(context);
    restoreNodeWorkspace(depth, sink);
    // The window comes from the saved buffer and registerNode from the registered flag set before
    // saving. The end of the job is reported last.
    EXPECT_EQ(sink.calls, std::vector<std::string>({"addBuffer Depth 30,40 420x580 0 0",
                                                    "setDepthConfiguration", "registerNode", "jobDone"}));
    EXPECT_EQ(Property<int>::getValue(Interface(depth->node), level), 500);
    EXPECT_EQ(depth->node.as<DepthNode>().getConfiguration(), configuration);
    // The job gave back the control it took.
    context.requestControl(depth->node, 5000);
    context.releaseControl(depth->node);

    // Another camera's entry, or a node gone meanwhile: nothing but the end of the job.
    Preferences::setValue("workspace/devices/0/serial", "another");
    // Each case gets a fresh sink, so its list starts empty.
    RecordingSink other(context);
    restoreNodeWorkspace(depth, other);
    EXPECT_EQ(other.calls, std::vector<std::string>({"jobDone"}));
    // The matching serial is put back first, so that the disconnected flag alone can be what stops
    // the next restore.
    Preferences::setValue("workspace/devices/0/serial", QString::fromStdString(camera.getSerialNumber()));
    depth->disconnected = true;
    RecordingSink gone(context);
    restoreNodeWorkspace(depth, gone);
    EXPECT_EQ(gone.calls, std::vector<std::string>({"jobDone"}));
    depth->disconnected = false;
}

} // namespace
} // namespace Kestravion::Test
