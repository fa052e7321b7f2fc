// The viewer program: the application, the start-up, the singletons and their threads, the main window and
// the Qt event loop.
#include "app/KestravionViewer.h"
#include "app/Preferences.h"
#include "app/ViewerApplication.h"
#include "app/ViewerLifecycle.h"
#include "app/ViewerResources.h"
#include "app/ViewerStartUp.h"

#include <optional>

int main(int argc, char** argv)
{
    ViewerApplication application(argc, argv);
    initViewerResources();
    // The holder first: when it cannot be built, the program ends before any thread object exists.
    if (const std::optional<int> status = startViewerSession(argc, argv))
        return *status;

    KestravionViewer* window = startViewer(application);
    // A saved workspace brings its own geometry, which the window's constructor has applied.
    if (Preferences::getAutoSaveWorkspace())
        window->show();
    else
        window->showMaximized();
    const int result = ViewerApplication::exec();
    endViewer();
    return result;
}
