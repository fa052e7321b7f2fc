// The pop-ups and the deferred page queue: the boxes' icons, titles and texts, disabled pop-ups showing and
// flushing nothing, the queue flushed only when the last modal dialog closes, the last page winning and the
// superseded one deleted.
#include "ViewerTestSupport.h"

#include "app/KVMessageBox.h"
#include "app/KestravionSession.h"
#include "app/Popups.h"
#include "panels/InfoWidgetSetWidgetEvent.h"
#include "panels/PendingWidgetQueue.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <vector>

namespace Kestravion::Test {
namespace {

// A panel that records the pages the queue hands it.
class RecordingPanel : public QScrollArea
{
public:
    std::vector<QWidget*> received;

    // Page changes reach the panel as posted events, so received stays empty until the test sends
    // the panel's posted events. The type check must come before the cast, and the base class
    // still handles the event.
    bool event(QEvent* event) override
    {
        if (event->type() == InfoWidgetSetWidgetEvent::eventType())
            received.push_back(static_cast<InfoWidgetSetWidgetEvent*>(event)->widget());
        return QScrollArea::event(event);
    }
};

class PopupsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        viewerTestApplication();
        // The switch is static and outlives a test, so it is reset on both sides of each one.
        KestravionSession::setDisablePopups(false);
    }
    void TearDown() override
    {
        KestravionSession::setDisablePopups(false);
        // The queue is a singleton. The disabled pop-ups test ends with an entry that still points
        // at its local panel, which is gone by now; dropping the queue keeps that entry from the
        // next test.
        PendingWidgetQueue::destroyInstance();
    }
};

TEST_F(PopupsTest, WarningAndErrorShowTheirIconTitleAndText)
{
    struct Row
    {
        void (*show)(const QString&);
        QMessageBox::Icon icon;
        const char* title;
    };
    const Row rows[] = {
            {showWarningPopup, QMessageBox::Warning, "Warning"},
            {showErrorPopup, QMessageBox::Critical, "Error"},
    };
    for (const Row& row : rows) {
        SeenBox seen;
        // The closer is set up before the box is shown, because the expectations below read what
        // it noted while the box was open.
        closeBox(row.title, seen);
        row.show("Something went wrong");
        EXPECT_EQ(seen.icon, row.icon) << row.title;
        EXPECT_EQ(seen.title, row.title);
        EXPECT_EQ(seen.text, "Something went wrong");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(PopupsTest, DisabledPopupsShowNothingAndLeaveTheQueue)
{
    RecordingPanel panel;
    auto* page = new QLabel(&panel);
    // This entry is the witness: a pop-up that flushed the queue on closing would remove it and
    // post the page.
    PendingWidgetQueue::instance()->deferWidget(&panel, page);
    KestravionSession::setDisablePopups(true);
    SeenBox warning;
    SeenBox error;
    const QPointer<QTimer> warningCloser = closeBox("Warning", warning);
    const QPointer<QTimer> errorCloser = closeBox("Error", error);
    showWarningPopup("not shown");
    showErrorPopup("not shown");
    EXPECT_TRUE(warning.text.isEmpty() && error.text.isEmpty());
    // With no box to close, the timers may still be waiting, so they go before warning and error
    // leave scope. If one has already deleted itself, its QPointer is null and the delete does
    // nothing.
    delete warningCloser.data();
    delete errorCloser.data();
    EXPECT_EQ(PendingWidgetQueue::instance()->entries().size(), 1u);
    // Without sending the posted events, a page posted by mistake would go unnoticed and the next
    // check would pass anyway.
    QCoreApplication::sendPostedEvents(&panel);
    EXPECT_TRUE(panel.received.empty());
}

TEST_F(PopupsTest, TheQueueIsFlushedWhenTheLastModalDialogCloses)
{
    RecordingPanel panel;
    auto* first = new QLabel(&panel);
    auto* second = new QLabel(&panel);
    // The QPointer turns null when the page is deleted. It has to be checked while panel lives,
    // since the panel would delete its child anyway.
    const QPointer<QWidget> superseded = first;
    KVMessageBox outer(QMessageBox::Question, "Outer", "outer", QMessageBox::Yes | QMessageBox::No);
    std::size_t entriesAfterInnerPopup = 0;
    SeenBox seen;
    // The handler acts on outer alone; the inner warning is left to closeBox.
    answerModal([&](QWidget* modal) {
        if (modal != &outer)
            return false;
        // Two page changes while a dialog is open: the second wins.
        PendingWidgetQueue::instance()->deferWidget(&panel, first);
        PendingWidgetQueue::instance()->deferWidget(&panel, second);
        closeBox("Warning", seen);
        showWarningPopup("inner");
        // Counted after the inner box has closed but before outer does. Two deferrals for one
        // panel give 1, as the second replaced the first.
        entriesAfterInnerPopup = PendingWidgetQueue::instance()->entries().size();
        outer.done(QMessageBox::No);
        return true;
    });
    EXPECT_EQ(execModalMessageBox(outer), QMessageBox::No);
    EXPECT_EQ(seen.text, "inner");
    EXPECT_EQ(entriesAfterInnerPopup, 1u) << "the inner pop-up closed while the outer dialog was open";
    EXPECT_TRUE(PendingWidgetQueue::instance()->entries().empty());
    // A page removed through deleteLater goes only when its DeferredDelete event is delivered, so
    // that type is sent by name before superseded is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(&panel);
    EXPECT_EQ(panel.received, std::vector<QWidget*>{second});
    EXPECT_TRUE(superseded.isNull()) << "the page never shown is deleted";
}

TEST_F(PopupsTest, FlushPostsOnlyPageChangesAndEmptiesTheQueue)
{
    RecordingPanel panel;
    auto* page = new QLabel(&panel);
    PendingWidgetQueue& queue = *PendingWidgetQueue::instance();
    queue.append({7, &panel, nullptr});
    queue.replaceOrAppend({PendingWidgetChange::SetWidget, &panel, nullptr});
    queue.replaceOrAppend({PendingWidgetChange::SetWidget, &panel, page});
    // The entry of kind 7 is one; the two SetWidget changes for the same panel share the other,
    // where page has replaced the null widget.
    ASSERT_EQ(queue.entries().size(), 2u);
    queue.flush();
    EXPECT_TRUE(queue.entries().empty());
    QCoreApplication::sendPostedEvents(&panel);
    EXPECT_EQ(panel.received, std::vector<QWidget*>{page});
}

} // namespace
} // namespace Kestravion::Test
