// The recording dialog and the record action on the emulated KV150's items: the dialog's boxes, geometry and
// file name, and the action's states against a recording thread that counts and keeps the backlog rule as
// the viewer's does but records only when a case lets it, so a case decides the backlog.
#include "EmulatedViewerTest.h"

#include "app/RecordAction.h"
#include "app/ZqvRecordingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace Kestravion::Test {

// Stands in for RecordingThread: the same slots, signals and counts, without its thread or its 50 ms a
// frame; frames wait until record() takes them. As from the real thread, a start or stop is confirmed
// through the event queue, while the frame count and the forced stop happen in the signalling call.
class FakeRecordingThread : public QObject
{
    Q_OBJECT

public:
    // Records up to count of the frames signalled so far.
    void record(unsigned int count)
    {
        // Stops at whichever runs out first, the count asked for or the frames waiting. With 3
        // waiting, record(2) emits 1/3 and then 2/3 and leaves one frame for a later call. The
        // signal is emitted in the caller's own call, so no event processing is needed before
        // checking its effect.
        for (; count > 0 && m_waiting > 0; --count, --m_waiting) {
            ++m_recordedFrameCount;
            emit updateRecordingInfo(m_isRecording, m_recordedFrameCount, m_totalFrameCount);
        }
    }
    std::vector<QString> startedFiles;
    // Runs on across recordings, since a start does not reset it. Cases therefore compare it with
    // the number of recordings stopped so far.
    int forcedStops = 0;

signals:
    void forceStopRecording(QString reason);
    void updateRecordingInfo(bool isRecording, uint recordedFrameCount, uint totalFrameCount);

public slots:
    void onStartRecording(QString filename)
    {
        startedFiles.push_back(filename);
        m_recordedFrameCount = 0;
        m_totalFrameCount = 0;
        // Frames left over from the previous recording are dropped here. If record() could still
        // take them, the recorded count might pass the new total, and the unsigned difference in
        // the backlog check would wrap to a huge number.
        m_waiting = 0;
        m_isRecording = true;
        m_forceStopped = false;
        confirm(true);
    }
    void onStopRecording()
    {
        m_isRecording = false;
        m_forceStopped = false;
        confirm(false);
    }
    void onNewFrame() { ++m_waiting; }
    void onNewFrameIncTotalFrameCount()
    {
        ++m_totalFrameCount;
        // The limit itself is allowed: 210 signalled with 10 recorded is 200 behind and passes,
        // the 211th makes 201 and forces the stop. The flag keeps the frames after that from
        // forcing it again until a start or stop clears it.
        if (m_totalFrameCount - m_recordedFrameCount > 200 && !m_forceStopped) {
            ++forcedStops;
            emit forceStopRecording("too much delay in frames recording");
            // Set after the emit, so it also holds when a receiver calls onStopRecording() during
            // the signal, which clears the flag. The next start clears it again.
            m_forceStopped = true;
        }
    }

private:
    void confirm(bool isRecording)
    {
        // Queued even though sender and receiver share a thread: the caller returns first, which
        // gives a case a moment in which the action is still waiting. The confirmation arrives
        // with the next processed events.
        QMetaObject::invokeMethod(
                this, [this, isRecording] { emit updateRecordingInfo(isRecording, 0, 0); },
                Qt::QueuedConnection);
    }

    unsigned int m_recordedFrameCount = 0;
    unsigned int m_totalFrameCount = 0;
    unsigned int m_waiting = 0;
    bool m_isRecording = false;
    bool m_forceStopped = false;
};

