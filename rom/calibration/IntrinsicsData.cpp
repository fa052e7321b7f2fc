// The intrinsics record and its payload block.
#include "rom/calibration/IntrinsicsData.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

IntrinsicsData::IntrinsicsData(Type type, uint16_t width, uint16_t height, float fx, float fy, float cx,
                               float cy, float k1, float k2, float p1, float p2, float k3)
    : m_width(width)
    , m_height(height)
    , m_fx(fx)
    , m_fy(fy)
    , m_cx(cx)
    , m_cy(cy)
    , m_k1(k1)
    , m_k2(k2)
    , m_p1(p1)
    , m_p2(p2)
    , m_k3(k3)
    , m_type(type)
{}

IntrinsicsData::IntrinsicsData(Type type, const CameraIntrinsics& intrinsics)
    : IntrinsicsData(type, static_cast<uint16_t>(intrinsics.parameters.width),
                     static_cast<uint16_t>(intrinsics.parameters.height), intrinsics.parameters.fx,
                     intrinsics.parameters.fy, intrinsics.parameters.cx, intrinsics.parameters.cy,
                     intrinsics.parameters.k1, intrinsics.parameters.k2, intrinsics.parameters.p1,
                     intrinsics.parameters.p2, intrinsics.parameters.k3)
{}

IntrinsicsData::IntrinsicsData(const IntrinsicsData& other) = default;

IntrinsicsData& IntrinsicsData::operator=(const IntrinsicsData& other)
{
    IntrinsicsData copy(other);
    swap(*this, copy);
    return *this;
}

IntrinsicsData::~IntrinsicsData() = default;

bool IntrinsicsData::operator==(const IntrinsicsData& other) const = default;

std::vector<uint8_t> IntrinsicsData::serialize() const
{
    std::vector<uint8_t> data;
    appendBigEndian(data, m_width);
    appendBigEndian(data, m_height);
    for (const float value : {m_fx, m_fy, m_cx, m_cy, m_k1, m_k2, m_p1, m_p2, m_k3})
        appendBigEndian(data, value);
    const uint8_t type = m_type != DEPTH ? s_colorBlockType : s_depthBlockType;
    return SerializedDataBlock(type, SerializedDataBlock::s_version, std::move(data)).serialize();
}

void IntrinsicsData::swap(IntrinsicsData& first, IntrinsicsData& second)
{
    std::swap(first.m_width, second.m_width);
    std::swap(first.m_height, second.m_height);
    std::swap(first.m_fx, second.m_fx);
    std::swap(first.m_fy, second.m_fy);
    std::swap(first.m_cx, second.m_cx);
    std::swap(first.m_cy, second.m_cy);
    std::swap(first.m_k1, second.m_k1);
    std::swap(first.m_k2, second.m_k2);
    std::swap(first.m_p1, second.m_p1);
    std::swap(first.m_p2, second.m_p2);
    std::swap(first.m_k3, second.m_k3);
    std::swap(first.m_type, second.m_type);
}

std::unique_ptr<IntrinsicsData> IntrinsicsData::deserialize(const std::vector<unsigned char>& bytes)
{
    const std::optional<SerializedDataBlockView> block =
            SerializedDataBlockView::at(bytes.data(), bytes.size());
    return block ? fromBlock(*block) : nullptr;
}

std::unique_ptr<IntrinsicsData> IntrinsicsData::fromBlock(const SerializedDataBlockView& block)
{
    if (block.getVersion() != SerializedDataBlock::s_version ||
        (block.getType() != s_depthBlockType && block.getType() != s_colorBlockType))
        return nullptr;
    BigEndianReader reader(block.getSerializedData());
    const uint16_t width = reader.u16();
    const uint16_t height = reader.u16();
    const float fx = reader.f32();
    const float fy = reader.f32();
    const float cx = reader.f32();
    const float cy = reader.f32();
    const float k1 = reader.f32();
    const float k2 = reader.f32();
    const float p1 = reader.f32();
    const float p2 = reader.f32();
    const float k3 = reader.f32();
    if (!reader.ok())
        return nullptr;
    const Type type = block.getType() == s_depthBlockType ? DEPTH : COLOR;
    return std::make_unique<IntrinsicsData>(type, width, height, fx, fy, cx, cy, k1, k2, p1, p2, k3);
}

std::ostream& operator<<(std::ostream& stream, const IntrinsicsData& data)
{
    stream << "[" << data.getWidth() << ", " << data.getHeight();
    for (const float value : {data.getFx(), data.getFy(), data.getCx(), data.getCy(), data.getK1(),
                              data.getK2(), data.getP1(), data.getP2(), data.getK3()})
        stream << ", " << value;
    return stream << "]";
}

std::ostream& operator<<(std::ostream& stream, const std::vector<IntrinsicsData>& list)
{
    stream << "Intrinsics: " << std::endl;
    for (const IntrinsicsData& entry : list)
        stream << "\t\t" << entry << std::endl;
    return stream;
}

} // namespace Kestravion::ROM
