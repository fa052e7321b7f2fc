// The MDI area and the buffer sub-windows on items of the test's own: enabling properties
// switched by use counts of each node apart, Combined's two maps, double-clicks and drops that open one
// window or none, the remembered normal geometry, a leaving node's windows closed without writes, and the
// area's background.
#include "ViewerWindowFixture.h"

#include "app/BufferDropDecoder.h"
#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/MdiArea.h"
#include "render/BufferDisplayWidget.h"
#include "render/DisplayWidget.h"

#include <QDataStream>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace Kestravion::Test {

void PrintTo(const RecordingSession::PropertyWrite& write, std::ostream* out)
{
    *out << write.node << " " << write.name.toStdString() << "=" << write.value;
}

namespace {

using Write = RecordingSession::PropertyWrite;

class BufferWindowsTest : public ViewerWindowTest
{
protected:
    MdiArea* area() const { return window->form().mdiArea; }

    BufferSubWindow* open(NodeData* node, BufferType type)
    {
        return openBufferWindow(area(), node->findBuffer(type));
    }
    void close(NodeData* node, BufferType type)
    {
        BufferSubWindow* subWindow = node->findBuffer(type)->subWindow;
        ASSERT_NE(subWindow, nullptr) << bufferTypeName(type).toStdString();
        subWindow->close();
    }
    // The writes since the last call.
    std::vector<Write> takeWrites() { return std::exchange(session.propertyWrites, {}); }

    // Opens or closes one buffer's window and names the writes that must follow.
    struct Step
    {
        bool open;
        NodeData* node;
        BufferType type;
        std::vector<Write> writes;
    };
    void run(const std::vector<Step>& steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            if (step.open)
                open(step.node, step.type);
            else
                close(step.node, step.type);
            EXPECT_EQ(takeWrites(), step.writes);
        }
    }

    // Drag data as the tree writes it, with any value.
    static std::unique_ptr<QMimeData>
    dragData(qint64 value, const QString& type = "application/x-qabstractitemmodeldatalist")
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        auto data = std::make_unique<QMimeData>();
        data->setData(type, bytes);
        return data;
    }
    static qint64 address(const void* item)
    {
        return static_cast<qint64>(reinterpret_cast<std::intptr_t>(item));
    }
};

TEST_F(BufferWindowsTest, EnablingPropertiesFollowUseCountsOfEachNode)
{
    const std::vector<BufferType> types = {BufferType::Depth, BufferType::DepthFloatingPoint,
                                           BufferType::DepthSigma};
    NodeData* a = addNode(addDevice(), types);
    NodeData* b = addNode(addDevice(), types);
    const QString floating = "enableDepthMapFloatingPoint";
    // Depth Floating Point and Depth Sigma share their map; the second camera's windows count apart.
    run({
            {true, a, BufferType::DepthFloatingPoint, {{a, floating, true}}},
            {true, a, BufferType::DepthSigma, {{a, floating, true}}},
            {true, b, BufferType::DepthFloatingPoint, {{b, floating, true}}},
            {true, a, BufferType::Depth, {{a, "enableDepthMap", true}}},
            {false, b, BufferType::DepthFloatingPoint, {{b, floating, false}}},
            {false, a, BufferType::DepthFloatingPoint, {}},
            {false, a, BufferType::Depth, {{a, "enableDepthMap", false}}},
            {true, b, BufferType::DepthSigma, {{b, floating, true}}},
            {false, a, BufferType::DepthSigma, {{a, floating, false}}},
            {false, b, BufferType::DepthSigma, {{b, floating, false}}},
    });
    EXPECT_EQ(session.releaseEnableProperty(a, "enableVertices"), -1);
    EXPECT_EQ(a->subscriberCount, 0);
    EXPECT_TRUE(session.getDisplayedBuffers().empty());
}

