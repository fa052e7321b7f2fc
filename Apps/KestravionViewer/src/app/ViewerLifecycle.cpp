// The viewer's singletons and threads: made, connected, started and destroyed.
#include "app/ViewerLifecycle.h"

#include "app/KestravionSession.h"
#include "app/KestravionThread.h"
#include "app/KestravionViewer.h"
#include "app/RecordingThread.h"
#include "app/ViewerMetaTypes.h"
#include "app/WorkingThread.h"
#include "panels/PendingWidgetQueue.h"

#include <QApplication>

namespace {

void connectViewer(QApplication& application, KestravionThread& eventThread, WorkingThread& workingThread,
                   RecordingThread& recordingThread, KestravionViewer& window)
{
    using Device = Kestravion::Device;
    using Node = Kestravion::Node;
    using PropertyBase = Kestravion::PropertyBase;
    using Viewer = KestravionViewer;

    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);
    QObject::connect(&application, &QApplication::aboutToQuit, &eventThread,
                     &KestravionThread::on_aboutToQuitApplication, Qt::DirectConnection);
    QObject::connect(&eventThread, &KestravionThread::quitQApplication, &application, &QApplication::quit);
    QObject::connect(&eventThread, &KestravionThread::deviceConnected, &window, &Viewer::onDeviceConnected);
    QObject::connect(&eventThread, &KestravionThread::deviceDisconnected, &window,
                     &Viewer::onDeviceDisconnected);
    QObject::connect(&eventThread, &KestravionThread::nodeConnected, &window, &Viewer::onNodeConnected);
    QObject::connect(&eventThread, &KestravionThread::nodeDisconnected, &window, &Viewer::onNodeDisconnected);
    QObject::connect(&eventThread, &KestravionThread::newFrame, &window, &Viewer::onNewFrame);
    QObject::connect(&eventThread, qOverload<Device, PropertyBase>(&KestravionThread::propertyChanged),
                     &window, qOverload<Device, PropertyBase>(&Viewer::onPropertyChanged));
    QObject::connect(&eventThread, qOverload<Node, PropertyBase>(&KestravionThread::propertyChanged), &window,
                     qOverload<Node, PropertyBase>(&Viewer::onPropertyChanged));
    QObject::connect(&eventThread, &KestravionThread::setStatusMessage, &window, &Viewer::onSetStatusMessage);
    QObject::connect(&window, &Viewer::setStatusMessage, &window, &Viewer::onSetStatusMessage);
    QObject::connect(&eventThread, &KestravionThread::popup, &window, &Viewer::onPopup,
                     Qt::BlockingQueuedConnection);
    QObject::connect(&workingThread, &WorkingThread::popup, &window, &Viewer::onPopup,
                     Qt::BlockingQueuedConnection);
    QObject::connect(&window, &Viewer::nodeAdded, &workingThread, &WorkingThread::onNodeAdded);
    QObject::connect(&window, &Viewer::startStreaming, &workingThread, &WorkingThread::onStartStreaming);
    QObject::connect(&window, &Viewer::stopStreaming, &workingThread, &WorkingThread::onStopStreaming);
    QObject::connect(&workingThread, &WorkingThread::addBuffer, &window, &Viewer::onAddBuffer,
                     Qt::BlockingQueuedConnection);
    QObject::connect(&workingThread, &WorkingThread::registerNode, &window, &Viewer::onRegisterNode);
    QObject::connect(&workingThread, &WorkingThread::controlNode, &window, &Viewer::onControlNode);
    QObject::connect(&workingThread, &WorkingThread::jobDone, &window, &Viewer::onJobDone);
    QObject::connect(&workingThread, &WorkingThread::streamingStarted, &window, &Viewer::onStreamingStarted);
    QObject::connect(&workingThread, &WorkingThread::streamingStopped, &window, &Viewer::onStreamingStopped);
    QObject::connect(&workingThread, &WorkingThread::updateExportCurrentFrameAction, &window,
                     &Viewer::onUpdateExportCurrentFrameAction);
    QObject::connect(&workingThread, &WorkingThread::updateExportYAMLAction, &window,
                     &Viewer::onUpdateExportYAMLAction);
    // The record action carries the window's recording signals and slots.
    window.recordAction().connectRecordingThread(&recordingThread);
}

} // namespace

KestravionViewer* startViewer(QApplication& application)
{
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
    return window;
}

void endViewer()
{
    KestravionThread::destroyInstance();
    KestravionViewer::destroyInstance();
    // The holder outlives the working thread: pages and jobs made afterwards find none.
    KestravionSession::instance()->setWorkingThread(nullptr);
    RecordingThread::destroyInstance();
    WorkingThread::destroyInstance();
    KestravionSession::destroyInstance();
    PendingWidgetQueue::destroyInstance();
}
