// The accelerometer calibration record: three floats, stored as a ROM payload block of type 0x21.
#pragma once

#include "rom/sections/SerializedDataBlock.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

class AccelerometerData
{
public:
    static constexpr uint8_t s_blockType = 0x21;

    AccelerometerData(float x, float y, float z);
    AccelerometerData(const AccelerometerData& other);
    AccelerometerData& operator=(const AccelerometerData& other);
    virtual ~AccelerometerData();

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getZ() const { return m_z; }

    // Compares the floats (a NaN is never equal).
    bool operator==(const AccelerometerData& other) const;

    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(AccelerometerData& first, AccelerometerData& second);

    // None when the bytes hold no version 1 block of type 0x21 with 12 data bytes.
    static std::unique_ptr<AccelerometerData> deserialize(const std::vector<unsigned char>& bytes);
    static std::unique_ptr<AccelerometerData> fromBlock(const SerializedDataBlockView& block);

private:
    float m_x;
    float m_y;
    float m_z;
};

// "Accelerometer: [<x>, <y>, <z>]".
std::ostream& operator<<(std::ostream& stream, const AccelerometerData& data);

} // namespace Kestravion::ROM
