// The projection mathematics: depth pixels to 3-D points, 3-D points to either image through the
// Brown-Conrady lens model, and depth pixels to colour-image UVs.
#include "processing/projection/CalcProjectionHelper.h"

#include "processing/projection/FloatToInteger.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace Kestravion::Calc {

namespace {

using DistortionEntry = CalcProjectionHelper::DistortionEntry;
// Converts between depth pixels, 3-D points, image positions and colour UVs, for integer and float
// data alike. The public methods pick IntegerForm or FloatForm and hand over to the templates
// threeD, twoD, uvOfPixels and uvOfFrame, which chain BackProjection, Projection and UVScale. All
// of them compute with _rightHandedParameters, and the y flip for left-handed callers happens only
// at the 3-D end. Back-projection also needs the distortion table, so new parameters must refresh
// both the right-handed copy and the table before the next conversion.
constexpr int s_lastEntry = CalcProjectionHelper::s_distortionTableSize - 1;
constexpr float s_largestKey = 0.78f;
// The table solver runs this fixed number of rounds for each entry, without testing for
// convergence.
constexpr int s_distortionRepetitions = 20;

// Negative coordinates can never pass the bounds test of UVScale, so an invalid point turns into
// an invalid UV without a check of its own.
const Point2D s_invalidPoint(-FLT_MAX, -FLT_MAX);
const UV s_invalidUV(-FLT_MAX, -FLT_MAX);

// Keys are evenly spaced from 0: index 200 gives 200 * 0.78 / 400 = 0.39, and the last, 399, gives
// about 0.778, just short of s_largestKey.
float keyOf(int index)
{
    return static_cast<float>(index) * s_largestKey /
           static_cast<float>(CalcProjectionHelper::s_distortionTableSize);
}

// Finds the interval by arithmetic instead of a search. For 0.5 the estimate is 0.5 * 400 / 0.78 =
// 256.4, so index 256, whose key 0.4992 is below 0.5 while key 257, about 0.5012, is above it.
// Values outside the table share the last entry, so their correction factor stays constant.
int entryIndex(const DistortionEntry* table, float squaredRadius)
{
    // Below the first key (negative) or beyond the last, and NaN, no interval holds the value.
    if (!(squaredRadius >= table[0].squaredRadius) || !(squaredRadius < table[s_lastEntry].squaredRadius))
        return s_lastEntry;
    const float spacing = static_cast<float>(CalcProjectionHelper::s_distortionTableSize) / s_largestKey;
    // The range test above must come first, as converting NaN or a huge float to int is undefined.
    // The cap at the last entry but one keeps table[index + 1] inside the table.
    int index = std::min(static_cast<int>(squaredRadius * spacing), s_lastEntry - 1);
    // The keys are rounded floats: the estimate may be one off either way.
    while (squaredRadius < table[index].squaredRadius)
        --index;
    // Ends before the last entry at the latest, because the range test established that the value
    // is below the last key.
    while (squaredRadius >= table[index + 1].squaredRadius)
        ++index;
    return index;
}

// The integer forms: millimetres, with 32000 and above (and negative) marking an invalid depth.
struct IntegerForm
{
    using Point = Extended2DPoint;
    using VertexType = Vertex;
    // Brings the translation to the unit of the vertices: a t1 of 0.02 becomes 20 millimetres here
    // and stays 0.02 in FloatForm.
    static constexpr float s_translationScale = 1000.0f;

    // The unsigned cast folds two tests into one: -1 becomes 65535 and fails like 32000 does. Zero
    // passes and yields the point (0, 0, 0).
    static bool backProjects(std::int16_t depth) { return static_cast<std::uint16_t>(depth) <= 31999; }
    static Vertex vertex(float x, float y, std::int16_t depth)
    {
        return Vertex(truncateToInt16(x), truncateToInt16(y), depth);
    }
    static bool inFrontOfDepthCamera(std::int16_t z) { return z > 0 && z < 32000; }
    // Zero passes here but not in the depth camera test, because the colour path divides by the
    // transformed z and not by the vertex's own.
    static bool inFrontOfColorCamera(std::int16_t z) { return z >= 0 && z <= 31999; }
    static std::int16_t flipped(std::int16_t y) { return static_cast<std::int16_t>(-y); }
};

// The float forms: metres, with a negative depth marking an invalid one.
struct FloatForm
{
    using Point = FPExtended2DPoint;
    using VertexType = FPVertex;
    static constexpr float s_translationScale = 1.0f;

