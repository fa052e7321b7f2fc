// The deviation view and its summary of each frame.
#include "render/StandardDeviationDisplayWidget.h"

#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "render/DisplayWidget.h"
#include "render/NumberText.h"
#include "render/StandardDeviation.h"

#include "ui_StandardDeviationDisplayWidget.h"

#include <algorithm>
#include <cstring>

using Kestravion::Utils::Threading::AutoLock;

StandardDeviationDisplayWidget::StandardDeviationDisplayWidget(DisplayHost& host, QWidget* parent)
    : BufferDisplayFrame(parent)
    , m_form(std::make_unique<Ui::StandardDeviationDisplayWidgetClass>())
{
    // setupUi creates the child widgets, so it has to run before attach is handed the display
    // widget and the info label.
    m_form->setupUi(this);
    attach(host, m_form->displayWidget, m_form->interactiveInfoLabel);
    // Room for the largest region, 640 x 480 = 307200 floats, so that showStatistics can resize up
    // to that size without allocating while it holds the buffer's mutex.
    m_sorted.reserve(StandardDeviation::MaxValues);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
StandardDeviationDisplayWidget::~StandardDeviationDisplayWidget() = default;

void StandardDeviationDisplayWidget::setBufferData(BufferData* buffer)
{
    displayWidget()->setBufferData(buffer);
    // The unit reaches the labels only as they are next written; texts already shown keep the old
    // one.
    m_unit = buffer->type == BufferType::DepthSigma ? "m" : "";
}

QString StandardDeviationDisplayWidget::withUnit(float value) const
{
    // 0.0125 with the unit "m" reads "0.0125m"; with an empty unit the number stands alone.
    return QString("%1%2").arg(shortestGeneral(value), m_unit);
}

void StandardDeviationDisplayWidget::setMedianStandardDeviation(float value)
{
    m_form->medStandardDeviationLabel->setText(withUnit(value));
}

void StandardDeviationDisplayWidget::setMinimumStandardDeviation(float value)
{
    m_form->minStandardDeviationLabel->setText(withUnit(value));
}

void StandardDeviationDisplayWidget::setMaximumStandardDeviation(float value)
{
    m_form->maxStandardDeviationLabel->setText(withUnit(value));
}

void StandardDeviationDisplayWidget::setAverage(float value)
{
    m_form->averageLabel->setText(withUnit(value));
}

void StandardDeviationDisplayWidget::setPopulationSize(int accumulated, int wanted)
{
    m_form->populationSizeLabel->setText(QString("%1/%2").arg(accumulated).arg(wanted));
}

void StandardDeviationDisplayWidget::setRoi(bool valid, int x, int y, int width, int height)
{
    m_form->roiLabel->setText(
            valid ? QString("X,Y = (%1, %2)     W,H = (%3, %4)").arg(x).arg(y).arg(width).arg(height)
                  : QString("No ROI selected"));
}

void StandardDeviationDisplayWidget::clearStatistics()
{
    for (QLabel* label :
         {m_form->medStandardDeviationLabel, m_form->minStandardDeviationLabel,
          m_form->maxStandardDeviationLabel, m_form->averageLabel, m_form->populationSizeLabel})
        label->setText("-");
    m_form->roiLabel->setText("No ROI selected");
}

void StandardDeviationDisplayWidget::showStatistics(BufferData& buffer)
{
    // Null when the buffer's node is not a depth node; the labels are then cleared below.
    const auto* node = dynamic_cast<const DepthNodeData*>(buffer.nodeData);
    float average = 0.0f;
    int count = 0;
    {
        // The lock covers only the copy and the accumulator's two figures; the sort and the label
        // texts come after its release, so nobody waits on them for the mutex.
        AutoLock lock(buffer.mutex);
        const BufferData::Slot& slot = buffer.displayedSlot();
        std::size_t values = slot.width > 0 && slot.height > 0 ? static_cast<std::size_t>(slot.width) *
                                                                         static_cast<std::size_t>(slot.height)
                                                               : 0;
        // The slot's size is in bytes: a 640 x 480 slot holding 4000 bytes yields 1000 values, and
        // one without data yields none.
        values = std::min(values, slot.data ? slot.size / sizeof(float) : 0);
        m_sorted.resize(values);
        if (values > 0)
            std::memcpy(m_sorted.data(), slot.data, values * sizeof(float));
        if (node) {
            const StandardDeviation& deviation =
                    buffer.type == BufferType::DepthSigma ? node->depthDeviation : node->confidenceDeviation;
            average = deviation.getAverage();
            count = deviation.getCount();
        }
    }
    if (m_sorted.empty() || !node) {
        clearStatistics();
    } else {
        std::sort(m_sorted.begin(), m_sorted.end());
        const std::size_t n = m_sorted.size();
        // An even count has no middle element, so the two around it are averaged: 1, 2, 4, 8 gives
        // (2 + 4) / 2 = 3. Five values take index 2.
        setMedianStandardDeviation(n % 2 ? m_sorted[n / 2] : (m_sorted[n / 2 - 1] + m_sorted[n / 2]) / 2.0f);
        setMinimumStandardDeviation(m_sorted.front());
        setMaximumStandardDeviation(m_sorted.back());
        setAverage(average);
        // The limit is read afresh, so a changed preference can show before the accumulator's next
        // advance applies it to the count.
        setPopulationSize(count, StandardDeviation::frameLimit());
        const NodeData::Roi roi = node->roi;
        // Both edges belong to the region, hence the + 1: left 10 and right 19 make a width of 10.
        setRoi(roi.isValid(), roi.left, roi.top, roi.right - roi.left + 1, roi.bottom - roi.top + 1);
    }
    refresh();
}
