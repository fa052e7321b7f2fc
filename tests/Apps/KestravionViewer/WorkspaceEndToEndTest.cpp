// The saved workspace carried from one connection of the emulated KV150 to the next, in the whole viewer as
// main starts it (standalone, then as a client): what the window's close saves, read by Python's
// configparser, and what the node restores on the working thread bring back: windows in place with their 3-D
// camera, registration, control, the configuration and the properties; a store naming another camera and a
// hand-edited one.
#include "ViewerEndToEndTest.h"
#include "ViewerWindowFixture.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/MdiArea.h"
#include "app/Preferences.h"
#include "render/BufferDisplayWidget.h"

#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

// Each case goes the same way: arrangeAndSave fills the store, resetToOriginal takes the camera
// away from the saved state, and replug makes the items again so that their restore jobs run.
// Whatever is then found as saved must come from the store.
class WorkspaceEndToEndTest : public ViewerEndToEndTest
{
public:
    // Each mode's suite has the camera's handles of its own context.
    static void SetUpTestSuite()
    {
        ViewerEndToEndTest::SetUpTestSuite();
        // An empty list tells SetUp to take the handles anew; those left from the suite before
        // belong to another context.
        nodes.clear();
    }

protected:
    static constexpr const char* illumination = "illuminationLevel";
    static constexpr const char* threshold = "confidenceThreshold";
    // Each number has an exact binary form, so the pose can pass through text and back and still
    // be compared for equality.
    static constexpr CameraPose movedCamera{.targetX = 0.25f,
                                            .targetY = -0.5f,
                                            .targetZ = 1.5f,
                                            .distance = 2.0f,
                                            .pan = 30.0f,
                                            .tilt = -20.0f};

    void SetUp() override
    {
        // Set for each case, because the last row of the hand-edited stores turns it off.
        Preferences::setAutoSaveWorkspace(true);
        // Only the suite's first case takes the handles and the configuration. A later one could
        // find the 60 fps of the case before and keep that as the original.
        if (!nodes.empty())
            return;
        camera = device()->device;
        for (const NodeData* node : device()->nodes)
            nodes.push_back(node->node);
        original = *depthItem()->currentConfiguration;
    }
    // The poll's handler holds this case, so it must not fire after it. The pointer is null once
    // the timer is gone, and deleting null does nothing.
    void TearDown() override { delete boxAnswerer.data(); }

    static BufferSubWindow* windowOf(BufferType type) { return depth()->findBuffer(type)->subWindow; }
    static DepthNodeData* depthItem() { return static_cast<DepthNodeData*>(depth()); }
    static int valueOf(const char* name) { return Property<int>::getValue(Interface(depth()->node), name); }
    // Asked of the camera itself, not of the item's currentConfiguration, so a restore that only
    // changed the viewer's copy is noticed.
    static int frameRate() { return depth()->node.as<DepthNode>().getConfiguration().framerate; }

