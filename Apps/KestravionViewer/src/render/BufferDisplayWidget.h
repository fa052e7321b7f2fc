// The ordinary buffer view: the GL view with the stream's times, dropped frames and motion readings.
#pragma once

#include "render/BufferDisplayFrame.h"
#include "render/CameraPose.h"

#include <cstdint>
#include <memory>

namespace Ui {
class BufferDisplayWidgetClass;
}

// Made by the buffer's sub-window, which calls setBufferData once; the main window sets the labels for each
// new frame, the display widget the time of display after each paint. Threads: main thread only.
class BufferDisplayWidget : public BufferDisplayFrame
{
    Q_OBJECT

public:
    explicit BufferDisplayWidget(DisplayHost& host, QWidget* parent = nullptr);
    ~BufferDisplayWidget() override;

    // The acceleration and IMU rows show only for a depth node's buffers.
    void setBufferData(BufferData* buffer) override;
    // The frame, event and paint rates.
    virtual void setInfoText(const QString& text);

    // Times in microseconds, shown as seconds with six decimals.
    void setTimeOfCapture(std::int64_t time);
    void setTimeOfArrival(std::int64_t time);
    void setTimeOfEvent(std::int64_t time);
    void setTimeOfDisplay(std::int64_t time);
    void setDroppedFrames(int count);
    void setTotalDroppedFrames(int count);
    void setAcceleration(float x, float y, float z);
    void setImuData(float first, float second, float third, float fourth, int lastError, int accuracy);

    void setCameraView(int view);
    CameraPose getCamera() const;
    void setCamera(const CameraPose& camera);

    // "%1.%2": whole seconds truncated toward zero, then the magnitude's microseconds in six digits.
    static QString formatSeconds(std::int64_t time);

private:
    std::unique_ptr<Ui::BufferDisplayWidgetClass> m_form;
};
