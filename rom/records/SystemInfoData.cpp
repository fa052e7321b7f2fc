// The camera identity record and its payload block.
#include "rom/records/SystemInfoData.h"

#include "rom/sections/RomBytes.h"

#include <algorithm>

namespace Kestravion::ROM {

namespace {

constexpr std::size_t s_fixedDataSize = 18;

} // namespace

SystemInfoData::SystemInfoData() = default;

SystemInfoData::SystemInfoData(GUID guid, uint16_t prvNumber, std::string productionId)
    : m_guid(guid)
    , m_prvNumber(prvNumber)
    , m_productionId(std::move(productionId))
{}

SystemInfoData::SystemInfoData(const SystemInfoData& other) = default;

SystemInfoData& SystemInfoData::operator=(SystemInfoData other)
{
    swap(*this, other);
    return *this;
}

SystemInfoData::~SystemInfoData() = default;

bool SystemInfoData::operator==(const SystemInfoData& other) const = default;

GUID SystemInfoData::getGUID() const
{
    return m_guid;
}

uint16_t SystemInfoData::getPrvNumber() const
{
    return m_prvNumber;
}

std::string SystemInfoData::getProductionId() const
{
    return m_productionId;
}

void SystemInfoData::setProductionId(const std::string& productionId)
{
    m_productionId = productionId;
}

void SystemInfoData::setPrvNumber(uint16_t prvNumber)
{
    m_prvNumber = prvNumber;
}

void SystemInfoData::setGUID(GUID guid)
{
    m_guid = guid;
}

std::vector<uint8_t> SystemInfoData::serialize() const
{
    std::vector<uint8_t> data;
    appendBigEndian(data, m_guid.Data1);
    appendBigEndian(data, m_guid.Data2);
    appendBigEndian(data, m_guid.Data3);
    data.insert(data.end(), std::begin(m_guid.Data4), std::end(m_guid.Data4));
    appendBigEndian(data, m_prvNumber);
    data.insert(data.end(), m_productionId.begin(), m_productionId.end());
    data.push_back(0);
    return SerializedDataBlock(s_blockType, SerializedDataBlock::s_version, std::move(data)).serialize();
}

void SystemInfoData::swap(SystemInfoData& first, SystemInfoData& second)
{
    std::swap(first.m_guid, second.m_guid);
    std::swap(first.m_prvNumber, second.m_prvNumber);
    std::swap(first.m_productionId, second.m_productionId);
}

std::unique_ptr<SystemInfoData> SystemInfoData::deserialize(const std::vector<uint8_t>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<SystemInfoData> SystemInfoData::fromBlock(const SerializedDataBlockView& block)
{
    const std::span<const uint8_t> data = block.getSerializedData();
    if (block.getVersion() != SerializedDataBlock::s_version || block.getType() != s_blockType ||
        data.size() < s_fixedDataSize)
        return nullptr;
    GUID guid{Utils::BigEndian::load<uint32_t>(&data[0]),
              Utils::BigEndian::load<uint16_t>(&data[4]),
              Utils::BigEndian::load<uint16_t>(&data[6]),
              {}};
    std::copy(data.begin() + 8, data.begin() + 16, std::begin(guid.Data4));
    const auto idBegin = data.begin() + s_fixedDataSize;
    return std::make_unique<SystemInfoData>(guid, Utils::BigEndian::load<uint16_t>(&data[16]),
                                            std::string(idBegin, std::find(idBegin, data.end(), 0)));
}

std::ostream& operator<<(std::ostream& stream, const GUID& guid)
{
    stream << std::hex << "{" << guid.Data1 << ", " << guid.Data2 << ", " << guid.Data3 << ", { ";
    const char* separator = "";
    for (const uint8_t byte : guid.Data4) {
        stream << separator << unsigned{byte};
        separator = ", ";
    }
    return stream << "} }" << std::dec;
}

std::ostream& operator<<(std::ostream& stream, const SystemInfoData& data)
{
    return stream << data.getGUID() << ", " << data.getPrvNumber() << ", \"" << data.getProductionId()
                  << "\"";
}

} // namespace Kestravion::ROM
