// The laser-geometry record of one laser position.
#include "processing/simd/LaserGeometry.h"

#include "foundation/messages/ZQLogger.h"

#include <cmath>

namespace Kestravion::Calc {

namespace {

// Scales the laser position and the optical-centre offset so that one phase turn of distance is
// 16384 units, then derives the matrix entries from the unit axis towards the laser and two
// directions across it. The enumerators are slots of the 22-float record and must agree with the
// layout described at LaserGeometry. Each unusable input passes through warnUnusable and returns
// zeros, so a caller gets a complete record or none.
enum Element
{
    OpticalCentreX = 0,
    LaserX = 3,
    HalfDistanceSquared = 6,
    PairXY = 7,
    PairXZ = 9,
    PairYZ = 11,
    PairXX = 13,
    PairYY = 15,
    PairZZ = 17,
    HalfLaserX = 19,
};

void warnUnusable(const char* reason)
{
    Utils::ScopedLogger logger;
    if (logger)
        logger->warning(std::string("Laser geometry not used: ") + reason);
}

} // namespace

LaserGeometry computeLaserGeometry(const LaserPosition& position, float pixelSize,
                                   const IntrinsicParameters& depthIntrinsics, float range)
{
    LaserGeometry record;
    float* g = record.element;
    const float m = -pixelSize;
    // Pixel centres count from 0, so the middle of a 640-pixel row is 319.5; a cx of 321.5 is 2
    // pixels off and gives ox = -2 x pixelSize.
    const float ox = (depthIntrinsics.cx - (static_cast<float>(depthIntrinsics.width / 2) - 0.5F)) * m;
    const float oy = (depthIntrinsics.cy - (static_cast<float>(depthIntrinsics.height / 2) - 0.5F)) * m;
    const float oz = ((depthIntrinsics.fx + depthIntrinsics.fy) * 0.5F) * m;
    const float q = 16384.0F / range;
    const float lx = (position.x + ox) * q;
    const float ly = (position.y + oy) * q;
    const float lz = (position.z + oz) * q;
    const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Must precede the divisions by d. A NaN d does not compare equal and is left to the
    // finiteness check at the end.
    if (d == 0.0F) {
        warnUnusable("the laser sits at the optical centre");
        return {};
    }
    g[OpticalCentreX] = ox * q;
    g[OpticalCentreX + 1] = oy * q;
    g[OpticalCentreX + 2] = oz * q;
    g[LaserX] = lx;
    g[LaserX + 1] = ly;
    g[LaserX + 2] = lz;
    g[HalfDistanceSquared] = d * d * 0.25F;
    const float ex = lx / d;
    const float ey = ly / d;
    const float ez = lz / d;
    const float rho = std::sqrt((-lx) * (-lx) + ly * ly + 0.0F);
    // Pairs of e*e^T and u*u^T + w*w^T: xy, xz, yz, xx, yy, zz.
    float uw[6];
    if (rho == 0.0F) {
        // On the optical axis u and w are any two unit vectors across e; their sum of outer products is
        // the limit I - e*e^T whichever are chosen.
        uw[0] = -(ex * ey);
        uw[1] = -(ex * ez);
        uw[2] = -(ey * ez);
        uw[3] = 1.0F - ex * ex;
        uw[4] = 1.0F - ey * ey;
        uw[5] = 1.0F - ez * ez;
    } else {
        const float ux = ly / rho;
        const float uy = -lx / rho;
        const float uz = 0.0F / rho;
        // The cross product of L and (ly, -lx, 0), so that e, u and w are mutually perpendicular.
        // For L = (3, 0, 4): e = (0.6, 0, 0.8), u = (0, -1, 0), w = (0.8, 0, -0.6), and uw's xx
        // entry is 0.64 = 1 - 0.6 x 0.6.
        const float cx = ly * 0.0F - lz * (-lx);
        const float cy = lz * ly - lx * 0.0F;
        const float cz = lx * (-lx) - ly * ly;
        const float n = std::sqrt(cx * cx + cy * cy + cz * cz);
        const float wx = cx / n;
        const float wy = cy / n;
        const float wz = cz / n;
        uw[0] = ux * uy + wx * wy;
        uw[1] = ux * uz + wx * wz;
        uw[2] = uy * uz + wy * wz;
        uw[3] = ux * ux + wx * wx;
        uw[4] = uy * uy + wy * wy;
        uw[5] = uz * uz + wz * wz;
    }
    const float ee[6] = {ex * ey, ex * ez, ey * ez, ex * ex, ey * ey, ez * ez};
    const Element pairs[6] = {PairXY, PairXZ, PairYZ, PairXX, PairYY, PairZZ};
    for (int i = 0; i < 6; ++i) {
        g[pairs[i]] = ee[i];
        g[pairs[i] + 1] = uw[i];
    }
    g[HalfLaserX] = lx * 0.5F;
    g[HalfLaserX + 1] = ly * 0.5F;
    g[HalfLaserX + 2] = lz * 0.5F;
    // A range of 0, for instance, makes q infinite and ends here.
    for (float value : record.element) {
        if (!std::isfinite(value)) {
            warnUnusable("its position, pixel size, intrinsics or range give a value that is not finite");
            return {};
        }
    }
    return record;
}

} // namespace Kestravion::Calc