namespace {

template <typename T>
T* child(QObject& parent, const char* name)
{
    // A missing child is reported under its name but still returned as null, because the fatal
    // ASSERT macros cannot be used in a function that returns a value.
    T* found = parent.findChild<T*>(name);
    EXPECT_TRUE(found) << name;
    return found;
}

class RecordActionTest : public EmulatedViewerTest
{
protected:
    // The first callback reads m_displayed at each call, so a case can change the displayed
    // buffers and have the action look again. The second gives all buffers of both nodes,
    // displayed or not. The two pixmaps differ in size so that a case can tell from the icon's
    // size which one is in use.
    RecordActionTest()
        : m_action("Record &ZQV...")
        , m_record(
                  &m_action, nullptr, [this] { return m_displayed; },
                  [] {
                      std::vector<BufferData*> all = depth()->buffers;
                      all.insert(all.end(), color()->buffers.begin(), color()->buffers.end());
                      return all;
                  },
                  QPixmap(4, 4), QPixmap(8, 8))
    {
        m_record.connectRecordingThread(&m_thread);
        QObject::connect(&m_action, &QAction::triggered, &m_record, &RecordAction::trigger);
    }

    // Runs the action's dialog, ticks the boxes of the given rows and accepts it.
    void startRecording(std::vector<int> rows)
    {
        // The answer is set up before the trigger, because the dialog is modal and is dealt with
        // while trigger() is still running. Another kind of modal widget is turned down with
        // false.
        answerModal([rows](QWidget* modal) {
            auto* dialog = qobject_cast<ZqvRecordingDialog*>(modal);
            if (!dialog)
                return false;
            const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
            // Rows follow the order of m_displayed: 0 is the depth buffer, 1 the colour buffer. A
            // row past the last box would give a null pointer here.
            for (int row : rows)
                boxes.value(row)->setChecked(true);
            dialog->accept();
            return true;
        });
        m_action.trigger();
    }

    // Lets the fake thread's confirmation arrive.
    static void deliverConfirmation() { QCoreApplication::processEvents(); }

    static BufferData* depthBuffer() { return depth()->findBuffer(BufferType::Depth); }
    static BufferData* colorBuffer() { return color()->findBuffer(BufferType::Color); }

    // A displayed frame of each buffer, count times.
    void showFrames(int count, std::vector<BufferData*> buffers)
    {
        for (int i = 0; i < count; ++i) {
            for (BufferData* buffer : buffers)
                m_record.frameShown(*buffer);
        }
    }

    // The order of these members matters: m_record is built last, from m_action, and destroyed
    // first, while the action and the thread it is connected to still exist.
    QAction m_action;
    std::vector<BufferData*> m_displayed{depthBuffer(), colorBuffer()};
    FakeRecordingThread m_thread;
    RecordAction m_record;
};

TEST_F(RecordActionTest, DialogListsTheDisplayedBuffersWithTheirCamera)
{
    struct Case
    {
        std::vector<BufferData*> displayed;
        int groupHeight;
    };
    const std::string model = Device::Model_toString(device()->device.getModel());
    const QString camera =
            QString(" (%1, %2)").arg(model.c_str(), device()->device.getSerialNumber().c_str());
    // The group is 30 high plus 20 for each box, so two boxes give 70. The button box then starts
    // at 59 + 70 + 16 = 145 and the dialog is 187 high; without boxes these are 105 and 147.
    for (const Case& c : {Case{{}, 30}, Case{{depthBuffer(), colorBuffer()}, 70}}) {
        ZqvRecordingDialog dialog(c.displayed);
        EXPECT_EQ(dialog.windowTitle(), "ZQV recording options");
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), static_cast<int>(c.displayed.size()));
        for (int i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->text(), c.displayed[static_cast<std::size_t>(i)]->getTypeName() + camera);
            EXPECT_EQ(boxes[i]->pos(), QPoint(15, 20 + 20 * i));
        }
        auto* group = child<QGroupBox>(dialog, "buffersGroupBox");
        auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
        EXPECT_EQ(group->height(), c.groupHeight);
        EXPECT_EQ(buttons->pos(), QPoint(10, 59 + c.groupHeight + 16));
        EXPECT_EQ(dialog.height(), 59 + c.groupHeight + 16 + 32 + 10);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        if (boxes.isEmpty())
            continue;
        // Ok follows whether any box is ticked.
        boxes[0]->setChecked(true);
        // Both boxes are ticked before one is cleared, so an Ok button that merely followed the
        // last box toggled would fail here.
        boxes[1]->setChecked(true);
        EXPECT_TRUE(ok->isEnabled());
        boxes[0]->setChecked(false);
        EXPECT_TRUE(ok->isEnabled());
        boxes[1]->setChecked(false);
        EXPECT_FALSE(ok->isEnabled());
        boxes[1]->setChecked(true);
        EXPECT_EQ(dialog.selectedBuffers(), std::vector<BufferData*>{colorBuffer()});
    }
}