    // The negated comparison lets NaN through, so the vertex becomes NaN as well; the colour
    // camera test then rejects it.
    static bool backProjects(float depth) { return !(depth < 0.0f); }
    static FPVertex vertex(float x, float y, float depth) { return FPVertex(x, y, depth); }
    static bool inFrontOfDepthCamera(float z) { return z > 0.0f; }
    static bool inFrontOfColorCamera(float z) { return z >= 0.0f; }
    static float flipped(float y) { return -y; }
};

// Depth pixel to 3-D point, with the reciprocal focal lengths formed once per call.
struct BackProjection
{
    // Keeps a pointer to the table without owning it, so the table must outlive this object. The
    // focal lengths are divisors and must not be zero.
    BackProjection(const IntrinsicParameters& depth, const DistortionEntry* distortionTable)
        : inverseFx(1.0f / depth.fx)
        , inverseFy(1.0f / depth.fy)
        , cx(depth.cx)
        , cy(depth.cy)
        , table(distortionTable)
    {}

    template <typename Form>
    typename Form::VertexType operator()(const typename Form::Point& point) const
    {
        // An invalid pixel keeps its depth value as z, so the marker stays visible in the vertex
        // map.
        if (!Form::backProjects(point.depth))
            return typename Form::VertexType(0, 0, point.depth);
        const float xd = inverseFx * (point.point.x - cx);
        const float yd = inverseFy * (point.point.y - cy);
        // Looks up the factor by the squared radius of the distorted position, which avoids a
        // square root and any solving per pixel. The table covers the radial terms only; p1 and p2
        // play a part in Projection alone.
        const float scale = table[entryIndex(table, xd * xd + yd * yd)].scale;
        const float depth = static_cast<float>(point.depth);
        // With fx 500, cx 320, no distortion and y at cy, pixel x 420 at depth 1000 gives xd 0.2
        // and x 200. The depth passes into z unchanged.
        return Form::vertex(xd * scale * depth, yd * scale * depth, point.depth);
    }

    float inverseFx;
    float inverseFy;
    float cx;
    float cy;
    const DistortionEntry* table;
};

// 3-D point (right-handed) to a position on one image, lens distortion applied.
struct Projection
{
    // The camera and extrinsics members are references, so the parameters must outlive this
    // object. The extrinsics are used only for the colour plane, as vertices are already in the
    // depth camera's frame.
    Projection(const StereoCameraParameters& parameters, CameraPlane plane)
        : camera(plane == CAMERA_PLANE_DEPTH ? parameters.depthIntrinsics : parameters.colorIntrinsics)
        , extrinsics(parameters.extrinsics)
        , ontoColor(plane == CAMERA_PLANE_COLOR)
    {}

