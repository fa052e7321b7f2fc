// The viewer program: the application, the start-up, the main window and the Qt event loop.
#include "app/KestravionSession.h"
#include "app/KestravionViewer.h"
#include "app/Preferences.h"
#include "app/ViewerApplication.h"
#include "app/ViewerMetaTypes.h"
#include "app/ViewerResources.h"
#include "app/ViewerStartUp.h"
#include "panels/PendingWidgetQueue.h"

#include <optional>

int main(int argc, char** argv)
{
    ViewerApplication application(argc, argv);
    initViewerResources();
    if (const std::optional<int> status = startViewerSession(argc, argv))
        return *status;

    KestravionViewer* window = KestravionViewer::instance();
    KestravionSession::instance()->setMainWindow(window);
    registerViewerMetaTypes();
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);

    // A saved workspace brings its own geometry, which the window's constructor has applied.
    if (Preferences::getAutoSaveWorkspace())
        window->show();
    else
        window->showMaximized();
    const int result = ViewerApplication::exec();

    KestravionViewer::destroyInstance();
    KestravionSession::destroyInstance();
    PendingWidgetQueue::destroyInstance();
    return result;
}