TEST_F(RecordActionTest, DialogNamesACameraTheLibraryCannotDescribeWithQuestionMarks)
{
    // An empty device handle has no model or serial number to give. The node keeps the real depth
    // handle, so it is the camera alone that cannot be described.
    DeviceData* gone = RefCounted::create<DeviceData>(Device(), std::vector<PropertyBase>());
    NodeData* node = RefCounted::create<NodeData>(depth()->node, gone, std::vector<PropertyBase>());
    node->addBuffer(RefCounted::create<BufferData>(node, BufferType::Depth));
    {
        // The inner scope ends the dialog before the node is released, as the dialog was given
        // pointers to the node's buffers.
        ZqvRecordingDialog dialog(node->buffers);
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->text(), "Depth (?, ?)");
    }
    node->unref();
    gone->unref();
}

TEST_F(RecordActionTest, DialogProposesAFileAndTakesTheChosenOne)
{
    ZqvRecordingDialog dialog({depthBuffer()});
    const QString proposed = dialog.filename();
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(QDir::currentPath()) +
                                   "/movie-\\d{8}-\\d{6}\\.zqv$")
                        .match(proposed)
                        .hasMatch())
            << proposed.toStdString();
    QPushButton* button = child<QPushButton>(dialog, "filenameButton");
    // The empty answer stands for a cancelled file dialog and comes first, while the proposed name
    // is still in place to be kept.
    for (const QString& answer : {QString(), QString("/tmp/chosen.zqv")}) {
        QString title;
        answerFileDialog(answer, [&title](QFileDialog& files) { title = files.windowTitle(); });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(title, "Video filename");
        EXPECT_EQ(dialog.filename(), answer.isEmpty() ? proposed : answer);
    }
}

TEST_F(RecordActionTest, StartMarksOnlyTheChosenBufferAndWaitsForTheThread)
{
    // A mark left from earlier, which the start has to clear since the colour row is not ticked.
    colorBuffer()->recordSelected = true;
    m_record.update();
    EXPECT_TRUE(m_action.isEnabled());
    EXPECT_FALSE(m_record.recordingLabel()->isEnabled());
    EXPECT_EQ(m_record.recordingLabel()->text(), " Not Recording ");

    startRecording({0});
    ASSERT_EQ(m_thread.startedFiles.size(), 1U);
    for (BufferData* buffer : depth()->buffers)
        EXPECT_EQ(buffer->recordSelected, buffer == depthBuffer()) << buffer->getTypeName().toStdString();
    EXPECT_FALSE(colorBuffer()->recordSelected);
    // Starting: the action cannot start or stop anything until the thread confirms.
    EXPECT_TRUE(m_record.isRecording());
    EXPECT_TRUE(m_record.isBusy());
    EXPECT_FALSE(m_action.isEnabled());
    // No answer is set up for a dialog here: a trigger while busy must neither open one nor stop
    // the recording.
    m_action.trigger();
    EXPECT_TRUE(m_record.isRecording());
    deliverConfirmation();
    EXPECT_FALSE(m_record.isBusy());
    EXPECT_TRUE(m_action.isEnabled());
    EXPECT_EQ(m_action.icon().pixmap(8, 8).size(), QSize(8, 8));

    // Frames of the colour window do not count.
    showFrames(3, {depthBuffer(), colorBuffer()});
    // Six frames were shown, three of each buffer. A total of 3 in the label shows that the
    // unmarked colour buffer was left out.
    m_thread.record(2);
    EXPECT_TRUE(m_record.recordingLabel()->isEnabled());
    EXPECT_EQ(m_record.recordingLabel()->text(), "Recording 2/3");

    // Stopping, until the thread confirms.
    m_action.trigger();
    EXPECT_FALSE(m_record.isRecording());
    EXPECT_TRUE(m_record.isBusy());
    EXPECT_FALSE(m_action.isEnabled());
    m_action.trigger();
    EXPECT_EQ(m_thread.startedFiles.size(), 1U);
    deliverConfirmation();
    EXPECT_FALSE(m_record.isBusy());
    EXPECT_TRUE(m_action.isEnabled());
    EXPECT_FALSE(m_record.recordingLabel()->isEnabled());
    EXPECT_EQ(m_record.recordingLabel()->text(), " Not recording ");
    // The icon is asked for 8 x 8 but gives 4 x 4, since QIcon does not enlarge a pixmap. That
    // identifies the idle picture.
    EXPECT_EQ(m_action.icon().pixmap(8, 8).size(), QSize(4, 4));
}

