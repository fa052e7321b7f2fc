// The legacy hardware-info record of the KV290 cameras: sensor (QVGA-D) type byte and lens type byte.
#pragma once

#include "rom/sections/SerializedDataBlock.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// Stored as a payload block of type 0x80 holding the two bytes, which are kept without interpretation.
class KV290HardwareInfoData
{
public:
    static constexpr uint8_t s_blockType = 0x80;

    KV290HardwareInfoData();
    KV290HardwareInfoData(uint8_t qvgaDType, uint8_t lensType);
    KV290HardwareInfoData(const KV290HardwareInfoData& other);
    KV290HardwareInfoData& operator=(KV290HardwareInfoData other);
    virtual ~KV290HardwareInfoData();

    virtual bool operator==(const KV290HardwareInfoData& other) const;
    virtual uint8_t getQvgaDType() const;
    virtual uint8_t getLensType() const;
    virtual void setQvgaDType(uint8_t qvgaDType);
    virtual void setLensType(uint8_t lensType);
    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(KV290HardwareInfoData& first, KV290HardwareInfoData& second);

    // None when the bytes hold no version 1 block of type 0x80 with at least 2 data bytes.
    static std::unique_ptr<KV290HardwareInfoData> deserialize(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<KV290HardwareInfoData> fromBlock(const SerializedDataBlockView& block);

private:
    uint8_t m_qvgaDType = 0;
    uint8_t m_lensType = 0;
};

// "<lens type>, <QVGA-D type>" in decimal (lens first).
std::ostream& operator<<(std::ostream& stream, const KV290HardwareInfoData& data);

} // namespace Kestravion::ROM
