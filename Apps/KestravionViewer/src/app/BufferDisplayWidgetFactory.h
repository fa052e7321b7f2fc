// The one place that makes the content widget of a buffer's sub-window.
#pragma once

#include "app/BufferPlaceholderWidget.h"

#include <memory>

class BufferData;

// INTEGRATION SEAM: until the buffer display widgets land, every sub-window holds the placeholder. The
// integration step makes BufferDisplayInterface the display widgets' common interface and lets
// createBufferDisplayWidget return the standard-deviation widget for Depth Sigma and Confidence Sigma
// (with ByType) and the ordinary buffer display widget otherwise; nothing else changes.
using BufferDisplayInterface = BufferPlaceholderWidget;

enum class BufferDisplayChoice
{
    // The widget the buffer's type calls for (opening a window).
    ByType,
    // The ordinary display widget whatever the type (replacing a window).
    Plain,
};

// Main thread only. The widget has no parent; the sub-window takes it.
std::unique_ptr<BufferDisplayInterface> createBufferDisplayWidget(BufferData* buffer,
                                                                  BufferDisplayChoice choice);
