// The main window: its form, menus, tool bar and shortcuts, the status icon's states, and the geometry
// kept in the workspace when it closes and applied when it is built again.
#include "ViewerWindowFixture.h"

#include "app/Preferences.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

// Each entry's object name, a separator as "-", a submenu as its title; hidden entries included.
QStringList entries(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* action : actions) {
        // Separators are told apart first, then submenus, and what is left gives its object name:
        // the File menu reads as "&Export", "-", "actionQuit".
        if (action->isSeparator())
            names << "-";
        else if (action->menu())
            names << action->menu()->title();
        else
            names << action->objectName();
    }
    return names;
}

// The cases write geometry and the automatic saving switch to the preferences, which outlive a
// window, so both are put back after each case.
class MainWindowTest : public ViewerWindowTest
{
protected:
    void TearDown() override
    {
        // The base goes first, so that anything stored under the workspace while it tears down is
        // removed as well.
        ViewerWindowTest::TearDown();
        Preferences::remove("workspace");
        Preferences::setAutoSaveWorkspace(false);
    }
};

// The lists are compared whole: a new, moved or removed action or separator fails the case, so a
// change to a menu or the tool bar has to be made here too.
TEST_F(MainWindowTest, FormHoldsTheTreeAreaAndPanelUnderTheMenusAndToolBar)
{
    const KestravionViewerForm& form = window->form();
    EXPECT_EQ(window->windowTitle(), "Kestravion Viewer");
    EXPECT_EQ(window->objectName(), "KestravionViewerClass");
    // The splitter's indices give the order of the three parts, which comparing the pointers alone
    // would not show.
    EXPECT_EQ(form.splitter->widget(0), form.treeView);
    EXPECT_EQ(form.splitter->widget(1), form.mdiArea);
    EXPECT_EQ(form.splitter->widget(2), form.widgetInfo);
    EXPECT_EQ(form.treeView->minimumSize(), QSize(230, 200));
    EXPECT_EQ(form.widgetInfo->minimumSize(), QSize(271, 200));
    EXPECT_TRUE(form.treeView->dragEnabled());

    EXPECT_EQ(entries(form.menubar->actions()),
              QStringList({"&File", "&View", "&Context", "&Window", "&Help"}));
    EXPECT_EQ(entries(form.menuFile->actions()), QStringList({"&Export", "-", "actionQuit"}));
    EXPECT_EQ(entries(form.menu_Export->actions()),
              QStringList({"actionExportCurrentFrame", "actionRecordZqv", "actionExportYAML"}));
    EXPECT_EQ(entries(form.menuView->actions()),
              QStringList({"actionMirrorView", "actionDepthPalette", "-", "actionPreferences"}));
    EXPECT_EQ(
            entries(form.menuContext->actions()),
            QStringList({"actionStartNodes", "actionPauseNodes", "actionStopNodes", "-", "actionRegisterNode",
                         "actionControlNode", "actionRegisterDevice", "actionControlDevice"}));
    EXPECT_EQ(entries(form.menuWindow->actions()), QStringList({"actionCascade", "actionTile"}));
    EXPECT_EQ(entries(form.menuHelp->actions()), QStringList({"actionAbout"}));

    // The status label is a widget placed in the tool bar, which holds it through an action of its
    // own. That action comes first and is left out of the names below with mid(1).
    const QList<QAction*> tools = form.toolBar->actions();
    auto* statusLabel = qobject_cast<QLabel*>(form.toolBar->widgetForAction(tools.first()));
    ASSERT_NE(statusLabel, nullptr);
    EXPECT_EQ(statusLabel->toolTip(), "Stopped");
    EXPECT_EQ(entries(tools.mid(1)),
              QStringList({"-", "actionStartNodes", "actionPauseNodes", "actionStopNodes", "-",
                           "actionRegisterNode", "actionControlNode", "actionRegisterDevice",
                           "actionControlDevice", "-", "actionExportCurrentFrame", "actionRecordZqv",
                           "actionExportYAML", "-", "actionViewFront", "actionViewLeft", "actionViewRight",
                           "actionViewTop", "actionViewBottom"}));
}