    template <typename Form>
    Point2D operator()(const typename Form::VertexType& vertex) const
    {
        const float x = vertex.x;
        const float y = vertex.y;
        const float z = vertex.z;
        float a, b;
        if (ontoColor) {
            if (!Form::inFrontOfColorCamera(vertex.z))
                return s_invalidPoint;
            const ExtrinsicParameters& e = extrinsics;
            const float scale = Form::s_translationScale;
            // Rotates and translates the vertex into the colour camera's frame; the translation is
            // scaled first so that both summands share one unit.
            const float cameraX = e.r11 * x + scale * e.t1 + e.r12 * y + e.r13 * z;
            const float cameraY = e.r21 * x + scale * e.t2 + e.r22 * y + e.r23 * z;
            const float cameraZ = e.r31 * x + scale * e.t3 + e.r32 * y + e.r33 * z;
            const float inverseZ = 1.0f / cameraZ;
            a = cameraX * inverseZ;
            b = cameraY * inverseZ;
        } else {
            if (!Form::inFrontOfDepthCamera(vertex.z))
                return s_invalidPoint;
            // The division cancels the unit: (200, 0, 1000) in millimetres and (0.2, 0, 1) in
            // metres both give a = 0.2.
            const float inverseZ = 1.0f / z;
            a = x * inverseZ;
            b = y * inverseZ;
        }
        const IntrinsicParameters& c = camera;
        const float r2 = a * a + b * b;
        // Evaluates 1 + k1 r2 + k2 r2^2 + k3 r2^3 in nested form. This is the factor whose inverse
        // the distortion table stores.
        const float radial = ((c.k3 * r2 + c.k2) * r2 + c.k1) * r2 + 1.0f;
        // Both distorted coordinates must be computed from the undistorted a and b, hence the
        // separate results ad and bd.
        const float ad = radial * a + 2.0f * c.p1 * a * b + c.p2 * (2.0f * a * a + r2);
        const float bd = radial * b + 2.0f * c.p2 * a * b + c.p1 * (2.0f * b * b + r2);
        return Point2D(ad * c.fx + c.cx, bd * c.fy + c.cy);
    }

    const IntrinsicParameters& camera;
    const ExtrinsicParameters& extrinsics;
    bool ontoColor;
};

// A colour-image position to its UV, when it lies on the image.
struct UVScale
{
    explicit UVScale(const IntrinsicParameters& color)
        : width(static_cast<float>(color.width))
        , height(static_cast<float>(color.height))
        , inverseWidth(1.0f / width)
        , inverseHeight(1.0f / height)
    {}

    UV operator()(const Point2D& point) const
    {
        // The upper bounds are exclusive, and NaN fails every comparison, so it ends as the
        // invalid UV. On an image 1920 wide, x 960 gives u 0.5.
        if (point.x >= 0.0f && point.x < width && point.y >= 0.0f && point.y < height)
            return UV(point.x * inverseWidth, point.y * inverseHeight);
        return s_invalidUV;
    }

    // Members are initialised in declaration order, and the reciprocals read width and height, so
    // these two must stay declared before them.
    float width;
    float height;
    float inverseWidth;
    float inverseHeight;
};

// Takes the vertex by value, so flipping never alters the caller's array.
template <typename Form>
typename Form::VertexType withFlippedY(typename Form::VertexType vertex)
{
    vertex.y = Form::flipped(vertex.y);
    return vertex;
}

template <typename Form>
void threeD(const StereoCameraParameters& parameters, const DistortionEntry* table,
            const typename Form::Point* points, typename Form::VertexType* vertices, int count, bool flipY)
{
    const BackProjection backProject(parameters.depthIntrinsics, table);
    for (int i = 0; i < count; ++i) {
        const typename Form::VertexType vertex = backProject.template operator()<Form>(points[i]);
        // The flip comes last, after all arithmetic was done right-handed. Invalid vertices pass
        // through it too, but their y is 0 and z keeps the marker.
        vertices[i] = flipY ? withFlippedY<Form>(vertex) : vertex;
    }
}

template <typename Form>
void twoD(const StereoCameraParameters& parameters, const typename Form::VertexType* vertices,
          Point2D* points, int count, CameraPlane plane, bool flipY)
{
    // Any other plane leaves the output untouched. Without this return, Projection would combine
    // the colour intrinsics with the depth camera's branch.
    if (plane != CAMERA_PLANE_COLOR && plane != CAMERA_PLANE_DEPTH)
        return;
    const Projection project(parameters, plane);
    for (int i = 0; i < count; ++i)
        points[i] = project.template operator()<Form>(flipY ? withFlippedY<Form>(vertices[i]) : vertices[i]);
}

// Goes from pixel to UV through a temporary right-handed vertex, so no flip is needed whatever the
// coordinate system. In IntegerForm that vertex holds x and y as 16-bit integers, as
// get3DCoordinates would deliver them.
template <typename Form>
void uvOfPixels(const StereoCameraParameters& parameters, const DistortionEntry* table,
                const typename Form::Point* points, UV* uv, int count)
{
    const BackProjection backProject(parameters.depthIntrinsics, table);
    const Projection project(parameters, CAMERA_PLANE_COLOR);
    const UVScale toUV(parameters.colorIntrinsics);
    for (int i = 0; i < count; ++i)
        uv[i] = toUV(project.template operator()<Form>(backProject.template operator()<Form>(points[i])));
}

template <typename Form>
void uvOfFrame(const StereoCameraParameters& parameters, const typename Form::VertexType* vertices, UV* uv,
               bool flipY)
{
    const Projection project(parameters, CAMERA_PLANE_COLOR);
    const UVScale toUV(parameters.colorIntrinsics);
    // Takes the count from the depth size, widened to 64 bits before multiplying; both arrays must
    // hold that many elements.
    const std::int64_t count =
            std::int64_t{parameters.depthIntrinsics.width} * std::int64_t{parameters.depthIntrinsics.height};
    for (std::int64_t i = 0; i < count; ++i)
        uv[i] = toUV(
                project.template operator()<Form>(flipY ? withFlippedY<Form>(vertices[i]) : vertices[i]));
}

} // namespace

