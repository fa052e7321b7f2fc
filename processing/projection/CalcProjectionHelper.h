// Kestravion::Calc::CalcProjectionHelper: the mathematics behind the public projection helper.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <memory>

namespace Kestravion::Calc {

// The parameters are taken in the helper's coordinate system, as a depth node in that system gives them:
// in LeftHanded the second rotation row and the second translation component carry the opposite sign
// (fixStereoCameraParameters). Every projection reads them right-handed, and the coordinate system flips
// the y of the 3-D points on their way out of get3DCoordinates and into get2DCoordinates, so one physical
// point lands on the same pixel and UV in both systems, and a node's own parameters and depth give its UV
// map. Any type other than RightHanded counts as LeftHanded. The const operations only read the object and
// allocate nothing.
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

    // Between the right-handed parameters and the left-handed form: negates r21, r22, r23 and t2, so each
    // undoes the other.
    static void fixStereoCameraParameters(StereoCameraParameters& parameters);
    static void unfixStereoCameraParameters(StereoCameraParameters& parameters);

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

    // UV of depth pixels, which have no handedness.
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
    // Right-handed parameters from the ones given, for the current type.
    void updateRightHandedParameters();

    // As given, and as every projection reads them.
    StereoCameraParameters _parameters;
    StereoCameraParameters _rightHandedParameters;
    std::unique_ptr<DistortionEntry[]> _distortionLookUpTable;
    CoordinateSystemType _coordinateSystemType;
};

} // namespace Kestravion::Calc