TEST_F(BufferWindowsTest, CombinedKeepsItsConfidenceMapOnWhileOpen)
{
    NodeData* node = addNode(addDevice(), {BufferType::Confidence, BufferType::Combined});
    const QString phase = "enablePhaseMap";
    const QString confidence = "enableConfidenceMap";
    run({
            {true, node, BufferType::Combined, {{node, phase, true}, {node, confidence, true}}},
            {true, node, BufferType::Confidence, {{node, confidence, true}}},
            // Combined still needs the confidence map.
            {false, node, BufferType::Confidence, {}},
            // Closing Combined leaves the confidence map as it is.
            {false, node, BufferType::Combined, {{node, phase, false}}},
            {true, node, BufferType::Confidence, {{node, confidence, true}}},
            {false, node, BufferType::Confidence, {{node, confidence, false}}},
    });
}

TEST_F(BufferWindowsTest, DoubleClickOpensOneWindowForABufferRow)
{
    NodeData* node = addNode(addDevice(), {BufferType::Phase, BufferType::Depth});
    BufferData* depth = node->findBuffer(BufferType::Depth);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // As a user does it: a click, then the second press that makes it a double-click.
    const auto doubleClick = [&](DeviceNodeBufferData* item) {
        tree()->expandAll();
        const QRect row = tree()->visualRect(indexOf(item));
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row.center());
    };

    doubleClick(node);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    doubleClick(depth);
    ASSERT_EQ(area()->subWindowList().size(), 1);
    ASSERT_NE(depth->subWindow, nullptr);
    EXPECT_EQ(area()->subWindowList().front(), depth->subWindow);
    EXPECT_EQ(takeWrites(), std::vector<Write>({{node, "enableDepthMap", true}}));
    doubleClick(depth);
    EXPECT_EQ(area()->subWindowList().size(), 1);
    EXPECT_TRUE(takeWrites().empty());
    EXPECT_EQ(session.getDisplayedBuffers(), std::vector<BufferData*>({depth}));
    EXPECT_TRUE(model->data(indexOf(depth), Qt::FontRole).value<QFont>().bold());

    // The node is not registered: the window says so in red, and the buffer has no data to show.
    ASSERT_NE(dynamic_cast<BufferDisplayWidget*>(depth->subWindow->widget()), nullptr);
    auto* info = depth->subWindow->widget()->findChild<QLabel*>("interactiveInfoLabel");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "Node not registered");
    EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0xff0000));
    EXPECT_TRUE(depth->noData);
    // The camera cannot be read on an unset handle: the title stays empty.
    EXPECT_EQ(depth->subWindow->windowTitle(), "");

    depth->subWindow->close();
    EXPECT_EQ(depth->subWindow, nullptr);
    EXPECT_TRUE(session.getDisplayedBuffers().empty());
    doubleClick(depth);
    EXPECT_EQ(area()->subWindowList().size(), 1);
}

TEST_F(BufferWindowsTest, DropDecoderTakesOnlyTheTreesOwnBufferRows)
{
    NodeData* node = addNode(addDevice(), {BufferType::Phase, BufferType::Depth});
    BufferData* depth = node->findBuffer(BufferType::Depth);
    // A buffer of a node the session does not list.
    NodeData* stray = RefCounted::create<NodeData>(Kestravion::Node(), nullptr,
                                                   std::vector<Kestravion::PropertyBase>());
    stray->addBuffer(RefCounted::create<BufferData>(stray, BufferType::Depth));
    QWidget elsewhere;
    const std::unique_ptr<QMimeData> ownRow(model->mimeData({indexOf(depth)}));
    auto shortData = std::make_unique<QMimeData>();
    shortData->setData("application/x-qabstractitemmodeldatalist", QByteArray(4, '\0'));

    struct Case
    {
        const char* what;
        const QMimeData* data;
        const QObject* source;
        BufferData* expected;
    };
    const auto nodeRow = dragData(address(node));
    const auto deviceRow = dragData(address(node->deviceData));
    const auto forged = dragData(address(depth) + 8);
    const auto strayRow = dragData(address(stray->buffers[0]));
    const auto otherType = dragData(address(depth), "text/plain");
    const auto sameValue = dragData(address(depth));
    const Case cases[] = {
            {"the tree's own buffer row", ownRow.get(), tree(), depth},
            {"the same, forged with the same value", sameValue.get(), tree(), depth},
            {"from another application (no source)", ownRow.get(), nullptr, nullptr},
            {"from another widget", ownRow.get(), &elsewhere, nullptr},
            {"a node's address", nodeRow.get(), tree(), nullptr},
            {"a device's address", deviceRow.get(), tree(), nullptr},
            {"an address inside a buffer", forged.get(), tree(), nullptr},
            {"a buffer the session does not hold", strayRow.get(), tree(), nullptr},
            {"another MIME type", otherType.get(), tree(), nullptr},
            {"fewer than eight bytes", shortData.get(), tree(), nullptr},
            {"no data", nullptr, tree(), nullptr},
    };
    for (const Case& row : cases)
        EXPECT_EQ(decodeBufferDrop(row.data, row.source, tree(), session), row.expected) << row.what;
    stray->unref();

    // Dropped on the area as the drag system delivers it (enter, then drop), but outside a drag of this
    // application, so without a source: the area takes the drop and opens nothing.
    window->show();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, ownRow.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, ownRow.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_EQ(depth->subWindow, nullptr);
}

