// The identity record of a camera in its ROM: GUID, PRV number and production id.
#pragma once

#include "plugin-framework/GUID.h"
#include "rom/sections/SerializedDataBlock.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::ROM {

// Stored as a payload block of type 0x01: Data1 (4), Data2 (2), Data3 (2), Data4 (8 bytes), PRV number (2),
// the production id's characters and a 0 byte; numbers big-endian.
class SystemInfoData
{
public:
    static constexpr uint8_t s_blockType = 0x01;

    SystemInfoData();
    SystemInfoData(GUID guid, uint16_t prvNumber, std::string productionId);
    SystemInfoData(const SystemInfoData& other);
    SystemInfoData& operator=(SystemInfoData other);
    virtual ~SystemInfoData();

    virtual bool operator==(const SystemInfoData& other) const;
    virtual GUID getGUID() const;
    virtual uint16_t getPrvNumber() const;
    virtual std::string getProductionId() const;
    virtual void setProductionId(const std::string& productionId);
    virtual void setPrvNumber(uint16_t prvNumber);
    virtual void setGUID(GUID guid);
    virtual std::vector<uint8_t> serialize() const;
    virtual void swap(SystemInfoData& first, SystemInfoData& second);

    // None when the bytes hold no version 1 block of type 0x01 with at least 18 data bytes. The production id
    // ends at the first 0 byte or at the end of the data.
    static std::unique_ptr<SystemInfoData> deserialize(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<SystemInfoData> fromBlock(const SerializedDataBlockView& block);

private:
    GUID m_guid{};
    uint16_t m_prvNumber = 0;
    std::string m_productionId;
};

// "{1a2b3c4d, 5e6f, 7a8b, { 1, 2, 3, 4, 5, 6, 7, 8} }": lower-case hexadecimal without leading zeros; the
// stream is left in decimal mode.
std::ostream& operator<<(std::ostream& stream, const GUID& guid);
// The GUID's text, the PRV number and the production id in double quotes, separated by ", ".
std::ostream& operator<<(std::ostream& stream, const SystemInfoData& data);

} // namespace Kestravion::ROM
