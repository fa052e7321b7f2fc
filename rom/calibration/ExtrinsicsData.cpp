// The extrinsics record and its payload block.
#include "rom/calibration/ExtrinsicsData.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

ExtrinsicsData::ExtrinsicsData(float R11, float R12, float R13, float R21, float R22, float R23, float R31,
                               float R32, float R33, float T1, float T2, float T3)
    : m_values{R11, R12, R13, R21, R22, R23, R31, R32, R33, T1, T2, T3}
{}

ExtrinsicsData::ExtrinsicsData(const ExtrinsicParametersInternal& e)
    : ExtrinsicsData(e.R11, e.R12, e.R13, e.R21, e.R22, e.R23, e.R31, e.R32, e.R33, e.T1, e.T2, e.T3)
{}

ExtrinsicsData::ExtrinsicsData(const ExtrinsicsData& other) = default;

ExtrinsicsData& ExtrinsicsData::operator=(const ExtrinsicsData& other)
{
    ExtrinsicsData copy(other);
    swap(*this, copy);
    return *this;
}

ExtrinsicsData::~ExtrinsicsData() = default;

ExtrinsicsData ExtrinsicsData::identity()
{
    return ExtrinsicsData(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
}

bool ExtrinsicsData::operator==(const ExtrinsicsData& other) const = default;

std::vector<uint8_t> ExtrinsicsData::serialize() const
{
    std::vector<uint8_t> data;
    for (const float value : m_values)
        appendBigEndian(data, value);
    return SerializedDataBlock(s_blockType, SerializedDataBlock::s_version, std::move(data)).serialize();
}

void ExtrinsicsData::swap(ExtrinsicsData& first, ExtrinsicsData& second)
{
    std::swap(first.m_values, second.m_values);
}

std::unique_ptr<ExtrinsicsData> ExtrinsicsData::deserialize(const std::vector<unsigned char>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<ExtrinsicsData> ExtrinsicsData::fromBlock(const SerializedDataBlockView& block)
{
    if (block.getVersion() != SerializedDataBlock::s_version || block.getType() != s_blockType)
        return nullptr;
    BigEndianReader reader(block.getSerializedData());
    std::array<float, 12> v{};
    for (float& value : v)
        value = reader.f32();
    if (!reader.ok())
        return nullptr;
    return std::make_unique<ExtrinsicsData>(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                            v[11]);
}

std::ostream& operator<<(std::ostream& stream, const ExtrinsicsData& data)
{
    const float values[] = {data.getR11(), data.getR12(), data.getR13(), data.getR21(),
                            data.getR22(), data.getR23(), data.getR31(), data.getR32(),
                            data.getR33(), data.getT1(),  data.getT2(),  data.getT3()};
    stream << "Extrinsics: [";
    const char* separator = "";
    for (const float value : values) {
        stream << separator << value;
        separator = ", ";
    }
    return stream << "]";
}

} // namespace Kestravion::ROM