TEST_F(BufferWindowsTest, ReplacementWindowChangesNoPropertyAndNeedsAReadableCamera)
{
    NodeData* node = addNode(addDevice(), {BufferType::Depth});
    BufferData* depth = node->findBuffer(BufferType::Depth);
    EXPECT_EQ(createBufferWindow(area(), depth), nullptr);
    EXPECT_EQ(depth->subWindow, nullptr);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_TRUE(takeWrites().empty());
}

TEST_F(BufferWindowsTest, MaximisedWindowKeepsItsNormalGeometry)
{
    NodeData* node = addNode(addDevice(), {BufferType::Depth});
    window->resize(1200, 800);
    window->show();
    BufferSubWindow* subWindow = open(node, BufferType::Depth);
    subWindow->move(30, 40);
    subWindow->resize(420, 580);
    EXPECT_EQ(subWindow->getLastPosition(), QPoint(30, 40));
    EXPECT_EQ(subWindow->getLastSize(), QSize(420, 580));
    subWindow->showMaximized();
    subWindow->move(5, 5);
    EXPECT_TRUE(subWindow->isMaximized());
    EXPECT_EQ(subWindow->getLastPosition(), QPoint(30, 40));
    EXPECT_EQ(subWindow->getLastSize(), QSize(420, 580));
}

TEST_F(BufferWindowsTest, LeavingNodeClosesItsWindowsWithoutWrites)
{
    DeviceData* device = addDevice();
    NodeData* node = addNode(device, {BufferType::Depth, BufferType::Vertices});
    NodeData* other = addNode(device, {BufferType::Depth});
    window->show();
    open(node, BufferType::Depth);
    open(node, BufferType::Vertices);
    open(other, BufferType::Depth);
    takeWrites();
    QPointer<QMdiSubWindow> closing = node->findBuffer(BufferType::Depth)->subWindow;
    auto* content = dynamic_cast<BufferDisplayFrame*>(closing->widget());
    ASSERT_NE(content, nullptr);

    ASSERT_TRUE(model->removeItem(node->listIndex, device->modelIndex));
    EXPECT_TRUE(content->displayWidget()->isDisabled());
    EXPECT_TRUE(takeWrites().empty());
    EXPECT_EQ(session.getDisplayedBuffers().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_EQ(area()->subWindowList().size(), 1);
    // The other node's counts are its own: its window still switches its map off.
    close(other, BufferType::Depth);
    EXPECT_EQ(takeWrites(), std::vector<Write>({{other, "enableDepthMap", false}}));
}

// A real drag, which only a display server's platform carries out (offscreen drags end at once).
TEST_F(BufferWindowsTest, DraggedBufferRowOpensItsWindowWhereItIsDropped)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "drags need a display server";
    NodeData* node = addNode(addDevice(), {BufferType::Phase, BufferType::Depth});
    BufferData* depth = node->findBuffer(BufferType::Depth);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    tree()->expandAll();
    const QPoint start = tree()->visualRect(indexOf(depth)).center();
    QWidget* target = area()->viewport();
    const QPoint end = target->rect().center();
    // Moves with the left button held, as the pointer sends them.
    const auto move = [](QWidget* widget, QPoint position) {
        QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // The drag runs its own event loop: the pointer's way to the area and the release come from inside it.
    QTimer::singleShot(100, [&] {
        for (int step = 1; step <= 4; ++step)
            move(target, end - QPoint(40 - 10 * step, 0));
        QMouseEvent release(QEvent::MouseButtonRelease, end, target->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    });
    QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step)
        move(tree()->viewport(), start + QPoint(10 * step, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return depth->subWindow != nullptr; }, 5000));
    EXPECT_EQ(area()->subWindowList().size(), 1);
}

