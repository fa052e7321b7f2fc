// The legacy KV290 hardware-info record and its payload block.
#include "rom/records/KV290HardwareInfoData.h"

namespace Kestravion::ROM {

KV290HardwareInfoData::KV290HardwareInfoData() = default;

KV290HardwareInfoData::KV290HardwareInfoData(uint8_t qvgaDType, uint8_t lensType)
    : m_qvgaDType(qvgaDType)
    , m_lensType(lensType)
{}

KV290HardwareInfoData::KV290HardwareInfoData(const KV290HardwareInfoData& other) = default;

KV290HardwareInfoData& KV290HardwareInfoData::operator=(KV290HardwareInfoData other)
{
    swap(*this, other);
    return *this;
}

KV290HardwareInfoData::~KV290HardwareInfoData() = default;

bool KV290HardwareInfoData::operator==(const KV290HardwareInfoData& other) const = default;

uint8_t KV290HardwareInfoData::getQvgaDType() const
{
    return m_qvgaDType;
}

uint8_t KV290HardwareInfoData::getLensType() const
{
    return m_lensType;
}

void KV290HardwareInfoData::setQvgaDType(uint8_t qvgaDType)
{
    m_qvgaDType = qvgaDType;
}

void KV290HardwareInfoData::setLensType(uint8_t lensType)
{
    m_lensType = lensType;
}

std::vector<uint8_t> KV290HardwareInfoData::serialize() const
{
    return SerializedDataBlock(s_blockType, SerializedDataBlock::s_version, {m_qvgaDType, m_lensType})
            .serialize();
}

void KV290HardwareInfoData::swap(KV290HardwareInfoData& first, KV290HardwareInfoData& second)
{
    std::swap(first.m_qvgaDType, second.m_qvgaDType);
    std::swap(first.m_lensType, second.m_lensType);
}

std::unique_ptr<KV290HardwareInfoData> KV290HardwareInfoData::deserialize(const std::vector<uint8_t>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<KV290HardwareInfoData> KV290HardwareInfoData::fromBlock(const SerializedDataBlockView& block)
{
    const std::span<const uint8_t> data = block.getSerializedData();
    if (block.getVersion() != SerializedDataBlock::s_version || block.getType() != s_blockType ||
        data.size() < 2)
        return nullptr;
    return std::make_unique<KV290HardwareInfoData>(data[0], data[1]);
}

std::ostream& operator<<(std::ostream& stream, const KV290HardwareInfoData& data)
{
    return stream << unsigned{data.getLensType()} << ", " << unsigned{data.getQvgaDType()};
}

} // namespace Kestravion::ROM
