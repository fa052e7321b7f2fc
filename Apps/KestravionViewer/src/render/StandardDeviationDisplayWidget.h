// The view of a Depth Sigma or Confidence Sigma buffer: the GL view with the deviation summary.
#pragma once

#include "render/BufferDisplayFrame.h"

#include <memory>
#include <vector>

namespace Ui {
class StandardDeviationDisplayWidgetClass;
}

// Made by the buffer's sub-window, which calls setBufferData once; the main window shows each new frame's
// summary through showStatistics. Threads: main thread only.
class StandardDeviationDisplayWidget : public BufferDisplayFrame
{
    Q_OBJECT

public:
    explicit StandardDeviationDisplayWidget(DisplayHost& host, QWidget* parent = nullptr);
    ~StandardDeviationDisplayWidget() override;

    // Depth Sigma values are in metres; Confidence Sigma values have no unit.
    void setBufferData(BufferData* buffer) override;

    void setMedianStandardDeviation(float value);
    void setMinimumStandardDeviation(float value);
    void setMaximumStandardDeviation(float value);
    void setAverage(float value);
    void setPopulationSize(int accumulated, int wanted);
    void setRoi(bool valid, int x, int y, int width, int height);
    void clearStatistics();

    // The summary of the buffer's display slot (median, extremes, the accumulator's average and population,
    // the node's region), or cleared labels when the slot is empty. Takes the buffer's mutex.
    void showStatistics(BufferData& buffer);

private:
    QString withUnit(float value) const;

    std::unique_ptr<Ui::StandardDeviationDisplayWidgetClass> m_form;
    QString m_unit;
    // Reused for every frame's sort.
    std::vector<float> m_sorted;
};
