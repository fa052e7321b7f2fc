// Small helpers shared across the viewer.
#include "render/ViewerUtilities.h"

#include "app/NodeData.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>

#include <QPalette>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Turns reserved sample values, node kinds and setting codes into display text, and provides
// aligned memory, a widget text colour, time formatting and a file check. The three flag functions
// share this table: each subtracts its map's first reserved value to get the index, so the order
// here must follow those values.
const char* const FlagNames[] = {"Low confidence", "Saturated", "Aliased", "Kamikaze"};

QString unknown(const QString& value)
{
    return QString("Unknown (%1)").arg(value);
}

} // namespace

QString phaseFlagName(std::uint16_t value)
{
    // 0x8002 gives index 1, "Saturated".
    if (value >= 0x8001 && value <= 0x8004)
        return FlagNames[value - 0x8001];
    // The cast shows other values as signed numbers: 0x8005 becomes "Unknown (-32763)".
    return unknown(QString::number(static_cast<std::int16_t>(value)));
}

QString depthFlagName(std::uint16_t value)
{
    if (value >= 32001 && value <= 32004)
        return FlagNames[value - 32001];
    return unknown(QString::number(static_cast<std::int16_t>(value)));
}

QString floatDepthFlagName(float value)
{
    for (int i = 0; i < 4; ++i) {
        // Exact comparison works because small whole numbers are exact in a float; -2.5 or NaN
        // falls through to the unknown text.
        if (value == -static_cast<float>(i + 1))
            return FlagNames[i];
    }
    return unknown(QString::number(value));
}

QString getNodeKindName(const NodeData* node)
{
    if (node->node.is<Kestravion::AudioNode>())
        return "audio";
    if (node->node.is<Kestravion::ColorNode>())
        return "color";
    if (node->node.is<Kestravion::DepthNode>())
        return "depth";
    return "";
}

QString powerLineFrequencyName(int frequency)
{
    switch (frequency) {
    case 0:
        return "Disabled";
    case 1:
        return "50Hz";
    case 2:
        return "60Hz";
    default:
        return "Bad value";
    }
}

void* alignedMalloc(int size, int alignment)
{
    // A negative size must be refused before the cast below, which would turn it into a huge one.
    if (size < 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    constexpr std::size_t slot = sizeof(void*);
    // Room for the saved pointer plus the worst rounding: with 8-byte pointers, size 100 at
    // alignment 16 takes 123 bytes.
    void* raw = std::malloc(static_cast<std::size_t>(size) + static_cast<std::size_t>(alignment) + slot - 1);
    if (!raw)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + slot;
    const std::uintptr_t aligned = (start + static_cast<std::uintptr_t>(alignment) - 1) &
                                   ~(static_cast<std::uintptr_t>(alignment) - 1);
    auto* result = reinterpret_cast<unsigned char*>(aligned);
    // Copied bytewise because an alignment below the pointer size can leave the slot itself
    // unaligned.
    std::memcpy(result - slot, &raw, slot);
    return result;
}

void alignedFree(void* pointer)
{
    if (!pointer)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(pointer) - sizeof(void*), sizeof(void*));
    std::free(raw);
}

void setWidgetTextColor(QWidget* widget, const QColor& colour)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(colour));
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(colour));
    widget->setPalette(palette);
}

QString formatSecondsMicro(std::uint64_t microseconds)
{
    // Padding keeps the fraction right: 5000042 gives "5.000042".
    return QString("%1.%2")
            .arg(static_cast<qulonglong>(microseconds / 1000000))
            .arg(static_cast<qulonglong>(microseconds % 1000000), 6, 10, QChar('0'));
}

bool isFileReadable(const char* path)
{
    std::ifstream file(path);
    return file.good();
}