// A window keeps the size it is given (a saved workspace names one), narrower than its content or not;
// one as wide as its content, with a long IMU reading and the camera line, shows every label of a depth
// node's 2-D and 3-D views whole.
TEST_F(BufferWindowsTest, EveryLabelLiesWholeInAWindowAsWideAsItsContent)
{
    window->resize(1200, 800);
    window->show();
    DeviceData* device = addDevice();
    auto* node = RefCounted::create<DepthNodeData>(Kestravion::Node(), device, std::vector<PropertyBase>(),
                                                   nullptr, nullptr, 5.0f);
    for (BufferType type : {BufferType::Depth, BufferType::Vertices})
        node->addBuffer(RefCounted::create<BufferData>(node, type));
    node->registered = true;
    ASSERT_TRUE(model->insertItem(0, node, device->modelIndex));
    for (BufferType type : {BufferType::Depth, BufferType::Vertices}) {
        BufferSubWindow* subWindow = open(node, type);
        auto* content = dynamic_cast<BufferDisplayWidget*>(subWindow->widget());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->isThreeD(), type == BufferType::Vertices);
        content->setImuData(-12.345f, 0.5f, -0.25f, 1.0f, 123456, 3);
        content->refresh();
        subWindow->resize(336, 560);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(subWindow->size(), QSize(336, 560)) << bufferTypeName(type).toStdString();
        subWindow->resize(subWindow->minimumSizeHint().expandedTo(QSize(336, 560)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel* label : content->findChildren<QLabel*>()) {
            if (label->isHidden())
                continue;
            const QRect place(label->mapTo(subWindow, QPoint(0, 0)), label->size());
            EXPECT_TRUE(subWindow->contentsRect().contains(place))
                    << bufferTypeName(type).toStdString() << " " << label->objectName().toStdString();
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->objectName().toStdString();
        }
    }
}

// The background brush would tile a picture smaller than the area, with a seam where the copies meet: the
// logo shows once, in the middle of a field of its edge colour as large as the area, whatever its size.
TEST_F(BufferWindowsTest, TheBackgroundShowsTheLogoOnceInTheMiddle)
{
    const QImage logo = QImage(":/images/mdi-background.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(logo.isNull());
    MdiArea area;
    area.show();
    for (const QSize size : {QSize(1500, 1000), QSize(900, 500)}) {
        area.resize(size);
        const QSize viewport = area.viewport()->size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return area.background().texture().size() == viewport; }, 5000))
                << viewport.width() << "x" << viewport.height();
        const QImage field = area.background().texture().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint corner((viewport.width() - logo.width()) / 2, (viewport.height() - logo.height()) / 2);
        EXPECT_EQ(field.copy(QRect(corner, logo.size())), logo);
        for (const QPoint point : {QPoint(0, 0), QPoint(viewport.width() - 1, viewport.height() - 1)})
            EXPECT_EQ(field.pixelColor(point), logo.pixelColor(0, 0));
    }
}

} // namespace
} // namespace Kestravion::Test
