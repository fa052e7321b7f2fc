// The info panel on the emulated camera's items: the first message, the page of each kind within the panel's
// width, page changes while a modal box is open (the last request wins, the superseded page and its item
// reference go), the apply question answered Yes and No, and changes passed on to the page of their kind
// only.
#include "EmulatedViewerCamera.h"

#include "app/KVComboBox.h"
#include "app/KVMessageBox.h"
#include "app/Popups.h"
#include "app/SelectableLabel.h"
#include "panels/DepthNodeInfoWidget.h"
#include "panels/DeviceInfoWidget.h"
#include "panels/ElidedLabel.h"
#include "panels/InfoWidget.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

#include <functional>
#include <vector>

namespace Kestravion::Test {
namespace {

class InfoPanelOnCamera : public EmulatedCameraCase
{
protected:
    void SetUp() override
    {
        EmulatedCameraCase::SetUp();
        if (HasFatalFailure())
            return;
        DepthNode node = nodeOfKind<DepthNode>(s_camera);
        depth = makeNodeItem<DepthNodeData>(node, device.get(), node.getRange());
        depth->controlled = true;
    }

    // Runs during while a message box is open, then closes it; returns when the box has closed.
    static void withModalBox(const std::function<void()>& during)
    {
        bool ran = false;
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || ran)
                return false;
            ran = true;
            during();
            box->done(QMessageBox::Ok);
            return true;
        });
        KVMessageBox box(QMessageBox::Warning, "Warning", "open", QMessageBox::Ok);
        execModalMessageBox(box);
    }

    // Answers the apply question with the button, noting its text.
    QPointer<QTimer> answerQuestion(QMessageBox::StandardButton button)
    {
        return closeBox("Node configuration changed", question, button);
    }

    // Chooses a frame rate other than the node's on the shown depth page.
    static void chooseAnotherRate(DepthNodeInfoWidget* page, int current)
    {
        QComboBox* rates = page->frameRateBox();
        rates->setCurrentIndex(rates->findData(current == 60 ? 25 : 60));
    }

    ItemHandle<DepthNodeData> depth;
    SeenBox question;
};

// The panel keeps its width, 271 pixels: every page of the camera fits it without a horizontal scroll bar,
// the names too long for their column elided with the whole name as their tooltip.
TEST_F(InfoPanelOnCamera, EveryPageFitsThePanelsWidthWithLongNamesElided)
{
    ItemHandle<ColorNodeData> colour =
            makeNodeItem<ColorNodeData>(nodeOfKind<ColorNode>(s_camera), device.get());
    ItemHandle<AudioNodeData> audio =
            makeNodeItem<AudioNodeData>(nodeOfKind<AudioNode>(s_camera), device.get());
    InfoWidget panel;
    panel.resize(271, 700);
    panel.show();
    int elided = 0;
    const std::vector<std::function<void()>> pages = {
            [&] { panel.showDevice(device.get()); }, [&] { panel.showNode(depth.get()); },
            [&] { panel.showNode(colour.get()); }, [&] { panel.showNode(audio.get()); }};
    for (const auto& show : pages) {
        show();
        QWidget* page = panel.widget();
        ASSERT_TRUE(QTest::qWaitFor(
                [&] { return page->width() > 0 && page->width() <= panel.viewport()->width(); }, 5000))
                << page->metaObject()->className() << " is " << page->width() << " wide";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_FALSE(panel.horizontalScrollBar()->isVisible()) << page->metaObject()->className();
        for (QWidget* child : page->findChildren<QWidget*>()) {
            if (child->isHidden() || child->parentWidget() != page)
                continue;
            EXPECT_LE(child->geometry().right(), page->contentsRect().right())
                    << page->metaObject()->className() << " " << child->metaObject()->className() << " "
                    << child->objectName().toStdString();
            auto* name = dynamic_cast<ElidedLabel*>(child);
            if (!name || !name->isElided())
                continue;
            ++elided;
            QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), name->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(name, &help);
            EXPECT_EQ(QToolTip::text(), name->text());
        }
    }
    EXPECT_GT(elided, 0) << "the depth and colour pages have names longer than their column";
}

