// The one place that makes the content widget of a buffer's sub-window.
#pragma once

#include "render/BaseBufferDisplayWidget.h"

#include <memory>

class BufferData;
class DisplayHost;

enum class BufferDisplayChoice
{
    // The widget the buffer's type calls for (opening a window).
    ByType,
    // The ordinary display widget whatever the type (replacing a window).
    Plain,
};

// Main thread only. The widget has no parent; the sub-window takes it. The host outlives the widget.
std::unique_ptr<BaseBufferDisplayWidget>
createBufferDisplayWidget(const BufferData& buffer, BufferDisplayChoice choice, DisplayHost& host);