// Starts out left-handed, so the given parameters are read in that form. The type must be set
// before the body runs, since updateRightHandedParameters depends on it.
CalcProjectionHelper::CalcProjectionHelper(const StereoCameraParameters& parameters)
    : _parameters(parameters)
    , _coordinateSystemType(COORDINATE_SYSTEM_TYPE_LEFT_HANDED)
{
    updateRightHandedParameters();
    computeForwardDistortionLookUpTable();
}

void CalcProjectionHelper::fixStereoCameraParameters(StereoCameraParameters& parameters)
{
    ExtrinsicParameters& e = parameters.extrinsics;
    e.r21 = -e.r21;
    e.r22 = -e.r22;
    e.r23 = -e.r23;
    e.t2 = -e.t2;
}

void CalcProjectionHelper::unfixStereoCameraParameters(StereoCameraParameters& parameters)
{
    // Negation is its own inverse, so the same four sign changes lead back.
    fixStereoCameraParameters(parameters);
}

// Reinterprets the stored parameters instead of converting them: after a switch to right-handed,
// an r21 of 0.01 that was read as -0.01 is read as 0.01. The distortion table needs no rebuild,
// because it depends only on the depth camera's k1, k2 and k3.
void CalcProjectionHelper::setCoordinateSystemType(CoordinateSystemType type)
{
    _coordinateSystemType = type;
    updateRightHandedParameters();
}

void CalcProjectionHelper::updateRightHandedParameters()
{
    // Starts from the parameters as given each time, so repeated calls cannot negate the signs
    // twice, and getStereoCameraParameters still returns what was set.
    _rightHandedParameters = _parameters;
    if (leftHanded())
        unfixStereoCameraParameters(_rightHandedParameters);
}

CoordinateSystemType CalcProjectionHelper::getCoordinateSystemType() const
{
    return _coordinateSystemType;
}

StereoCameraParameters CalcProjectionHelper::getStereoCameraParameters() const
{
    return _parameters;
}

// Rewrites the table in place, so it must not run while another thread is converting with this
// object.
void CalcProjectionHelper::setStereoCameraParameters(const StereoCameraParameters& parameters)
{
    _parameters = parameters;
    updateRightHandedParameters();
    computeForwardDistortionLookUpTable();
}

bool CalcProjectionHelper::leftHanded() const
{
    return _coordinateSystemType != COORDINATE_SYSTEM_TYPE_RIGHT_HANDED;
}

void CalcProjectionHelper::get3DCoordinates(const Extended2DPoint* points, Vertex* vertices, int count) const
{
    threeD<IntegerForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, vertices, count,
                        leftHanded());
}

void CalcProjectionHelper::get3DCoordinates(const FPExtended2DPoint* points, FPVertex* vertices,
                                            int count) const
{
    threeD<FloatForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, vertices, count,
                      leftHanded());
}

