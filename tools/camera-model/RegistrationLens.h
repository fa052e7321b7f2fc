// The depth camera's lens in the image-registration record of the cameras behind a VC bridge, for the
// emulated scene to be seen through.
#pragma once

#include "camera-model/frames/DepthScene.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Kestravion::CameraModel {

inline constexpr std::size_t registrationRecordBytes = 160;

// Sets the scene's focal lengths, principal point and distortion from the depth camera block of a record of
// 160 bytes (40 little-endian floats: the colour camera block, the depth camera block, each a 3 x 3 matrix
// and k1, k2, p1, p2, k3, then the rotation and the translation). With imageFromCentre the scene's size
// becomes that of the image the lens centres (2 cx x 2 cy). False, with the scene unchanged, for a record of
// another size or one that describes no depth lens: an erased record (the depth matrix's corner is not 1), a
// focal length not above 0 or a centre outside the image. A record whose colour block alone is off still
// has the depth camera's lens.
bool useRegistrationLens(std::span<const uint8_t> record, bool imageFromCentre, Test::DepthScene& scene);

} // namespace Kestravion::CameraModel
