// The main window's form.
#include "app/KestravionViewerForm.h"

#include "app/MdiArea.h"
#include "panels/DeviceTreeView.h"
#include "panels/InfoWidget.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Builds the main window's widgets, actions, menus and tool bar and keeps pointers to them in the
// form. The actions come from a constant table, one row each, which setupUi turns into QAction
// objects before it fills the menus and the tool bar. Where an action sits in both, it is the same
// object, so a change of its enabled, checked or visible state shows in both. Connecting the
// window's slots by object name comes last, when the named objects exist.
struct ActionRow
{
    // A pointer to member names the form's field without needing a form, so the table can be
    // constexpr; setupUi applies it to the form being built.
    QAction* KestravionViewerForm::*member;
    // Part of the slot's name: "actionQuit" ties the action to the window's
    // on_actionQuit_triggered, so a rename on one side only leaves the action without its slot.
    const char* objectName;
    const char* text;
    const char* toolTip; // empty: Qt's default, the text without its mnemonic
    const char* icon;    // empty: none
    bool checkable;
    bool enabled;
    bool visible;
};

// The constructor of the window changes some of these afterwards (shortcuts, the hidden and enabled ones).
constexpr ActionRow actionRows[] = {
        {&KestravionViewerForm::actionAbout, "actionAbout", "About...", "", "", false, true, true},
        {&KestravionViewerForm::actionQuit, "actionQuit", "&Quit", "", "", false, true, true},
        {&KestravionViewerForm::actionStartNodes, "actionStartNodes", "St&art nodes", "", ":/images/play.png",
         false, true, true},
        {&KestravionViewerForm::actionPauseNodes, "actionPauseNodes", "&Pause nodes", "",
         ":/images/pause.png", false, true, true},
        {&KestravionViewerForm::actionStopNodes, "actionStopNodes", "St&op nodes", "", ":/images/stop.png",
         false, true, true},
        {&KestravionViewerForm::actionRegisterNode, "actionRegisterNode", "&Register node", "",
         ":/images/depth-reg.png", true, false, false},
        {&KestravionViewerForm::actionControlNode, "actionControlNode", "&Control node", "",
         ":/images/depth-ctrl.png", true, false, false},
        {&KestravionViewerForm::actionRegisterDevice, "actionRegisterDevice", "Re&gister device",
         "Register device", ":/images/device-reg.png", true, false, false},
        {&KestravionViewerForm::actionControlDevice, "actionControlDevice", "Co&ntrol device",
         "Control device", ":/images/device-ctrl.png", true, false, false},
        {&KestravionViewerForm::actionExportCurrentFrame, "actionExportCurrentFrame", "Current &frame...", "",
         ":/images/export-csv.png", false, false, true},
        {&KestravionViewerForm::actionRecordZqv, "actionRecordZqv", "Record &ZQV...", "",
         ":/images/export-zqv.png", false, false, true},
        {&KestravionViewerForm::actionExportYAML, "actionExportYAML", "Export ROM Content...", "",
         ":/images/export-yaml.png", false, false, true},
        {&KestravionViewerForm::actionViewFront, "actionViewFront", "Front View", "",
         ":/images/view-front.png", false, true, true},
        {&KestravionViewerForm::actionViewLeft, "actionViewLeft", "Left View", "Left View",
         ":/images/view-left.png", false, true, true},
        {&KestravionViewerForm::actionViewRight, "actionViewRight", "Right View", "Right View",
         ":/images/view-right.png", false, true, true},
        {&KestravionViewerForm::actionViewTop, "actionViewTop", "Top View", "Top View",
         ":/images/view-top.png", false, true, true},
        {&KestravionViewerForm::actionViewBottom, "actionViewBottom", "Bottom View", "Bottom View",
         ":/images/view-bottom.png", false, true, true},
        {&KestravionViewerForm::actionMirrorView, "actionMirrorView", "&Mirror View", "", "", true, true,
         true},
        {&KestravionViewerForm::actionDepthPalette, "actionDepthPalette", "Depth &palette...", "", "", false,
         true, false},
        {&KestravionViewerForm::actionPreferences, "actionPreferences", "Preferences...", "", "", false, true,
         true},
        {&KestravionViewerForm::actionCascade, "actionCascade", "&Cascade", "", "", false, true, true},
        {&KestravionViewerForm::actionTile, "actionTile", "&Tile", "", "", false, true, true},
};

// Looks the text up at the moment of the call and returns the source text when no translation is
// found; a translator installed after setupUi does not change texts already set.
QString translated(const char* text)
{
    return QApplication::translate("KestravionViewerClass", text);
}

// Only creates the menu: it shows up once its menuAction is added to the bar or to another menu.
// Without a parent menu the bar is the parent and deletes it.
QMenu* addMenu(QMenuBar* bar, QMenu* parentMenu, const char* objectName, const char* title)
{
    // The cast gives both branches a common type, as QMenu and QMenuBar pointers do not convert to
    // each other.
    auto* menu = new QMenu(parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
    menu->setObjectName(objectName);
    menu->setTitle(translated(title));
    return menu;
}

} // namespace

