// The working thread's jobs.
#include "app/WorkingThread.h"

#include "app/KestravionSession.h"
#include "app/NodeData.h"
#include "app/ViewerSingleton.h"
#include "app/WorkspaceNodeRestore.h"
#include "app/WorkspaceRestoreSink.h"

#include <Kestravion/Exception.h>

#include <memory>

namespace {
ViewerSingleton<WorkingThread> workingThreadInstance;

QString messageOf(const Kestravion::Exception& exception)
{
    return QString::fromLatin1(exception.what());
}

// A node restore's results as the working thread's signals; the configurations through the context holder.
class SignalRestoreSink final : public WorkspaceRestoreSink
{
public:
    SignalRestoreSink(WorkingThread& thread, KestravionSession& holder, const std::atomic<bool>& stopping)
        : m_thread(thread)
        , m_holder(holder)
        , m_stopping(stopping)
    {}

    Kestravion::Context getContext() override { return m_holder.getContext(); }
    void addBuffer(BufferData* buffer, QPoint position, QSize size, bool maximized, float x, float y, float z,
                   float distance, float pan, float tilt) override
    {
        if (!m_stopping)
            emit m_thread.addBuffer(buffer, position, size, maximized, x, y, z, distance, pan, tilt);
    }
    void popup(int level, const QString& text) override
    {
        if (!m_stopping)
            emit m_thread.popup(level, text);
    }
    void registerNode(NodeData* node) override { emit m_thread.registerNode(node); }
    void controlNode(NodeData* node) override { emit m_thread.controlNode(node); }
    void jobDone(NodeData* node) override { emit m_thread.jobDone(node); }
    void setDepthConfiguration(NodeData* node, const Kestravion::DepthNode::Configuration& value) override
    {
        m_holder.setDepthConfiguration(node, value, true);
    }
    void setColorConfiguration(NodeData* node, const Kestravion::ColorNode::Configuration& value) override
    {
        m_holder.setColorConfiguration(node, value, true);
    }
    void setAudioConfiguration(NodeData* node, const Kestravion::AudioNode::Configuration& value) override
    {
        m_holder.setAudioConfiguration(node, value, true);
    }

private:
    WorkingThread& m_thread;
    KestravionSession& m_holder;
    const std::atomic<bool>& m_stopping;
};
} // namespace

WorkingThread::WorkingThread(Key)
{}

WorkingThread::~WorkingThread()
{
    m_stopping = true;
    quit();
    wait();
}

WorkingThread* WorkingThread::instance()
{
    return workingThreadInstance.get([] { return std::make_unique<WorkingThread>(Key{}); });
}

void WorkingThread::destroyInstance()
{
    workingThreadInstance.destroy();
}

void WorkingThread::run()
{
    m_contextHolder = KestravionSession::instance();
    exec();
}

template <typename Apply>
void WorkingThread::configurationJob(NodeData* node, const char* kind, Apply apply)
{
    const QString prefix = QString("Could not set %1 Node configuration :   \n\n").arg(kind);
    try {
        apply(KestravionSession::instance());
    } catch (const Kestravion::ArgumentException&) {
        emit popup(2, prefix + "Invalid configuration");
    } catch (const Kestravion::Exception& exception) {
        emit popup(2, prefix + messageOf(exception));
    }
    emit jobDone(node);
}

void WorkingThread::onSetDepthConfig(NodeData* nodeData, Kestravion::DepthNode::Configuration config)
{
    configurationJob(nodeData, "Depth", [&](KestravionSession* session) {
        session->setDepthConfiguration(nodeData, config, true);
    });
}

void WorkingThread::onSetColorConfig(NodeData* nodeData, Kestravion::ColorNode::Configuration config)
{
    configurationJob(nodeData, "Color", [&](KestravionSession* session) {
        session->setColorConfiguration(nodeData, config, true);
    });
}

void WorkingThread::onSetAudioConfig(NodeData* nodeData, Kestravion::AudioNode::Configuration config)
{
    configurationJob(nodeData, "Audio", [&](KestravionSession* session) {
        session->setAudioConfiguration(nodeData, config, true);
    });
}

void WorkingThread::streamingJob(void (KestravionSession::*operation)(), void (WorkingThread::*result)(bool),
                                 const char* failureText)
{
    QString failure;
    try {
        (KestravionSession::instance()->*operation)();
    } catch (const Kestravion::Exception& exception) {
        failure = messageOf(exception);
    }
    // The result goes first, so the main window knows the state before the pop-up holds this thread.
    emit(this->*result)(failure.isNull());
    if (!failure.isNull())
        emit popup(2, QString(failureText).arg(failure));
}

void WorkingThread::onStartStreaming()
{
    streamingJob(&KestravionSession::startStreaming, &WorkingThread::streamingStarted,
                 "Cannot start streaming : %1");
}

void WorkingThread::onStopStreaming()
{
    streamingJob(&KestravionSession::stopStreaming, &WorkingThread::streamingStopped,
                 "Cannot stop streaming : %1");
}

void WorkingThread::onDeviceAdded(DeviceData*)
{}

void WorkingThread::onNodeAdded(NodeData* nodeData)
{
    KestravionSession* holder = m_contextHolder ? m_contextHolder.load() : KestravionSession::instance();
    SignalRestoreSink sink(*this, *holder, m_stopping);
    restoreNodeWorkspace(nodeData, sink);
}