    // The viewer as a user leaves it: registered and controlled depth node at 60 fps, confidence threshold
    // 500 and illumination 50, a 2-D and a moved 3-D window, the main window at (40, 30) 700x500.
    void arrangeAndSave()
    {
        boxes.clear();
        // In place before the first step that could open a box: an unanswered modal box would hold
        // the case for ever.
        answerBoxes();
        closeDepthWindows();
        window().showNormal();
        window().move(40, 30);
        window().resize(700, 500);
        // Read back instead of taken as 700x500, since the window may be given another size than
        // it asked for.
        savedSize = window().size();
        DepthNodeData* node = depthItem();
        select(node);
        BufferSubWindow* flat = openBufferWindow(form().mdiArea, node->findBuffer(BufferType::Depth));
        flat->move(20, 10);
        flat->resize(420, 580);
        BufferSubWindow* cloud =
                openBufferWindow(form().mdiArea, node->findBuffer(BufferType::VerticesFloatingPoint));
        cloud->move(340, 10);
        cloud->resize(440, 600);
        auto* display = dynamic_cast<BufferDisplayWidget*>(cloud->widget());
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(display->isThreeD());
        display->setCamera(movedCamera);

        // Requested only when missing, as a case before may have left the node either way.
        if (!node->registered)
            holder().registerNode(node, true);
        if (!node->controlled)
            holder().requestNodeControl(node, true);
        ASSERT_TRUE(node->registered && node->controlled);
        // The KV150 takes an illumination level only while it streams.
        press(Qt::Key_F5);
        ASSERT_TRUE(
                QTest::qWaitFor([&] { return statusTooltip() == "Streaming" && node->hasSamples; }, 10000));
        Property<int>::setValue(Interface(node->node), illumination, 50);
        press(Qt::Key_F7);
        ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
        DepthNode::Configuration fast = original;
        // The frame format must match as well, so that only the rate differs from the original.
        // Without such a candidate fast stays the original and the check below ends the case.
        for (const DepthNode::Configuration& candidate : *node->configurations)
            if (candidate.framerate == 60 && candidate.frameFormat == original.frameFormat)
                fast = candidate;
        ASSERT_EQ(fast.framerate, 60);
        holder().setDepthConfiguration(node, fast, true);
        Property<int>::setValue(Interface(node->node), threshold, 500);

        // The window's close handling, without ending the application.
        QCloseEvent close;
        // sendEvent returns only after the window has handled the close, so the workspace is
        // already saved on the next line.
        QApplication::sendEvent(&window(), &close);
        // The store is read by another process next, so pending changes have to be on disk.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillomatic", "KestravionViewer").sync();
        delete boxAnswerer.data();
        // Saving has nothing to warn about, so any box noted on the way is a failure, shown with
        // its text.
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    }

    static void closeDepthWindows()
    {
        for (BufferData* buffer : depth()->buffers)
            if (buffer->subWindow)
                buffer->subWindow->close();
    }

    // Leaves the node without windows, control or registration, at its first configuration and
    // with threshold 200 against the saved 500. Control is taken first because the writes need it,
    // and given back only after them. A failed check returns from this function alone, which is
    // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void resetToOriginal()
    {
        closeDepthWindows();
        DepthNodeData* node = depthItem();
        if (!node->controlled)
            holder().requestNodeControl(node, true);
        ASSERT_TRUE(node->controlled);
        holder().setDepthConfiguration(node, original, true);
        Property<int>::setValue(Interface(node->node), threshold, 200);
        holder().requestNodeControl(node, false);
        if (node->registered)
            holder().registerNode(node, false);
    }

    // The camera leaves the viewer and comes back: its items are made again, and with the workspace kept
    // each node's restore job runs; true once every job is done.
    static bool replug()
    {
        unplug();
        // A device still listed here would be mistaken for the one that comes back.
        if (holder().getDeviceCount() != 0)
            return false;
        // The device is announced before its nodes, which are put under its row.
        window().onDeviceConnected(camera);
        for (const Kestravion::Node& node : nodes)
            window().onNodeConnected(camera, node);
        return QTest::qWaitFor(
                [] {
                    // The camera may leave again while a restore waits on a box. No item is left
                    // to wait for then, and device() must not be asked for one.
                    if (holder().getDeviceCount() == 0)
                        return true;
                    for (const NodeData* node : device()->nodes)
                        if (node->getUseCount() != 0)
                            return false;
                    return true;
                },
                20000);
    }

    static void unplug()
    {
        window().onDeviceDisconnected(camera);
        for (const Kestravion::Node& node : nodes)
            window().onNodeDisconnected(node);
    }

    // Notes and closes every message box until the case ends; the first may act before it closes.
    void answerBoxes(std::function<void()> onFirst = {})
    {
        // The handler returns false even after closing a box, so answerModal keeps the poll
        // running and later boxes are answered too. It ends only when boxAnswerer is deleted.
        boxAnswerer = answerModal([this, onFirst](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            // Runs while the box is still open and before its text is noted, so the list is empty
            // for the first box only and the job behind that box is still waiting.
            if (boxes.isEmpty() && onFirst)
                onFirst();
            boxes << box->text();
            box->done(QMessageBox::Ok);
            return false;
        });
    }