// Returns the points without the flip, whatever coordinate system is set; the parameters used are
// the same as in get3DCoordinates.
void CalcProjectionHelper::get3DCoordinates_rightHanded(const Extended2DPoint* points, Vertex* vertices,
                                                        int count) const
{
    threeD<IntegerForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, vertices, count, false);
}

void CalcProjectionHelper::get3DCoordinates_rightHanded(const FPExtended2DPoint* points, FPVertex* vertices,
                                                        int count) const
{
    threeD<FloatForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, vertices, count, false);
}

void CalcProjectionHelper::get2DCoordinates(const Vertex* vertices, Point2D* points, int count,
                                            CameraPlane plane) const
{
    twoD<IntegerForm>(_rightHandedParameters, vertices, points, count, plane, leftHanded());
}

void CalcProjectionHelper::get2DCoordinates(const FPVertex* vertices, Point2D* points, int count,
                                            CameraPlane plane) const
{
    twoD<FloatForm>(_rightHandedParameters, vertices, points, count, plane, leftHanded());
}

void CalcProjectionHelper::get2DCoordinates_rightHanded(const Vertex* vertices, Point2D* points, int count,
                                                        CameraPlane plane) const
{
    twoD<IntegerForm>(_rightHandedParameters, vertices, points, count, plane, false);
}

void CalcProjectionHelper::get2DCoordinates_rightHanded(const FPVertex* vertices, Point2D* points, int count,
                                                        CameraPlane plane) const
{
    twoD<FloatForm>(_rightHandedParameters, vertices, points, count, plane, false);
}

// Gives the UV for each depth pixel directly, with no vertex buffer from the caller.
void CalcProjectionHelper::getUVMapping(const Extended2DPoint* points, UV* uv, int count) const
{
    uvOfPixels<IntegerForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, uv, count);
}

void CalcProjectionHelper::getUVMapping(const FPExtended2DPoint* points, UV* uv, int count) const
{
    uvOfPixels<FloatForm>(_rightHandedParameters, _distortionLookUpTable.get(), points, uv, count);
}

// The vertices must be in the coordinate system now set, since that decides whether their y is
// flipped back before projecting.
void CalcProjectionHelper::getUVMapping(const Vertex* vertices, UV* uv) const
{
    uvOfFrame<IntegerForm>(_rightHandedParameters, vertices, uv, leftHanded());
}

void CalcProjectionHelper::getUVMapping(const FPVertex* vertices, UV* uv) const
{
    uvOfFrame<FloatForm>(_rightHandedParameters, vertices, uv, leftHanded());
}

void CalcProjectionHelper::computeForwardDistortionLookUpTable()
{
    // Allocated once and then refilled, so later parameter changes reuse the same memory.
    if (!_distortionLookUpTable)
        _distortionLookUpTable = std::make_unique<DistortionEntry[]>(s_distortionTableSize);
    // Reading the parameters as given is enough, since the right-handed form differs only in the
    // extrinsics.
    const IntrinsicParameters& depth = _parameters.depthIntrinsics;
    for (int i = 0; i < s_distortionTableSize; ++i) {
        const float key = keyOf(i);
        float undistorted = key;
        float scale = 1.0f;
        // Solves for the undistorted squared radius by fixed-point iteration, starting from the
        // distorted one. With k1 = 0.1, k2 = k3 = 0 and key 0.39, the first round gives scale 1 /
        // 1.039 = 0.9625 and radius 0.3613, the second 0.9651 and 0.3633, after which the values
        // barely move. For key 0 the scale is exactly 1.
        for (int repetition = 0; repetition < s_distortionRepetitions; ++repetition) {
            scale = 1.0f /
                    (((depth.k3 * undistorted + depth.k2) * undistorted + depth.k1) * undistorted + 1.0f);
            // The scale applies to lengths and the key is a squared length, hence the square.
            undistorted = key * (scale * scale);
        }
        _distortionLookUpTable[i] = {scale, key};
    }
}

int CalcProjectionHelper::findIndex(float squaredRadius) const
{
    return entryIndex(_distortionLookUpTable.get(), squaredRadius);
}

} // namespace Kestravion::Calc