TEST_F(MainWindowTest, ActionsStartWithTheirShortcutsAndVisibility)
{
    const KestravionViewerForm& form = window->form();
    struct Row
    {
        // Visibility and enabling are separate columns because they vary independently:
        // actionRegisterNode starts hidden but enabled, actionRecordZqv hidden and disabled,
        // actionExportCurrentFrame shown but disabled.
        QAction* action;
        const char* shortcut;
        bool visible;
        bool enabled;
    };
    const Row rows[] = {
            {form.actionStartNodes, "F5", true, true},
            {form.actionPauseNodes, "F6", true, true},
            {form.actionStopNodes, "F7", true, true},
            {form.actionRegisterNode, "F9", false, true},
            {form.actionControlNode, "F10", false, true},
            {form.actionRegisterDevice, "F11", false, true},
            {form.actionControlDevice, "F12", false, true},
            {form.actionExportCurrentFrame, "", true, false},
            {form.actionRecordZqv, "", false, false},
            {form.actionExportYAML, "", false, true},
            // Without "--showhidden".
            {form.actionDepthPalette, "", false, true},
            {form.actionMirrorView, "", true, true},
    };
    for (const Row& row : rows) {
        const std::string name = row.action->objectName().toStdString();
        EXPECT_EQ(row.action->shortcut().toString(), row.shortcut) << name;
        // Has to be read before the loop shows the action for the check of its enabling.
        EXPECT_EQ(row.action->isVisible(), row.visible) << name;
        // A hidden action reads as disabled; shown, it tells whether the window enabled it.
        row.action->setVisible(true);
        EXPECT_EQ(row.action->isEnabled(), row.enabled) << name;
    }
    EXPECT_TRUE(form.actionMirrorView->isCheckable());
    EXPECT_FALSE(window->isViewMirrored());
    // Triggering a checkable action toggles it, so one trigger takes the view from unmirrored to
    // mirrored.
    form.actionMirrorView->trigger();
    EXPECT_TRUE(window->isViewMirrored());
}

// The label is driven from two sides: the pause key, and the streaming slots called directly here
// in place of a camera's reports. The expected path is Stopped, Frozen, Frozen, Streaming,
// Stopped.
TEST_F(MainWindowTest, StatusIconFollowsPauseAndTheReportedStreamingState)
{
    const KestravionViewerForm& form = window->form();
    window->show();
    window->activateWindow();
    // Qt matches a window's shortcuts only while that window is active, so the key clicks below
    // would do nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* statusLabel = qobject_cast<QLabel*>(form.toolBar->widgetForAction(form.toolBar->actions().first()));
    ASSERT_NE(statusLabel, nullptr);
    // Pause while stopped freezes all the same.
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_TRUE(session.isFrozen());
    EXPECT_EQ(statusLabel->toolTip(), "Frozen");
    EXPECT_EQ(window->shownStreamingState(), KestravionViewer::Frozen);

    // A report of false leaves the state as it was; the same slot with true moves it on to
    // Streaming.
    window->onStreamingStarted(false);
    EXPECT_EQ(statusLabel->toolTip(), "Frozen");
    window->onStreamingStarted(true);
    EXPECT_EQ(statusLabel->toolTip(), "Streaming");
    window->onStreamingStopped(true);
    EXPECT_EQ(statusLabel->toolTip(), "Stopped");
    // ReturnByValue selects the overload that returns a pixmap instead of a pointer.
    EXPECT_EQ(statusLabel->pixmap(Qt::ReturnByValue).size(), QSize(24, 24));

    int starts = 0;
    int stops = 0;
    // Counting starts only here, so the totals cover the F5 and F7 presses and not the F6 press or
    // the slot calls above.
    QObject::connect(window.get(), &KestravionViewer::startStreaming, [&] { ++starts; });
    QObject::connect(window.get(), &KestravionViewer::stopStreaming, [&] { ++stops; });
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    // The whole list is compared, so exactly one promptApplyChanges was recorded in the case, and
    // no other call.
    EXPECT_EQ(session.calls, std::vector<std::string>({"promptApplyChanges"}));
}

