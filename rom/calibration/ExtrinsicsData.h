// The depth-to-colour extrinsics record: a rotation and a translation, stored as a ROM payload block of type
// 0x12.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "rom/sections/SerializedDataBlock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

class ExtrinsicsData
{
public:
    static constexpr uint8_t s_blockType = 0x12;

    // The rotation row by row, then the translation.
    ExtrinsicsData(float R11, float R12, float R13, float R21, float R22, float R23, float R31, float R32,
                   float R33, float T1, float T2, float T3);
    // From a camera descriptor's record, position by position.
    explicit ExtrinsicsData(const ExtrinsicParametersInternal& extrinsics);
    ExtrinsicsData(const ExtrinsicsData& other);
    ExtrinsicsData& operator=(const ExtrinsicsData& other);
    virtual ~ExtrinsicsData();

    // The identity rotation with zero translation.
    static ExtrinsicsData identity();

    float getR11() const { return m_values[0]; }
    float getR12() const { return m_values[1]; }
    float getR13() const { return m_values[2]; }
    float getR21() const { return m_values[3]; }
    float getR22() const { return m_values[4]; }
    float getR23() const { return m_values[5]; }
    float getR31() const { return m_values[6]; }
    float getR32() const { return m_values[7]; }
    float getR33() const { return m_values[8]; }
    float getT1() const { return m_values[9]; }
    float getT2() const { return m_values[10]; }
    float getT3() const { return m_values[11]; }

    // The twelve floats in field order (a NaN is never equal).
    virtual bool operator==(const ExtrinsicsData& other) const;
    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(ExtrinsicsData& first, ExtrinsicsData& second);

    // None when the bytes hold no version 1 block of type 0x12 with 48 data bytes.
    static std::unique_ptr<ExtrinsicsData> deserialize(const std::vector<unsigned char>& bytes);
    static std::unique_ptr<ExtrinsicsData> fromBlock(const SerializedDataBlockView& block);

private:
    // R11, R12, R13, R21, R22, R23, R31, R32, R33, T1, T2, T3.
    std::array<float, 12> m_values;
};

// "Extrinsics: [<R11>, ..., <T3>]".
std::ostream& operator<<(std::ostream& stream, const ExtrinsicsData& data);

} // namespace Kestravion::ROM
