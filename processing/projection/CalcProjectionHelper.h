// Kestravion::Calc::CalcProjectionHelper: the mathematics behind the public projection helper.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <memory>

namespace Kestravion::Calc {

// The parameters are kept exactly as given: the coordinate system only flips the y of the 3-D points on
// their way out of get3DCoordinates and into get2DCoordinates, so both systems see one physical point on
// the same pixel. Any type other than RightHanded counts as LeftHanded. The const operations only read the
// object and allocate nothing.
class CalcProjectionHelper
{
public:
    // One entry of the forward distortion table: the radial factor that takes a distorted normalised point of
    // squared radius squaredRadius back to its undistorted point.
    struct DistortionEntry
    {
        float scale;
        float squaredRadius;
    };
    static constexpr int s_distortionTableSize = 400;

    explicit CalcProjectionHelper(const StereoCameraParameters& parameters);

    void setCoordinateSystemType(CoordinateSystemType type);
    CoordinateSystemType getCoordinateSystemType() const;
    StereoCameraParameters getStereoCameraParameters() const;
    void setStereoCameraParameters(const StereoCameraParameters& parameters);

    void get3DCoordinates(const Extended2DPoint* points, Vertex* vertices, int count) const;
    void get3DCoordinates(const FPExtended2DPoint* points, FPVertex* vertices, int count) const;
    void get3DCoordinates_rightHanded(const Extended2DPoint* points, Vertex* vertices, int count) const;
    void get3DCoordinates_rightHanded(const FPExtended2DPoint* points, FPVertex* vertices, int count) const;

    void get2DCoordinates(const Vertex* vertices, Point2D* points, int count, CameraPlane plane) const;
    void get2DCoordinates(const FPVertex* vertices, Point2D* points, int count, CameraPlane plane) const;
    void get2DCoordinates_rightHanded(const Vertex* vertices, Point2D* points, int count,
                                      CameraPlane plane) const;
    void get2DCoordinates_rightHanded(const FPVertex* vertices, Point2D* points, int count,
                                      CameraPlane plane) const;

    // UV of depth pixels: the same in both coordinate systems.
    void getUVMapping(const Extended2DPoint* points, UV* uv, int count) const;
    void getUVMapping(const FPExtended2DPoint* points, UV* uv, int count) const;
    // UV of a whole frame of vertices in the current coordinate system (depth width x height of them).
    void getUVMapping(const Vertex* vertices, UV* uv) const;
    void getUVMapping(const FPVertex* vertices, UV* uv) const;

    void computeForwardDistortionLookUpTable();
    // The entry i with key(i) <= squaredRadius < key(i + 1), else the last entry (beyond the table, or NaN).
    // Computed from the key spacing, then corrected against the stored keys, so that it equals a scan.
    int findIndex(float squaredRadius) const;

private:
    bool leftHanded() const;

    StereoCameraParameters _parameters;
    std::unique_ptr<DistortionEntry[]> _distortionLookUpTable;
    CoordinateSystemType _coordinateSystemType;
};

} // namespace Kestravion::Calc