TEST_F(MainWindowTest, ClosingWritesNothingWithoutAutomaticWorkspaces)
{
    // A position stored beforehand shows whether closing overwrites it, and the size key, which is
    // not stored, shows whether closing adds anything.
    Preferences::setValue("workspace/pos", QPoint(7, 8));
    window->show();
    window->close();
    EXPECT_EQ(Preferences::value("workspace/pos").toPoint(), QPoint(7, 8));
    EXPECT_FALSE(Preferences::contains("workspace/size"));
}

// The geometry to keep is the one the window returns to when it is no longer maximised, with the
// maximised state stored beside it.
TEST_F(MainWindowTest, ClosingAMaximisedWindowSavesItsNormalGeometry)
{
    Preferences::setAutoSaveWorkspace(true);
    // A leftover from an earlier workspace: closing is expected to drop it and not merely to
    // overwrite the keys it writes itself.
    Preferences::setValue("workspace/devices/size", 3);
    window->setGeometry(40, 50, 900, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Read back once the window is exposed, because the window system may have adjusted the
    // geometry asked for.
    const QPoint normalPosition = window->pos();
    const QSize normalSize = window->size();
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }));
    // If maximising left the geometry unchanged, the checks below could not tell the normal
    // geometry from the maximised one.
    ASSERT_NE(window->geometry(), QRect(normalPosition, normalSize));
    window->close();
    EXPECT_EQ(Preferences::value("workspace/pos").toPoint(), normalPosition);
    EXPECT_EQ(Preferences::value("workspace/size").toSize(), normalSize);
    EXPECT_TRUE(Preferences::value("workspace/isMaximized").toBool());
    EXPECT_FALSE(Preferences::contains("workspace/devices/size"));
}

TEST_F(MainWindowTest, SavedGeometryIsAppliedUnlessUnset)
{
    Preferences::setAutoSaveWorkspace(true);
    struct Row
    {
        // Variants, so that a row can store text where a point or size belongs.
        QVariant position;
        QVariant size;
        QPoint expectedPosition;
        QSize expectedSize;
    };
    // The fixture's window is measured before this case stores any geometry, which gives the
    // values to expect when a stored one is passed over.
    const QPoint defaultPosition = window->pos();
    const QSize defaultSize = window->size();
    const QSize desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry().size();
    // The rows cover a plain geometry, a size cut from 100000 by 100000 to the available desktop
    // with its position kept, the unset values (0, 0) and (-1, -1), and unreadable text. The last
    // two leave the defaults in place.
    const Row rows[] = {
            {QPoint(30, 40), QSize(700, 500), QPoint(30, 40), QSize(700, 500)},
            // Never larger than the screens: a hand-edited size would make the window's GL views huge.
            {QPoint(30, 40), QSize(100000, 100000), QPoint(30, 40), desktop},
            {QPoint(0, 0), QSize(-1, -1), defaultPosition, defaultSize},
            // A hand-edited store: what does not read as a point or size is not applied.
            {QString("abc"), QString("abc"), defaultPosition, defaultSize},
    };
    for (const Row& row : rows) {
        Preferences::setValue("workspace/pos", row.position);
        Preferences::setValue("workspace/size", row.size);
        // Stored geometry is applied during construction, so each row needs a window of its own,
        // built after its values are stored.
        KestravionViewer built(session);
        EXPECT_EQ(built.pos(), row.expectedPosition) << row.position.toString().toStdString();
        EXPECT_EQ(built.size(), row.expectedSize) << row.size.toString().toStdString();
    }
}

} // namespace
} // namespace Kestravion::Test
