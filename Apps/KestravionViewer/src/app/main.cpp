// The viewer program: the application, the start-up, the singletons and their threads, the main window and
// the Qt event loop.
#include "app/KestravionSession.h"
#include "app/KestravionThread.h"
#include "app/KestravionViewer.h"
#include "app/Preferences.h"
#include "app/RecordingThread.h"
#include "app/ViewerApplication.h"
#include "app/ViewerConnections.h"
#include "app/ViewerMetaTypes.h"
#include "app/ViewerResources.h"
#include "app/ViewerStartUp.h"
#include "app/WorkingThread.h"
#include "panels/PendingWidgetQueue.h"

#include <optional>

int main(int argc, char** argv)
{
    ViewerApplication application(argc, argv);
    initViewerResources();
    // The holder first: when it cannot be built, the program ends before any thread object exists.
    if (const std::optional<int> status = startViewerSession(argc, argv))
        return *status;

    KestravionThread* eventThread = KestravionThread::instance();
    KestravionSession* holder = KestravionSession::instance();
    WorkingThread* workingThread = WorkingThread::instance();
    workingThread->moveToThread(workingThread);
    RecordingThread* recordingThread = RecordingThread::instance();
    recordingThread->moveToThread(recordingThread);
    KestravionViewer* window = KestravionViewer::instance();
    holder->setMainWindow(window);
    holder->setWorkingThread(workingThread);
    registerViewerMetaTypes();
    connectViewer(application, *eventThread, *workingThread, *recordingThread, *window);

    eventThread->start(QThread::InheritPriority);
    workingThread->start(QThread::InheritPriority);
    recordingThread->start(QThread::InheritPriority);

    // A saved workspace brings its own geometry, which the window's constructor has applied.
    if (Preferences::getAutoSaveWorkspace())
        window->show();
    else
        window->showMaximized();
    const int result = ViewerApplication::exec();

    KestravionThread::destroyInstance();
    KestravionViewer::destroyInstance();
    RecordingThread::destroyInstance();
    WorkingThread::destroyInstance();
    KestravionSession::destroyInstance();
    PendingWidgetQueue::destroyInstance();
    return result;
}
