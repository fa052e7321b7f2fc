// The one place that makes the content widget of a buffer's sub-window.
#include "app/BufferDisplayWidgetFactory.h"

std::unique_ptr<BufferDisplayInterface> createBufferDisplayWidget(BufferData*, BufferDisplayChoice)
{
    return std::make_unique<BufferPlaceholderWidget>();
}
