// The table of buffer types.
#include "app/BufferType.h"

namespace {

// What the three lookup functions below return for a type; each goes through row() and falls back
// to its own default when row() gives null.
struct BufferTypeRow
{
    const char* name;
    std::size_t slotSize;
    const char* enableProperty;
};

// The enum value is the index, so the rows must stay in enum order: Depth is 3 and finds the
// fourth row. Types can share a property, as Confidence and Confidence Sigma share
// enableConfidenceMap, which is why windows count its uses.
constexpr BufferTypeRow BufferTypes[BufferTypeCount] = {
        {"Color", 3686400, "enableColorMap"},
        {"Phase", 614400, "enablePhaseMap"},
        {"Confidence", 614400, "enableConfidenceMap"},
        {"Depth", 1843200, "enableDepthMap"},
        {"Depth Floating Point", 3686400, "enableDepthMapFloatingPoint"},
        {"Vertices", 1843200, "enableVertices"},
        {"Vertices Floating Point", 3686400, "enableVerticesFloatingPoint"},
        {"UV", 2457600, "enableUvMap"},
        {"Depth Sigma", 1228800, "enableDepthMapFloatingPoint"},
        {"Confidence Sigma", 1228800, "enableConfidenceMap"},
        {"Combined", 614400, "enablePhaseMap"},
        {"Audio", 192000, ""},
        {"Ambient", 614400, "enableAmbientMap"},
};

const BufferTypeRow* row(BufferType type)
{
    // The enum's underlying type is int, so a cast can bring in a negative value as well as one of
    // 13 or more; both give null.
    const int index = static_cast<int>(type);
    return index >= 0 && index < BufferTypeCount ? &BufferTypes[index] : nullptr;
}

} // namespace

QString bufferTypeName(BufferType type)
{
    const BufferTypeRow* found = row(type);
    return found ? found->name : "Unknown";
}

std::size_t bufferSlotSize(BufferType type)
{
    const BufferTypeRow* found = row(type);
    return found ? found->slotSize : 0;
}

QString bufferEnablePropertyName(BufferType type)
{
    const BufferTypeRow* found = row(type);
    return found ? found->enableProperty : "";
}
