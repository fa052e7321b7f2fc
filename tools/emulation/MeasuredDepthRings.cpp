// The depth rings of an emulated camera, one for each measurement its programming asked for.
#include "emulation/MeasuredDepthRings.h"

#include <algorithm>

namespace Kestravion::Emulation {

const RingImage& MeasuredDepthRings::ring(const CameraModel::MeasuringCamera& camera, Test::DepthScene scene,
                                          uint32_t rawFourCC, std::size_t frameBytes)
{
    const uint32_t layout = camera.measureScene(rawFourCC, scene);
    Test::FrameMetadata metadata;
    camera.reportMetadata(metadata);
    const auto found = std::find_if(m_rings.begin(), m_rings.end(), [&](const Ring& ring) {
        return ring.rawFourCC == layout && ring.frameBytes == frameBytes && ring.measured == scene &&
               ring.metadata == metadata;
    });
    if (found != m_rings.end()) {
        m_rings.splice(m_rings.begin(), m_rings, found);
        return m_rings.front().image;
    }
    RingImage image = measuredDepthRing(scene, layout, frameBytes, metadata);
    ++m_rendered;
    if (m_rings.size() >= keptRings)
        m_rings.pop_back();
    m_rings.push_front({scene, metadata, layout, frameBytes, std::move(image)});
    return m_rings.front().image;
}

} // namespace Kestravion::Emulation
