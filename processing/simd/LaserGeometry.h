// The laser-geometry record of the depth processors: the spheroid terms of one laser, and how they are built
// from the laser's position and the depth camera's intrinsics.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"

#include <Kestravion/Values.h>

namespace Kestravion::Calc {

// 22 floats: the optical-centre offset (0-2), the laser seen from the optical centre L (3-5), |L|^2/4 (6),
// the entries xy, xz, yz, xx, yy, zz of e*e^T and u*u^T + w*w^T interleaved pair by pair (7-18), and L/2
// (19-21). The main pass intersects each pixel's ray with the spheroid whose foci are the optical centre and
// the laser. An all-zero record means "no correction".
struct LaserGeometry
{
    float element[22] = {};

    friend bool operator==(const LaserGeometry&, const LaserGeometry&) = default;
};

// The record of one laser position. pixelSize turns pixel offsets into the unit of the positions and
// range is the distance of one phase turn. A laser on the optical axis takes the limit of the matrices
// (u*u^T + w*w^T = I - e*e^T) instead of dividing zero by zero. A laser at the optical centre, or inputs
// that leave any element non-finite, give the all-zero record with a warning: no correction is better than
// NaN phases.
LaserGeometry computeLaserGeometry(const LaserPosition& position, float pixelSize,
                                   const IntrinsicParameters& depthIntrinsics, float range);

} // namespace Kestravion::Calc