    // The saved node entry of the depth node.
    static int depthEntry()
    {
        const QString type = QString::fromStdString(depth()->node.getType().name());
        // A missing size reads as 0 and a negative one also skips the loop; both give -1.
        for (int j = 0; j < Preferences::value("workspace/nodes/size").toInt(); ++j)
            if (Preferences::value(QString("workspace/nodes/%1/type").arg(j)).toString() == type)
                return j;
        return -1;
    }

    // The camera's handles and its depth node's first configuration, as the suite found them.
    static Device camera;
    static std::vector<Kestravion::Node> nodes;
    static DepthNode::Configuration original;
    QSize savedSize;
    QPointer<QTimer> boxAnswerer;
    QStringList boxes;
};

Device WorkspaceEndToEndTest::camera;
std::vector<Kestravion::Node> WorkspaceEndToEndTest::nodes;
DepthNode::Configuration WorkspaceEndToEndTest::original;

TEST_P(WorkspaceEndToEndTest, RoundTripBringsBackWindowsRegistrationControlConfigurationAndProperties)
{
    // A failed ASSERT in the helper leaves only the helper; without this wrapper the case would go
    // on with half an arrangement.
    ASSERT_NO_FATAL_FAILURE(arrangeAndSave());
    const std::string serial = device()->device.getSerialNumber();
    const CommandResult read = runCommand("/usr/bin/python3 " + viewerTestFile("workspace_check.py") + " '" +
                                          Preferences::fileName().toStdString() + "'");
    ASSERT_EQ(read.status, 0) << read.output;
    // The depth node's place among the saved nodes is not fixed, so the expected lines are built
    // with the entry found.
    const int entry = depthEntry();
    const std::string depthLine =
            "node " + std::to_string(entry) +
            " Kestravion.DepthNode device 0 registered true controlled true frameRate 60 "
            "illuminationLevel 50\n";
    const std::string size = std::to_string(savedSize.width()) + " " + std::to_string(savedSize.height());
    // The expected lines run to their line break, so a longer value that merely begins alike does
    // not match.
    EXPECT_NE(read.output.find("window @Point(40 30) @Size(" + size + ") false\n"), std::string::npos)
            << read.output;
    EXPECT_NE(read.output.find("device 0 " + serial + " false\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find(depthLine), std::string::npos) << read.output;
    const std::string node = std::to_string(entry);
    // A buffer's type is saved as the number of its enumerator.
    EXPECT_NE(read.output.find("buffer 0 " + std::to_string(static_cast<int>(BufferType::Depth)) + " node " +
                               node + " @Point(20 10) @Size(420 580) false\n"),
              std::string::npos)
            << read.output;
    // The six camera numbers are the target's x, y and z, then distance, pan and tilt, as in
    // movedCamera.
    EXPECT_NE(read.output.find("buffer 1 " +
                               std::to_string(static_cast<int>(BufferType::VerticesFloatingPoint)) +
                               " node " + node +
                               " @Point(340 10) @Size(440 600) false camera 0.25 -0.5 1.5 2 30 -20\n"),
              std::string::npos)
            << read.output;

    ASSERT_NO_FATAL_FAILURE(resetToOriginal());
    // Makes sure that the 60 found after the reconnection is the restore's work and not a
    // leftover.
    ASSERT_NE(frameRate(), 60);
    ASSERT_TRUE(replug());
    answerBoxes();
    // The items were made again by replug, so pointers from before it are stale and the depth node
    // is looked up anew.
    DepthNodeData* restored = depthItem();
    // The finished job does not yet mean that both flags have reached the item, so they get a
    // while longer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored->registered && restored->controlled; }, 5000));
    // The camera and the viewer's copy of its configuration are checked apart, since either could
    // be changed without the other.
    EXPECT_EQ(frameRate(), 60);
    EXPECT_EQ(restored->currentConfiguration->framerate, 60);
    EXPECT_EQ(valueOf(threshold), 500);
    EXPECT_EQ(valueOf(illumination), 50);
    BufferSubWindow* flat = windowOf(BufferType::Depth);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->pos(), QPoint(20, 10));
    EXPECT_EQ(flat->size(), QSize(420, 580));
    BufferSubWindow* cloud = windowOf(BufferType::VerticesFloatingPoint);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->pos(), QPoint(340, 10));
    EXPECT_EQ(cloud->size(), QSize(440, 600));
    const CameraPose pose = dynamic_cast<BufferDisplayWidget*>(cloud->widget())->getCamera();
    EXPECT_EQ(std::vector<float>(
                      {pose.targetX, pose.targetY, pose.targetZ, pose.distance, pose.pan, pose.tilt}),
              std::vector<float>({0.25f, -0.5f, 1.5f, 2.0f, 30.0f, -20.0f}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();

    // The next start's window takes the saved geometry.
    RecordingSession other;
    KestravionViewer next(other);
    next.show();
    // The position and size are compared only once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.pos(), QPoint(40, 30));
    // A window on a session of the test's own may need more room than the viewer's.
    const QSize desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry().size();
    // First cut to the desktop, then widened to what the window needs. A saved 700x500 on an
    // 800x600 desktop with a minimum of 720x400 gives 720x500.
    EXPECT_EQ(next.size(), savedSize.boundedTo(desktop).expandedTo(next.minimumSizeHint()));
}

TEST_P(WorkspaceEndToEndTest, OtherCamerasAndHandEditedStoresNeverCrashTheRestore)
{
    ASSERT_NO_FATAL_FAILURE(arrangeAndSave());
    const int j = depthEntry();
    // With -1 the edits below would go to keys of no saved node and test nothing.
    ASSERT_GE(j, 0);
    const QString nodeKey = QString("workspace/nodes/%1/").arg(j);
    const QSize desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry().size();
    struct Row
    {
        const char* name;
        std::vector<std::pair<QString, QVariant>> edits;
        bool restored;             // registration, control and the windows come back
        QPoint depthWindowAt;      // where the Depth window opens
        QSize depthWindowSize;     // and its size
        float cameraDistance;      // of the 3-D window
        QStringList expectedBoxes; // the restore's warnings
        bool removedWhileWaiting;  // the camera leaves while the first warning is open
    };
    // Only the start of the warning: the library's own message follows it, so the boxes are
    // compared with startsWith.
    const QString configurationFailed = "Could not set node configuration automatically:   \n\n";
    // In the hand-edited row each bad value falls back by itself: position "abc" to (0, 0),
    // 100000x100000 to the desktop, distance "abc" to the minimum, tilt 1e30 into -90 to 90. The
    // bad frame rate and the bad property give one warning each, while windows, registration and
    // control still come back. An unknown serial or a size of -3 restores nothing and warns of
    // nothing.
    const Row rows[] = {
            {"a camera that is not connected",
             {{"workspace/devices/0/serial", "KV1500000000"}},
             false,
             {},
             {},
             0.0f,
             {},
             false},
            {"a node list whose size is not a count",
             {{"workspace/nodes/size", "-3"}},
             false,
             {},
             {},
             0.0f,
             {},
             false},
            {"hand-edited numbers",
             {{"workspace/buffers/0/position", "abc"},
              {"workspace/buffers/0/size", QSize(100000, 100000)},
              {"workspace/buffers/1/camera/distance", "abc"},
              {"workspace/buffers/1/camera/tilt", "1e30"},
              {nodeKey + "config/frameRate", "abc"},
              {nodeKey + "properties/" + illumination, "abc"}},
             true,
             QPoint(0, 0),
             desktop,
             CameraPose::MinimumDistance,
             {configurationFailed, "1 properties could not be set automatically."},
             false},
            {"the camera gone while its restore waits for a warning",
             {{nodeKey + "config/frameRate", "abc"}},
             false,
             {},
             {},
             0.0f,
             {configurationFailed},
             true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(resetToOriginal());
        // The closed windows may leave the area only after some events, and one left over would
        // pass for a restored one.
        ASSERT_TRUE(QTest::qWaitFor([] { return form().mdiArea->subWindowList().isEmpty(); }, 5000));
        std::vector<std::pair<QString, QVariant>> kept;
        for (const auto& [key, value] : row.edits) {
            // The saved value is kept before it is overwritten, so each row starts from the same
            // store with only its own edits.
            kept.emplace_back(key, Preferences::value(key));
            Preferences::setValue(key, value);
        }
        boxes.clear();
        bool gone = false;
        answerBoxes([&] {
            if (!row.removedWhileWaiting)
                return;
            // This runs inside the poll, with the warning still open and the restore job waiting
            // for its answer: the node is removed under a job that is not finished.
            unplug();
            gone = true;
        });
        // In the row where the camera leaves again, this succeeds because no device is left to
        // wait for.
        ASSERT_TRUE(replug());
        // The last warning may still be open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.size() >= row.expectedBoxes.size(); }, 5000));
        delete boxAnswerer.data();
        // The wait above also ends with too many boxes, so the exact count is checked here, before
        // the texts are compared one by one.
        ASSERT_EQ(boxes.size(), row.expectedBoxes.size()) << boxes.join("|").toStdString();
        for (int index = 0; index < boxes.size(); ++index)
            EXPECT_TRUE(boxes[index].startsWith(row.expectedBoxes[index])) << boxes[index].toStdString();
        // Put back before the reconnection below and before the next row, which would otherwise
        // see these edits.
        for (const auto& [key, value] : kept)
            Preferences::setValue(key, value);
        if (row.removedWhileWaiting) {
            // The job ended on the node's removal: nothing of it stays, and the camera comes back plainly.
            EXPECT_TRUE(gone);
            EXPECT_TRUE(QTest::qWaitFor([] { return holder().getDeviceCount() == 0; }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([] { return form().mdiArea->subWindowList().isEmpty(); }, 5000));
            // With the workspace no longer kept, the reconnection runs no restore, so the node
            // must come back unregistered. This is the last row, and SetUp turns the setting on
            // again for the next case.
            Preferences::setAutoSaveWorkspace(false);
            ASSERT_TRUE(replug());
            EXPECT_FALSE(depth()->registered);
            continue;
        }
        DepthNodeData* node = depthItem();
        // Where nothing is to be restored this holds at once; otherwise it gives the registration
        // time to arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return node->registered == row.restored; }, 5000));
        EXPECT_EQ(node->controlled, row.restored);
        // The original rate is expected in each row that gets here: either nothing was restored,
        // or the saved configuration was refused for its frame rate.
        EXPECT_EQ(frameRate(), original.framerate);
        BufferSubWindow* flat = windowOf(BufferType::Depth);
        BufferSubWindow* cloud = windowOf(BufferType::VerticesFloatingPoint);
        // Checked before the pointers are used: a row without a restore must have neither window,
        // the others both.
        ASSERT_EQ(flat != nullptr, row.restored);
        ASSERT_EQ(cloud != nullptr, row.restored);
        if (!row.restored)
            continue;
        EXPECT_EQ(flat->pos(), row.depthWindowAt);
        EXPECT_EQ(flat->size(), row.depthWindowSize);
        const CameraPose pose = dynamic_cast<BufferDisplayWidget*>(cloud->widget())->getCamera();
        EXPECT_EQ(pose.distance, row.cameraDistance);
        // The exact limit is left open; a tilt that is not a number would fail both comparisons.
        EXPECT_GE(pose.tilt, -90.0f);
        EXPECT_LE(pose.tilt, 90.0f);
    }
}

// Each instantiation is a test suite of its own, so SetUpTestSuite runs again for it, and the
// static handles are taken afresh before its first case.
INSTANTIATE_TEST_SUITE_P(Standalone, WorkspaceEndToEndTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, WorkspaceEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
