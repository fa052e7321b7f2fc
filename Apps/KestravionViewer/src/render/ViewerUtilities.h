// Small helpers shared across the viewer: flag names, short names, aligned memory, text colour, times, files.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class NodeData;
class QWidget;

// The display names of the reserved values the depth processing writes instead of a measurement:
// 0x8001-0x8004 in phase and confidence maps, 32001-32004 in depth maps, -1.0 to -4.0 in float depth maps.
QString phaseFlagName(std::uint16_t value);
QString depthFlagName(std::uint16_t value);
QString floatDepthFlagName(float value);

// "audio", "color" or "depth" by the node's kind; empty for any other node.
QString getNodeKindName(const NodeData* node);

// "Disabled", "50Hz", "60Hz" for a Kestravion::PowerLineFrequency value; "Bad value" otherwise.
QString powerLineFrequencyName(int frequency);

// Memory aligned to a power of two; the raw pointer is kept in the pointer-sized slot just before it.
void* alignedMalloc(int size, int alignment);
void alignedFree(void* pointer);

// Sets Text and WindowText of every colour group to the colour, all other roles to their defaults.
void setWidgetTextColor(QWidget* widget, const QColor& colour);

// "seconds.micro" with exactly six digits after the point.
QString formatSecondsMicro(std::uint64_t microseconds);

bool isFileReadable(const char* path);
