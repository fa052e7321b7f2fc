// The main window's record action.
#include "app/RecordAction.h"

#include "app/BufferData.h"
#include "app/Popups.h"
#include "app/ZqvRecordingDialog.h"

#include <QAction>
#include <QIcon>
#include <QLabel>

#include <algorithm>

RecordAction::RecordAction(QAction* action, QWidget* dialogParent, BufferList displayedBuffers,
                           BufferList allBuffers, const QPixmap& idle, const QPixmap& recording)
    : m_action(action)
    , m_dialogParent(dialogParent)
    , m_displayedBuffers(std::move(displayedBuffers))
    , m_allBuffers(std::move(allBuffers))
    , m_idlePixmap(idle)
    , m_recordingPixmap(recording)
    , m_label(std::make_unique<QLabel>(" Not Recording "))
{
    m_label->setEnabled(false);
}

RecordAction::~RecordAction() = default;

void RecordAction::connectRecordingThread(QObject* recordingThread)
{
    connect(this, SIGNAL(startRecording(QString)), recordingThread, SLOT(onStartRecording(QString)));
    connect(this, SIGNAL(stopRecording()), recordingThread, SLOT(onStopRecording()));
    connect(this, SIGNAL(newRecordedFrame()), recordingThread, SLOT(onNewFrame()));
    connect(this, SIGNAL(newRecordedFrame()), recordingThread, SLOT(onNewFrameIncTotalFrameCount()),
            Qt::DirectConnection);
    connect(recordingThread, SIGNAL(forceStopRecording(QString)), this, SLOT(onForceStopRecording(QString)));
    connect(recordingThread, SIGNAL(updateRecordingInfo(bool, uint, uint)), this,
            SLOT(onUpdateRecordingInfo(bool, uint, uint)));
}

void RecordAction::frameShown(const BufferData& buffer)
{
    if (m_recording && buffer.recordSelected)
        emit newRecordedFrame();
}

void RecordAction::trigger()
{
    // The action is disabled meanwhile; a trigger from code must not ask twice either.
    if (m_busy)
        return;
    if (m_recording) {
        m_busy = true;
        m_recording = false;
        emit stopRecording();
    } else {
        ZqvRecordingDialog dialog(m_displayedBuffers(), m_dialogParent);
        if (execModalMessageBox(dialog) == QDialog::Accepted) {
            const std::vector<BufferData*> selected = dialog.selectedBuffers();
            for (BufferData* buffer : m_allBuffers())
                buffer->recordSelected =
                        std::find(selected.begin(), selected.end(), buffer) != selected.end();
            m_busy = true;
            m_recording = true;
            emit startRecording(dialog.filename());
        }
    }
    m_action->setEnabled(!m_busy);
}

void RecordAction::update()
{
    m_action->setEnabled(!m_displayedBuffers().empty() && !m_busy);
}

void RecordAction::onUpdateRecordingInfo(bool isRecording, uint recordedFrameCount, uint totalFrameCount)
{
    m_action->setIcon(QIcon(isRecording ? m_recordingPixmap : m_idlePixmap));
    if (!m_action->isEnabled() && isRecording == m_recording) {
        m_busy = false;
        m_action->setEnabled(!m_displayedBuffers().empty());
    }
    m_label->setEnabled(isRecording);
    m_label->setText(isRecording ? QString("Recording %1/%2").arg(recordedFrameCount).arg(totalFrameCount)
                                 : QString(" Not recording "));
}

void RecordAction::onForceStopRecording(QString reason)
{
    m_busy = true;
    m_recording = false;
    update();
    emit stopRecording();
    showWarningPopup(QString("Recording must be stopped: %1").arg(reason));
}
