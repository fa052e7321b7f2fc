// The soft and hard overheating counters as the ROM diagnostic section stores them.
#pragma once

#include "rom/sections/SerializedDataBlock.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// Stored as a payload block of type 0x20 holding the soft and the hard counter.
class OverheatingDiagnosticData
{
public:
    static constexpr uint8_t s_blockType = 0x20;

    OverheatingDiagnosticData(uint8_t softCounter, uint8_t hardCounter);
    OverheatingDiagnosticData(const OverheatingDiagnosticData& other);
    OverheatingDiagnosticData& operator=(OverheatingDiagnosticData other);
    virtual ~OverheatingDiagnosticData();

    virtual bool operator==(const OverheatingDiagnosticData& other) const;
    virtual uint8_t getSoftCounter() const;
    virtual uint8_t getHardCounter() const;
    virtual void setSoftCounter(uint8_t softCounter);
    virtual void setHardCounter(uint8_t hardCounter);
    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(OverheatingDiagnosticData& first, OverheatingDiagnosticData& second);

    // None when the bytes hold no block, or it is not a version 1 block of type 0x20 with 2 data bytes.
    static std::unique_ptr<OverheatingDiagnosticData> deserialize(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<OverheatingDiagnosticData> fromBlock(const SerializedDataBlockView& block);

private:
    uint8_t m_softCounter;
    uint8_t m_hardCounter;
};

// "OverheatingDiagnosticData: <soft>, <hard>".
std::ostream& operator<<(std::ostream& stream, const OverheatingDiagnosticData& data);

} // namespace Kestravion::ROM