TEST_F(InfoPanelOnCamera, StartsWithTheMessageAndShowsThePageOfEachItem)
{
    InfoWidget panel;
    auto* label = qobject_cast<QLabel*>(panel.widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "\n     No device or node selected");
    panel.showDevice(device.get());
    EXPECT_NE(qobject_cast<DeviceInfoWidget*>(panel.widget()), nullptr);
    panel.showNode(depth.get());
    EXPECT_NE(qobject_cast<DepthNodeInfoWidget*>(panel.widget()), nullptr);
    EXPECT_EQ(depth->getRefCount(), 2);
    panel.showNothing();
    EXPECT_EQ(depth->getRefCount(), 1) << "the replaced page gave its reference back";
}

TEST_F(InfoPanelOnCamera, PagesRequestedBehindAModalBoxWaitAndTheLastOneWins)
{
    InfoWidget panel;
    QWidget* before = panel.widget();
    QPointer<QWidget> devicePage;
    withModalBox([&] {
        panel.showDevice(device.get());
        devicePage = panel.getCurrentWidget();
        panel.showNode(depth.get());
        EXPECT_EQ(panel.widget(), before) << "the old page stays on screen";
    });
    EXPECT_EQ(panel.widget(), before) << "shown on the next turn of the loop";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(qobject_cast<DepthNodeInfoWidget*>(panel.widget()), nullptr);
    EXPECT_TRUE(devicePage.isNull()) << "the superseded page is deleted";
    EXPECT_EQ(device->getRefCount(), 1);
}

TEST_F(InfoPanelOnCamera, AStaleDeferredPageNeverReplacesALaterOne)
{
    InfoWidget panel;
    QPointer<QWidget> deferred;
    withModalBox([&] {
        panel.showDevice(device.get());
        deferred = panel.getCurrentWidget();
    });
    // Requested with no modal box open before the deferred page's turn came.
    panel.showNode(depth.get());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(qobject_cast<DepthNodeInfoWidget*>(panel.widget()), nullptr);
    EXPECT_EQ(panel.widget(), panel.getCurrentWidget());
    EXPECT_TRUE(deferred.isNull());
    EXPECT_EQ(device->getRefCount(), 1);
}

TEST_F(InfoPanelOnCamera, TheApplyQuestionAppliesOnYesAndRevertsOnNo)
{
    std::vector<DepthNode::Configuration> sent;
    InfoWidget panel;
    panel.showNode(depth.get());
    auto* page = qobject_cast<DepthNodeInfoWidget*>(panel.widget());
    ASSERT_NE(page, nullptr);
    QObject::connect(
            page, &DepthNodeInfoWidget::setDepthConfig,
            [&](NodeData*, DepthNode::Configuration configuration) { sent.push_back(configuration); });
    const int current = depth->currentConfiguration->framerate;

    chooseAnotherRate(page, current);
    const QString changes = page->getUnappliedChanges();
    answerQuestion(QMessageBox::No);
    panel.promptApplyChanges();
    EXPECT_EQ(question.text, "The following changes were not applied : \n\n" + changes +
                                     "\nDo you want to apply these changes ?");
    EXPECT_FALSE(page->hasUnappliedChanges());
    EXPECT_TRUE(sent.empty());

    chooseAnotherRate(page, current);
    answerQuestion(QMessageBox::Yes);
    panel.promptApplyChanges();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].framerate, current);
    depth->decrementUseCount();

    // Nothing to ask without a change.
    question = {};
    page->revertChanges();
    panel.promptApplyChanges();
    EXPECT_TRUE(question.text.isEmpty());
}

TEST_F(InfoPanelOnCamera, ChangesReachOnlyThePageOfTheirKind)
{
    InfoWidget panel;
    panel.showDevice(device.get());
    // A node's change while the device page is shown is dropped; the device's reaches it.
    panel.onNodePropertyChanged(depth->node, depth->properties.front());
    panel.onDepthConfigurationChanged(depth->node, *depth->currentConfiguration);
    panel.onDevicePropertyChanged(s_camera, s_camera.getType().getProperty("overheating"));
    EXPECT_EQ(static_cast<DeviceInfoWidget*>(panel.widget())->getOverheatingLabel()->text(), "no");

    panel.showNode(depth.get());
    auto* page = static_cast<DepthNodeInfoWidget*>(panel.widget());
    chooseAnotherRate(page, depth->currentConfiguration->framerate);
    panel.onDevicePropertyChanged(s_camera, s_camera.getType().getProperty("overheating"));
    EXPECT_TRUE(page->hasUnappliedChanges());
    panel.onDepthConfigurationChanged(depth->node, *depth->currentConfiguration);
    EXPECT_FALSE(page->hasUnappliedChanges());
}

} // namespace
} // namespace Kestravion::Test
