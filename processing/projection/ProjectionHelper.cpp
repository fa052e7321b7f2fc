// Kestravion::ProjectionHelper: the public handle, forwarding to its private calculator.
#include <Kestravion/ProjectionHelper.h>

#include "processing/projection/CalcProjectionHelper.h"

namespace Kestravion {

// Holds the one calculator behind a handle: the setters change its state, and the conversion
// methods pass it caller-owned arrays with an explicit count. Overloads are chosen by the pointer
// types alone, and arguments arrive in the calculator unchanged and unchecked.
class ProjectionHelper::ProjectionHelperPrivate
{
public:
    // explicit keeps a bare StereoCameraParameters from converting silently into a private object.
    explicit ProjectionHelperPrivate(const StereoCameraParameters& parameters)
        : _helper(std::make_unique<Calc::CalcProjectionHelper>(parameters))
    {}
    virtual ~ProjectionHelperPrivate() = default;

    std::unique_ptr<Calc::CalcProjectionHelper> _helper;
};

ProjectionHelper::ProjectionHelper(StereoCameraParameters parameters)
    : _private(std::make_unique<ProjectionHelperPrivate>(parameters))
{}

// Has to follow the full definition above, because destroying the private object through
// std::unique_ptr needs its complete type.
ProjectionHelper::~ProjectionHelper() = default;

// The type is not a constructor argument, so until this is called the calculator's own initial
// choice applies.
void ProjectionHelper::setCoordinateSystemType(CoordinateSystemType type)
{
    _private->_helper->setCoordinateSystemType(type);
}

CoordinateSystemType ProjectionHelper::getCoordinateSystemType() const
{
    return _private->_helper->getCoordinateSystemType();
}

// Returns by value: editing the result changes nothing in the handle until it is given to
// setStereoCameraParameters.
StereoCameraParameters ProjectionHelper::getStereoCameraParameters() const
{
    return _private->_helper->getStereoCameraParameters();
}

void ProjectionHelper::setStereoCameraParameters(StereoCameraParameters parameters)
{
    _private->_helper->setStereoCameraParameters(parameters);
}

void ProjectionHelper::getUVMapping(const Extended2DPoint* points, UV* uv, int count) const
{
    _private->_helper->getUVMapping(points, uv, count);
}

void ProjectionHelper::getUVMapping(const FPExtended2DPoint* points, UV* uv, int count) const
{
    _private->_helper->getUVMapping(points, uv, count);
}

// The point type fixes the vertex type: Extended2DPoint pairs with Vertex and FPExtended2DPoint
// with FPVertex, and no overload here mixes them.
void ProjectionHelper::get3DCoordinates(const Extended2DPoint* points, Vertex* vertices, int count) const
{
    _private->_helper->get3DCoordinates(points, vertices, count);
}

void ProjectionHelper::get3DCoordinates(const FPExtended2DPoint* points, FPVertex* vertices, int count) const
{
    _private->_helper->get3DCoordinates(points, vertices, count);
}

void ProjectionHelper::get2DCoordinates(const Vertex* vertices, Point2D* points, int count,
                                        CameraPlane plane) const
{
    _private->_helper->get2DCoordinates(vertices, points, count, plane);
}

// Unlike get3DCoordinates, both vertex types share one output type, Point2D, so only the input
// pointer separates the two overloads.
void ProjectionHelper::get2DCoordinates(const FPVertex* vertices, Point2D* points, int count,
                                        CameraPlane plane) const
{
    _private->_helper->get2DCoordinates(vertices, points, count, plane);
}

} // namespace Kestravion
