// Kestravion::ProjectionHelper: moves points between the depth image, 3-D space and the colour image of a
// calibrated depth and colour camera pair.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <memory>

namespace Kestravion {

// Depth pixels with their depth become 3-D points (get3DCoordinates), 3-D points become positions on the
// depth or the colour image with the lens distortion applied (get2DCoordinates), and depth pixels become
// positions in the colour image divided by its size (getUVMapping: u from 0 at the left edge, v from 0 at
// the top row growing downwards, as in the depth node's UV map). Integer forms are in millimetres, float
// forms in metres. A point or UV that cannot be computed (an invalid depth, a point behind the camera or
// outside the colour image) is (-FLT_MAX, -FLT_MAX).
//
// The coordinate system (LeftHanded by default) is that of the depth node whose parameters the helper is
// given: a node's samples and its device hand their stereoCameraParameters over in the node's system, and
// in LeftHanded their second rotation row and second translation component carry the opposite sign. Set the
// helper to the node's system and give it those parameters as they come: get3DCoordinates then gives the
// node's vertices (x right, y up, z away from the camera in LeftHanded; y down in RightHanded),
// get2DCoordinates takes them, and getUVMapping of a sample's pixels with its floating-point depth gives
// the sample's UV map. One physical point lands on the same pixel and UV in both systems. Nothing is
// validated.
//
// The helper reproduces the node's maps within the precision of the per-pixel ray tables the node computes
// them with, not exactly: on the emulated KV150 its vertices differ from the node's by up to 0.8 mm (0.2 mm
// on average) and its UV positions by up to 0.4 colour pixels (0.1 on average), and a pixel within a third
// of a colour pixel of the colour image's edge may lie inside for one and outside (-FLT_MAX) for the other.
//
// The array operations only read the object and may run on several threads at once; the two setters must
// not run while another thread uses the object.
class ProjectionHelper
{
public:
    class ProjectionHelperPrivate;

    explicit ProjectionHelper(StereoCameraParameters parameters);
    ~ProjectionHelper();
    ProjectionHelper(const ProjectionHelper&) = delete;
    ProjectionHelper& operator=(const ProjectionHelper&) = delete;

    // Any value other than RightHanded behaves as LeftHanded; the value set is the one returned.
    void setCoordinateSystemType(CoordinateSystemType type);
    CoordinateSystemType getCoordinateSystemType() const;

    // Exactly the parameters last given, in the form of the helper's coordinate system.
    StereoCameraParameters getStereoCameraParameters() const;
    void setStereoCameraParameters(StereoCameraParameters parameters);

    // Each reads count inputs and writes count outputs.
    void getUVMapping(const Extended2DPoint* points, UV* uv, int count) const;
    void getUVMapping(const FPExtended2DPoint* points, UV* uv, int count) const;
    void get3DCoordinates(const Extended2DPoint* points, Vertex* vertices, int count) const;
    void get3DCoordinates(const FPExtended2DPoint* points, FPVertex* vertices, int count) const;
    // A plane other than Color and Depth writes nothing.
    void get2DCoordinates(const Vertex* vertices, Point2D* points, int count, CameraPlane plane) const;
    void get2DCoordinates(const FPVertex* vertices, Point2D* points, int count, CameraPlane plane) const;

private:
    std::unique_ptr<ProjectionHelperPrivate> _private;
};

} // namespace Kestravion
