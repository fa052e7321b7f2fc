// The accelerometer calibration record and its payload block.
#include "rom/calibration/AccelerometerData.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

namespace {

constexpr std::size_t s_dataSize = 12;

} // namespace

AccelerometerData::AccelerometerData(float x, float y, float z)
    : m_x(x)
    , m_y(y)
    , m_z(z)
{}

AccelerometerData::AccelerometerData(const AccelerometerData& other) = default;

AccelerometerData& AccelerometerData::operator=(const AccelerometerData& other)
{
    AccelerometerData copy(other);
    swap(*this, copy);
    return *this;
}

AccelerometerData::~AccelerometerData() = default;

bool AccelerometerData::operator==(const AccelerometerData& other) const = default;

std::vector<uint8_t> AccelerometerData::serialize() const
{
    std::vector<uint8_t> data;
    appendBigEndian(data, m_x);
    appendBigEndian(data, m_y);
    appendBigEndian(data, m_z);
    return SerializedDataBlock(s_blockType, SerializedDataBlock::s_version, std::move(data)).serialize();
}

void AccelerometerData::swap(AccelerometerData& first, AccelerometerData& second)
{
    std::swap(first.m_x, second.m_x);
    std::swap(first.m_y, second.m_y);
    std::swap(first.m_z, second.m_z);
}

std::unique_ptr<AccelerometerData> AccelerometerData::deserialize(const std::vector<unsigned char>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<AccelerometerData> AccelerometerData::fromBlock(const SerializedDataBlockView& block)
{
    const std::span<const uint8_t> data = block.getSerializedData();
    if (block.getVersion() != SerializedDataBlock::s_version || block.getType() != s_blockType ||
        data.size() < s_dataSize)
        return nullptr;
    BigEndianReader reader(data);
    const float x = reader.f32();
    const float y = reader.f32();
    const float z = reader.f32();
    return std::make_unique<AccelerometerData>(x, y, z);
}

std::ostream& operator<<(std::ostream& stream, const AccelerometerData& data)
{
    return stream << "Accelerometer: [" << data.getX() << ", " << data.getY() << ", " << data.getZ() << "]";
}

} // namespace Kestravion::ROM