// The actions must be made first: the menus and the tool bar take the action pointers, which are
// null until the loop has run. A second call would create a second set of objects and overwrite
// the pointers to the first.
void KestravionViewerForm::setupUi(QMainWindow* window)
{
    window->setObjectName("KestravionViewerClass");
    window->resize(1313, 664);
    window->setWindowTitle(translated("Kestravion Viewer"));
    window->setWindowIcon(QApplication::windowIcon());

    for (const ActionRow& row : actionRows) {
        auto* action = new QAction(window);
        action->setObjectName(row.objectName);
        action->setText(translated(row.text));
        // Tests the first character, so a row without a tool tip must give an empty string, not a
        // null pointer; the icon test works alike.
        if (*row.toolTip)
            action->setToolTip(translated(row.toolTip));
        if (*row.icon)
            action->setIcon(QIcon(row.icon));
        action->setCheckable(row.checkable);
        action->setEnabled(row.enabled);
        action->setVisible(row.visible);
        // For the actionQuit row this sets this->actionQuit; an action field without a row would
        // stay null.
        this->*row.member = action;
    }
    // Overrides the application's setting for icons in menus for this action alone. Its row names
    // no icon, so one shows only after it has been set elsewhere.
    actionDepthPalette->setIconVisibleInMenu(true);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName("gridLayout");
    splitter = new QSplitter(Qt::Horizontal, centralwidget);
    splitter->setObjectName("splitter");

    treeView = new DeviceTreeView(splitter);
    treeView->setObjectName("treeView");
    treeView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    treeView->setMinimumSize(230, 200);

    mdiArea = new MdiArea(splitter);
    mdiArea->setObjectName("mdiArea");
    QSizePolicy mdiPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mdiPolicy.setVerticalStretch(1);
    mdiArea->setSizePolicy(mdiPolicy);
    mdiArea->setMinimumSize(360, 360);
    mdiArea->setFrameShape(QFrame::Panel);
    mdiArea->setFrameShadow(QFrame::Sunken);

    widgetInfo = new InfoWidget(splitter);
    widgetInfo->setObjectName("widgetInfo");
    widgetInfo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The minimum widths of the three panes, 230, 360 and 271, add up to 861 pixels, which leaves
    // 452 of the initial 1313 for handles, margins and extra width.
    widgetInfo->setMinimumSize(271, 200);

    // The splitter is already the parent of the three panes, and adding a widget it holds moves
    // that widget to the end, so these calls fix the order from left to right: tree, MDI area,
    // info panel.
    splitter->addWidget(treeView);
    splitter->addWidget(mdiArea);
    splitter->addWidget(widgetInfo);
    gridLayout->addWidget(splitter, 0, 0);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName("menubar");
    menubar->setGeometry(0, 0, 1313, 21);
    menuFile = addMenu(menubar, nullptr, "menuFile", "&File");
    menu_Export = addMenu(menubar, menuFile, "menu_Export", "&Export");
    menuView = addMenu(menubar, nullptr, "menuView", "&View");
    menuContext = addMenu(menubar, nullptr, "menuContext", "&Context");
    menuWindow = addMenu(menubar, nullptr, "menuWindow", "&Window");
    menuHelp = addMenu(menubar, nullptr, "menuHelp", "&Help");
    window->setMenuBar(menubar);

    statusbar = new QStatusBar(window);
    statusbar->setObjectName("statusbar");
    window->setStatusBar(statusbar);
    toolBar = new QToolBar(window);
    toolBar->setObjectName("toolBar");
    toolBar->setWindowTitle(translated("toolBar"));
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuView->menuAction());
    menubar->addAction(menuContext->menuAction());
    menubar->addAction(menuWindow->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(menu_Export->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionQuit);
    menu_Export->addActions({actionExportCurrentFrame, actionRecordZqv, actionExportYAML});
    menuView->addActions({actionMirrorView, actionDepthPalette});
    menuView->addSeparator();
    menuView->addAction(actionPreferences);
    menuContext->addActions({actionStartNodes, actionPauseNodes, actionStopNodes});
    // The four actions after it start hidden; QMenu by default does not show a separator that has
    // no visible entry behind it.
    menuContext->addSeparator();
    menuContext->addActions(
            {actionRegisterNode, actionControlNode, actionRegisterDevice, actionControlDevice});
    menuWindow->addActions({actionCascade, actionTile});
    menuHelp->addAction(actionAbout);

    // The window puts the status icon and a separator in front of Start.
    toolBar->addActions({actionStartNodes, actionPauseNodes, actionStopNodes});
    toolBar->addSeparator();
    toolBar->addActions({actionRegisterNode, actionControlNode, actionRegisterDevice, actionControlDevice});
    toolBar->addSeparator();
    toolBar->addActions({actionExportCurrentFrame, actionRecordZqv, actionExportYAML});
    toolBar->addSeparator();
    toolBar->addActions({actionViewFront, actionViewLeft, actionViewRight, actionViewTop, actionViewBottom});

    // Cascade and Tile go straight to the MDI area's own slots, so the window needs no slot for
    // them.
    QObject::connect(actionCascade, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    QObject::connect(actionTile, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    // Searches the window's children for the object named in each on_<object>_<signal> slot, so it
    // must follow the creation and naming of all of them: on_treeView_doubleClicked needs the
    // object "treeView". A name that matches nothing gives a warning at run time, not a build
    // error.
    QMetaObject::connectSlotsByName(window);
}
