// The camera intrinsics record of one resolution, stored as a ROM payload block of type 0x10 (depth) or 0x11
// (colour).
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "rom/sections/SerializedDataBlock.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// Block data, 40 bytes: width, height (16 bits each), fx, fy, cx, cy, k1, k2, p1, p2, k3 (floats).
class IntrinsicsData
{
public:
    enum Type : int32_t
    {
        DEPTH = 0,
        COLOR = 1,
    };

    static constexpr uint8_t s_depthBlockType = 0x10;
    static constexpr uint8_t s_colorBlockType = 0x11;

    IntrinsicsData(Type type, uint16_t width, uint16_t height, float fx, float fy, float cx, float cy,
                   float k1, float k2, float p1, float p2, float k3);
    // From a camera descriptor's record: its size kept to 16 bits, its frame format dropped.
    IntrinsicsData(Type type, const CameraIntrinsics& intrinsics);
    IntrinsicsData(const IntrinsicsData& other);
    IntrinsicsData& operator=(const IntrinsicsData& other);
    virtual ~IntrinsicsData();

    uint16_t getWidth() const { return m_width; }
    uint16_t getHeight() const { return m_height; }
    float getFx() const { return m_fx; }
    float getFy() const { return m_fy; }
    float getCx() const { return m_cx; }
    float getCy() const { return m_cy; }
    float getK1() const { return m_k1; }
    float getK2() const { return m_k2; }
    float getP1() const { return m_p1; }
    float getP2() const { return m_p2; }
    float getK3() const { return m_k3; }
    Type getType() const { return m_type; }

    // The type, then width and height, then the floats (a NaN is never equal).
    virtual bool operator==(const IntrinsicsData& other) const;
    // A block of type 0x11 when the type is not DEPTH, 0x10 otherwise.
    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(IntrinsicsData& first, IntrinsicsData& second);

    // None when the bytes hold no version 1 block of type 0x10 or 0x11 with 40 data bytes.
    static std::unique_ptr<IntrinsicsData> deserialize(const std::vector<unsigned char>& bytes);
    static std::unique_ptr<IntrinsicsData> fromBlock(const SerializedDataBlockView& block);

private:
    uint16_t m_width;
    uint16_t m_height;
    float m_fx;
    float m_fy;
    float m_cx;
    float m_cy;
    float m_k1;
    float m_k2;
    float m_p1;
    float m_p2;
    float m_k3;
    Type m_type;
};

// "[<width>, <height>, <fx>, ..., <k3>]" (the type is not printed).
std::ostream& operator<<(std::ostream& stream, const IntrinsicsData& data);
// "Intrinsics: " and a newline, then each entry on a line of its own after two tabs.
std::ostream& operator<<(std::ostream& stream, const std::vector<IntrinsicsData>& list);

} // namespace Kestravion::ROM
