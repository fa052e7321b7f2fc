// The main window's form: the tree, the MDI area and the info panel in a splitter, the actions, the menus
// and the tool bar.
#pragma once

#include "app/MdiArea.h"

class DeviceTreeView;
class InfoWidget;
class QAction;
class QGridLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QWidget;

// What a form compiler would generate for "KestravionViewerClass": the window owns every object through the
// widget tree, the form only points at them. Main thread only.
class KestravionViewerForm
{
public:
    // Builds the objects into the window, with their object names (so that the window's slots connect by
    // name) and their texts in the "KestravionViewerClass" context.
    void setupUi(QMainWindow* window);

    QAction* actionAbout = nullptr;
    QAction* actionQuit = nullptr;
    QAction* actionStartNodes = nullptr;
    QAction* actionPauseNodes = nullptr;
    QAction* actionStopNodes = nullptr;
    QAction* actionRegisterNode = nullptr;
    QAction* actionControlNode = nullptr;
    QAction* actionRegisterDevice = nullptr;
    QAction* actionControlDevice = nullptr;
    QAction* actionExportCurrentFrame = nullptr;
    QAction* actionRecordZqv = nullptr;
    QAction* actionExportYAML = nullptr;
    QAction* actionViewFront = nullptr;
    QAction* actionViewLeft = nullptr;
    QAction* actionViewRight = nullptr;
    QAction* actionViewTop = nullptr;
    QAction* actionViewBottom = nullptr;
    QAction* actionMirrorView = nullptr;
    QAction* actionDepthPalette = nullptr;
    QAction* actionPreferences = nullptr;
    QAction* actionCascade = nullptr;
    QAction* actionTile = nullptr;

    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QSplitter* splitter = nullptr;
    DeviceTreeView* treeView = nullptr;
    MdiArea* mdiArea = nullptr;
    InfoWidget* widgetInfo = nullptr;
    QMenuBar* menubar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menu_Export = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuContext = nullptr;
    QMenu* menuWindow = nullptr;
    QMenu* menuHelp = nullptr;
    QStatusBar* statusbar = nullptr;
    QToolBar* toolBar = nullptr;
};
