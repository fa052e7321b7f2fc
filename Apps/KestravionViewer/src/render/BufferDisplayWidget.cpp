// The ordinary buffer view and its label setters.
#include "render/BufferDisplayWidget.h"

#include "app/BufferData.h"
#include "app/DepthNodeData.h"

#include "ui_BufferDisplayWidget.h"

namespace {

// Puts a form of text labels around the shared display view. The constructor builds the form and
// hands the view to the base class, whose operations and the camera calls here all go through it.
// setBufferData then connects a buffer and decides which sensor labels are visible, while the
// other setters turn numbers into label text, times through formatSeconds and sensor values
// through fixed3.
QString fixed3(float value)
{
    // Three decimals, so 12.3456 becomes "12.346". The negative width aligns to the left and pads
    // to five characters, which any finite number already fills; "nan" gets two blanks.
    return QString("%1").arg(static_cast<double>(value), -5, 'f', 3);
}

} // namespace

BufferDisplayWidget::BufferDisplayWidget(DisplayHost& host, QWidget* parent)
    : BufferDisplayFrame(parent)
    , m_form(std::make_unique<Ui::BufferDisplayWidgetClass>())
{
    // setupUi creates the child widgets, so it must run before attach receives their pointers.
    m_form->setupUi(this);
    attach(host, m_form->displayWidget, m_form->interactiveInfoLabel);
}

// Defined here because deleting the form needs its complete type, which comes from the generated
// ui header.
BufferDisplayWidget::~BufferDisplayWidget() = default;

void BufferDisplayWidget::setBufferData(BufferData* buffer)
{
    // The buffer must not be null, as its node is read just below; a null node counts as not being
    // a depth node and hides the sensor labels.
    displayWidget()->setBufferData(buffer);
    // The viewer makes a DepthNodeData exactly for the library's depth nodes.
    const bool depth = dynamic_cast<const DepthNodeData*>(buffer->nodeData) != nullptr;
    for (QWidget* label :
         {static_cast<QWidget*>(m_form->accelerationTitleLabel),
          static_cast<QWidget*>(m_form->accelerationLabel), static_cast<QWidget*>(m_form->imuDataTitleLabel),
          static_cast<QWidget*>(m_form->imuDataLabel)})
        label->setVisible(depth);
}

void BufferDisplayWidget::setInfoText(const QString& text)
{
    m_form->labelInfo->setText(text);
}

QString BufferDisplayWidget::formatSeconds(std::int64_t time)
{
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing; the 1 is put back
    // once the number is unsigned.
    const std::uint64_t magnitude =
            time < 0 ? static_cast<std::uint64_t>(-(time + 1)) + 1 : static_cast<std::uint64_t>(time);
    // The remainder is padded with zeros to six digits: 2000042 gives "2.000042", and -1500000
    // gives -1 and 500000, so "-1.500000".
    return QString("%1.%2")
            .arg(static_cast<qlonglong>(time / 1000000))
            .arg(static_cast<qulonglong>(magnitude % 1000000), 6, 10, QChar('0'));
}

void BufferDisplayWidget::setTimeOfCapture(std::int64_t time)
{
    m_form->timeOfCaptureLabel->setText(formatSeconds(time));
}

void BufferDisplayWidget::setTimeOfArrival(std::int64_t time)
{
    m_form->timeOfArrivalLabel->setText(formatSeconds(time));
}

void BufferDisplayWidget::setTimeOfEvent(std::int64_t time)
{
    m_form->timeOfEventLabel->setText(formatSeconds(time));
}

void BufferDisplayWidget::setTimeOfDisplay(std::int64_t time)
{
    m_form->timeOfDisplayLabel->setText(formatSeconds(time));
}

void BufferDisplayWidget::setDroppedFrames(int count)
{
    m_form->droppedFramesLabel->setText(QString::number(count));
}

void BufferDisplayWidget::setTotalDroppedFrames(int count)
{
    m_form->totalDroppedFramesLabel->setText(QString::number(count));
}

void BufferDisplayWidget::setAcceleration(float x, float y, float z)
{
    m_form->accelerationLabel->setText(QString("%1 %2 %3").arg(fixed3(x), fixed3(y), fixed3(z)));
}

void BufferDisplayWidget::setImuData(float first, float second, float third, float fourth, int lastError,
                                     int accuracy)
{
    // This form of arg takes strings only, hence the conversion of the two integers, and fills all
    // six places in one pass.
    m_form->imuDataLabel->setText(QString("%1 %2 %3 %4 (last error: %5 - accuracy: %6)")
                                          .arg(fixed3(first), fixed3(second), fixed3(third), fixed3(fourth),
                                               QString::number(lastError), QString::number(accuracy)));
}

// The camera state lives in the display widget; this and the two methods below keep no copy.
void BufferDisplayWidget::setCameraView(int view)
{
    displayWidget()->setCameraView(view);
}

CameraPose BufferDisplayWidget::getCamera() const
{
    return displayWidget()->getCamera();
}

void BufferDisplayWidget::setCamera(const CameraPose& camera)
{
    displayWidget()->setCamera(camera);
}
