// The one place that makes the content widget of a buffer's sub-window.
#include "app/BufferDisplayWidgetFactory.h"

#include "app/BufferData.h"
#include "render/BufferDisplayWidget.h"
#include "render/StandardDeviationDisplayWidget.h"

// Picks the deviation display only when the choice is ByType and the buffer holds a sigma stream;
// Depth Sigma with Plain gets the ordinary BufferDisplayWidget, as do the other types with either
// choice.
std::unique_ptr<BaseBufferDisplayWidget>
createBufferDisplayWidget(const BufferData& buffer, BufferDisplayChoice choice, DisplayHost& host)
{
    const bool deviation =
            buffer.type == BufferType::DepthSigma || buffer.type == BufferType::ConfidenceSigma;
    if (choice == BufferDisplayChoice::ByType && deviation)
        return std::make_unique<StandardDeviationDisplayWidget>(host);
    return std::make_unique<BufferDisplayWidget>(host);
}
