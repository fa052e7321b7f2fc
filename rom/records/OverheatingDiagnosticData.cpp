// The overheating counters record and its payload block.
#include "rom/records/OverheatingDiagnosticData.h"

namespace Kestravion::ROM {

OverheatingDiagnosticData::OverheatingDiagnosticData(uint8_t softCounter, uint8_t hardCounter)
    : m_softCounter(softCounter)
    , m_hardCounter(hardCounter)
{}

OverheatingDiagnosticData::OverheatingDiagnosticData(const OverheatingDiagnosticData& other) = default;

OverheatingDiagnosticData& OverheatingDiagnosticData::operator=(OverheatingDiagnosticData other)
{
    swap(*this, other);
    return *this;
}

OverheatingDiagnosticData::~OverheatingDiagnosticData() = default;

bool OverheatingDiagnosticData::operator==(const OverheatingDiagnosticData& other) const = default;

uint8_t OverheatingDiagnosticData::getSoftCounter() const
{
    return m_softCounter;
}

uint8_t OverheatingDiagnosticData::getHardCounter() const
{
    return m_hardCounter;
}

void OverheatingDiagnosticData::setSoftCounter(uint8_t softCounter)
{
    m_softCounter = softCounter;
}

void OverheatingDiagnosticData::setHardCounter(uint8_t hardCounter)
{
    m_hardCounter = hardCounter;
}

std::vector<uint8_t> OverheatingDiagnosticData::serialize() const
{
    return SerializedDataBlock(s_blockType, SerializedDataBlock::s_version, {m_softCounter, m_hardCounter})
            .serialize();
}

void OverheatingDiagnosticData::swap(OverheatingDiagnosticData& first, OverheatingDiagnosticData& second)
{
    std::swap(first.m_softCounter, second.m_softCounter);
    std::swap(first.m_hardCounter, second.m_hardCounter);
}

std::unique_ptr<OverheatingDiagnosticData>
OverheatingDiagnosticData::deserialize(const std::vector<uint8_t>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<OverheatingDiagnosticData>
OverheatingDiagnosticData::fromBlock(const SerializedDataBlockView& block)
{
    const std::span<const uint8_t> data = block.getSerializedData();
    if (block.getVersion() != SerializedDataBlock::s_version || block.getType() != s_blockType ||
        data.size() < 2)
        return nullptr;
    return std::make_unique<OverheatingDiagnosticData>(data[0], data[1]);
}

std::ostream& operator<<(std::ostream& stream, const OverheatingDiagnosticData& data)
{
    return stream << "OverheatingDiagnosticData: " << unsigned{data.getSoftCounter()} << ", "
                  << unsigned{data.getHardCounter()};
}

} // namespace Kestravion::ROM