TEST_F(RecordActionTest, CancelledDialogChangesNothing)
{
    answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ZqvRecordingDialog*>(modal);
        if (dialog)
            dialog->reject();
        return dialog != nullptr;
    });
    m_action.trigger();
    EXPECT_TRUE(m_thread.startedFiles.empty());
    EXPECT_FALSE(m_record.isRecording());
    EXPECT_FALSE(m_record.isBusy());
}

TEST_F(RecordActionTest, ABacklogOfMoreThan200FramesStopsEachRecordingOnce)
{
    // The second pass shows that a forced stop does not carry over: the new recording again gets
    // its full 200 frames and its own single stop.
    for (int recording = 0; recording < 2; ++recording) {
        startRecording({0});
        deliverConfirmation();
        ASSERT_TRUE(m_record.isRecording());
        // 200 frames behind is still allowed.
        showFrames(200, {depthBuffer()});
        m_thread.record(10);
        // 210 shown less 10 recorded is 200 behind again, so the limit depends on the difference
        // and not on the total.
        showFrames(10, {depthBuffer()});
        EXPECT_EQ(m_thread.forcedStops, recording);
        EXPECT_TRUE(m_record.isRecording());

        SeenBox box;
        // Set up before the frame is shown, because the warning appears inside the frameShown()
        // call that exceeds the limit.
        closeBox("Warning", box);
        showFrames(1, {depthBuffer()});
        EXPECT_EQ(m_thread.forcedStops, recording + 1);
        EXPECT_EQ(box.text, "Recording must be stopped: too much delay in frames recording");
        EXPECT_FALSE(m_record.isRecording());
        // Needed before the next pass as well: until the stop is confirmed the action is busy and
        // would not start again.
        deliverConfirmation();
        EXPECT_FALSE(m_record.isBusy());
        // Stopped: no frame counts any more, and no second stop comes.
        showFrames(50, {depthBuffer()});
        EXPECT_EQ(m_thread.forcedStops, recording + 1);
    }
}

TEST_F(RecordActionTest, ActionNeedsADisplayedBuffer)
{
    m_displayed.clear();
    // The list is changed behind the action's back, so update() has to be called for the enabled
    // state to follow it.
    m_record.update();
    EXPECT_FALSE(m_action.isEnabled());
    m_displayed = {depthBuffer()};
    m_record.update();
    EXPECT_TRUE(m_action.isEnabled());
}

} // namespace
} // namespace Kestravion::Test

#include "RecordActionTest.moc"
