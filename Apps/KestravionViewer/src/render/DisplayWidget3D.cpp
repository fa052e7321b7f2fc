// The display widget's 3-D view: frustum, orbiting camera, point clouds and mesh, axes, picking.
#include "render/DisplayWidget.h"

#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "app/Preferences.h"
#include "render/DisplayHost.h"

#include <QMouseEvent>

#include <array>
#include <cmath>
#include <cstring>

using Kestravion::Utils::Threading::AutoLock;

namespace {

// A quarter turn in radians, the latitude from equator to pole that drawSphere divides into bands.
constexpr float HalfPi = 1.57079632679490f;

// Half extents of the picture at the near plane and the two clip distances, all in the units of
// the cloud being drawn. The angle follows from the ratio: 6.823 / 10 is tan(34.3 degrees), half
// of the horizontal field.
struct Frustum
{
    float halfWidth;
    float halfHeight;
    float nearPlane;
    float farPlane;
};
// A horizontal field of view of 68.61 degrees and a vertical one of 54.20, in millimetres and in metres.
constexpr Frustum MillimetreFrustum = {6.823007106781006f, 5.117255210876465f, 10.0f, 32000.0f};
// The same ratios a thousand times smaller, so a cloud in metres fills the same picture as one in
// millimetres.
constexpr Frustum MetreFrustum = {0.006823007017374039f, 0.005117255263030529f, 0.01f, 32.0f};

// Bytes of one point of a layout (a plane layout counts one value of each of its three planes).
std::size_t pointSize(DisplayWidget::CloudLayout layout)
{
    // Both short layouts take 6 bytes a point and both float layouts 12, whether the values lie in
    // planes or side by side.
    switch (layout) {
    case DisplayWidget::CloudLayout::ShortPlanes:
    case DisplayWidget::CloudLayout::ShortTriples:
        return 3 * sizeof(std::int16_t);
    default:
        return 3 * sizeof(float);
    }
}

// Reads one point without a bounds check, so index must be below a count that cloudCount has
// approved. For the plane layouts count is also the distance between planes: with count 4, index 1
// reads values 1, 5 and 9, while a triple layout reads 3, 4 and 5. Passing a smaller count to read
// part of a plane cloud would mix up the axes.
Vector3 pointAt(const void* points, DisplayWidget::CloudLayout layout, int count, int index)
{
    const auto i = static_cast<std::size_t>(index);
    const auto n = static_cast<std::size_t>(count);
    switch (layout) {
    case DisplayWidget::CloudLayout::ShortPlanes: {
        const auto* values = static_cast<const std::int16_t*>(points);
        return {static_cast<float>(values[i]), static_cast<float>(values[i + n]),
                static_cast<float>(values[i + 2 * n])};
    }
    case DisplayWidget::CloudLayout::FloatPlanes: {
        const auto* values = static_cast<const float*>(points);
        return {values[i], values[i + n], values[i + 2 * n]};
    }
    case DisplayWidget::CloudLayout::ShortTriples: {
        const auto* values = static_cast<const std::int16_t*>(points) + 3 * i;
        return {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])};
    }
    // Leaves the switch for the shared return below, which gives the function a result on every
    // path.
    case DisplayWidget::CloudLayout::FloatTriples:
        break;
    }
    const auto* values = static_cast<const float*>(points) + 3 * i;
    return {values[0], values[1], values[2]};
}

// A Uv buffer falls to the default as well. That fits, because its points come from the node's
// VerticesFloatingPoint buffer, and pickTarget relies on it when it passes the type of the
// displayed buffer.
DisplayWidget::CloudLayout layoutOf(BufferType type)
{
    switch (type) {
    case BufferType::Depth:
        return DisplayWidget::CloudLayout::ShortPlanes;
    case BufferType::DepthFloatingPoint:
        return DisplayWidget::CloudLayout::FloatPlanes;
    case BufferType::Vertices:
        return DisplayWidget::CloudLayout::ShortTriples;
    default:
        return DisplayWidget::CloudLayout::FloatTriples;
    }
}

// The points of an image of the given size, or none when the slot's storage cannot hold them all (planes
// could not be told apart then).
int cloudCount(const BufferData::Slot& slot, int pixels, DisplayWidget::CloudLayout layout)
{
    // The sign is tested before the cast, which would turn a negative number into a huge one. A
    // 640 x 480 image of shorts needs 307200 * 6 = 1843200 bytes; one byte less in the slot gives
    // 0, not a shortened cloud.
    if (!slot.data || pixels <= 0 || static_cast<std::size_t>(pixels) * pointSize(layout) > slot.size)
        return 0;
    return pixels;
}

// Splits 0xRRGGBB into four floats and ignores the top byte, as alpha is fixed at 1. 0xFF8000
// gives 1.0, 0.502 and 0.0. The target needs room for four values.
void setColour(unsigned int rgb, float* colour)
{
    colour[0] = static_cast<float>((rgb >> 16) & 0xff) / 255.0f;
    colour[1] = static_cast<float>((rgb >> 8) & 0xff) / 255.0f;
    colour[2] = static_cast<float>(rgb & 0xff) / 255.0f;
    colour[3] = 1.0f;
}

// Glyph strokes in a box of -1..1, y downwards on screen.
constexpr float LetterX[][4] = {{-0.67f, -1.0f, 0.67f, 1.0f}, {-0.67f, 1.0f, 0.67f, -1.0f}};
// Each stroke is a start x, y and an end x, y. Here two arms run from the top corners to the
// centre and a stem goes down from it.
constexpr float LetterY[][4] = {
        {-0.67f, -1.0f, 0.0f, 0.0f}, {0.67f, -1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
constexpr float LetterZ[][4] = {
        {-0.67f, -1.0f, 0.67f, -1.0f}, {0.67f, -1.0f, -0.67f, 1.0f}, {-0.67f, 1.0f, 0.67f, 1.0f}};

} // namespace

// Both GL calls multiply into the current matrix, so the projection matrix has to be selected
// beforehand. The near-plane extents are kept because pickTarget needs the same numbers to turn a
// pixel into a ray.
void DisplayWidget::setUpFrustum()
{
    // An exact comparison: a scale other than precisely 1000 selects the metre frustum.
    const Frustum& frustum = m_scale == 1000.0f ? MillimetreFrustum : MetreFrustum;
    m_nearHalfWidth = frustum.halfWidth;
    m_nearHalfHeight = frustum.halfHeight;
    m_nearPlane = frustum.nearPlane;
    // Bottom and top are passed swapped, which turns y over, and the half turn about x below
    // negates y and z. Together they leave y pointing up and make the camera look along +z, where
    // the points lie: (0, 1, 2) becomes (0, -1, -2) and appears in the upper half. Changing one of
    // the two calls alone would turn the picture upside down.
    glFrustum(-frustum.halfWidth, frustum.halfWidth, frustum.halfHeight, -frustum.halfHeight,
              frustum.nearPlane, frustum.farPlane);
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
}

// The factor for the y of the cloud and of the y axis: -1 for a depth node with coordinate system
// 1. A missing node or one of another kind fails the cast and gives 1.
float DisplayWidget::ySign() const
{
    const auto* depth = dynamic_cast<const DepthNodeData*>(m_buffer->nodeData);
    return depth && depth->coordinateSystem == 1 ? -1.0f : 1.0f;
}

// Camera positions are in metres and m_scale converts them to the cloud's units, so every length
// placed in the scene is multiplied by it.
void DisplayWidget::paint3D()
{
    const float s = m_scale;
    glMatrixMode(GL_PROJECTION);
    // The pop brings back the saved projection and the push saves it again, so the stack keeps its
    // depth from frame to frame. It needs one matrix pushed before the first frame.
    glPopMatrix();
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float light[4] = {-0.5f * s, 0.5f * s, -0.5f * s, 1.0f};
    // GL transforms the light position by the modelview matrix of this moment. While that is still
    // the identity, the light stays fixed to the viewer; set after the camera rotations, it would
    // stay fixed to the scene.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    const Vector3 eye = m_camera.eyePosition();
    glRotatef(m_camera.tilt, 1.0f, 0.0f, 0.0f);
    glRotatef(m_camera.pan, 0.0f, 1.0f, 0.0f);
    // GL applies the last transform to a point first: the eye moves to the origin, then pan and
    // then tilt turn the scene. pickTarget undoes the two rotations in the opposite order, so the
    // two methods must change together.
    glTranslatef(-s * eye.x, -s * eye.y, -s * eye.z);
    float background[4];
    setColour(Preferences::getBackgroundColor(), background);
    glClearColor(background[0], background[1], background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float sign = ySign();
    const BufferData::Slot& slot = m_buffer->displayedSlot();
    // An empty slot skips the cloud, but the axes below are still drawn.
    if (slot.data && slot.size > 0) {
        glPushMatrix();
        // Mirroring and the y sign apply to the cloud alone. The pop removes them before drawAxes,
        // which flips its own end points so that its letters stay readable.
        glScalef(isMirrored() ? -1.0f : 1.0f, sign, 1.0f);
        drawCloud(slot);
        glPopMatrix();
    }
    if (Preferences::getDisplayAxis())
        drawAxes(sign);
}

// The texture's image size gives the number of points, and cloudCount then checks that the slot
// holds them all. A Uv buffer has no positions of its own and takes another path.
void DisplayWidget::drawCloud(const BufferData::Slot& slot)
{
    const Texture& texture = slot.texture;
    const int pixels = texture.imageWidth() * texture.imageHeight();
    const BufferType type = m_buffer->type;
    if (type == BufferType::Uv)
        return drawUvCloud(slot, pixels);
    glPointSize(static_cast<float>(Preferences::getDotSize()));
    glColor4f(0.9f, 0.9f, 0.9f, 1.0f);
    // With texturing on, the grey set above would be combined with a texel.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const CloudLayout layout = layoutOf(type);
    const int count = cloudCount(slot, pixels, layout);
    if (count <= 0)
        return;
    // The x, y and z of a point lie whole planes apart, which one vertex pointer with a stride
    // cannot describe, so these points are sent one by one.
    if (layout == CloudLayout::ShortPlanes || layout == CloudLayout::FloatPlanes) {
        glBegin(GL_POINTS);
        for (int i = 0; i < count; ++i) {
            const Vector3 point = pointAt(slot.data, layout, count, i);
            glVertex3f(point.x, point.y, point.z);
        }
        glEnd();
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 0 means tightly packed triples. GL reads this memory during glDrawArrays, so the slot
    // must stay unchanged until that call returns.
    glVertexPointer(3, layout == CloudLayout::ShortTriples ? GL_SHORT : GL_FLOAT, 0, slot.data);
    glDrawArrays(GL_POINTS, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Searches the nodes in list order and skips null entries; with several Color buffers the first
// one found wins.
BufferData* DisplayWidget::findColorBuffer() const
{
    const NodeData* node = m_buffer->nodeData;
    if (!node || !node->deviceData)
        return nullptr;
    for (const NodeData* sibling : node->deviceData->nodes) {
        if (BufferData* color = sibling ? sibling->findBuffer(BufferType::Color) : nullptr)
            return color;
    }
    return nullptr;
}

void DisplayWidget::prepareColorTexture(BufferData& color)
{
    // This mutex is taken while the paint already holds the one of the displayed buffer. Code that
    // needs both has to lock them in the same order, or the two can block each other.
    AutoLock lock(color.mutex);
    Texture& image = color.displayedSlot().texture;
    glBindTexture(GL_TEXTURE_2D, m_textureIds[1]);
    // Storage must exist before glTexSubImage2D can fill it. The image's flag lives in the colour
    // buffer and tells nothing about this widget's own texture, hence the second flag; either one
    // unset allocates anew.
    if (!image.isColorAllocated() || !m_colorTextureReady) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.textureWidth(), image.textureHeight(), 0, GL_BGR,
                     GL_UNSIGNED_BYTE, nullptr);
        image.setColorAllocated(true);
        m_colorTextureReady = true;
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The texture may be larger than the image, so coordinates are shrunk to the used part: an
    // image 640 wide in a texture 1024 wide scales u by 0.625, and u = 1 lands on the image's
    // right edge.
    glScalef(static_cast<float>(image.imageWidth()) / static_cast<float>(image.textureWidth()),
             static_cast<float>(image.imageHeight()) / static_cast<float>(image.textureHeight()), 1.0f);
    // paint3D pops the modelview matrix after drawCloud; left in texture mode, that pop would hit
    // the wrong stack.
    glMatrixMode(GL_MODELVIEW);
    float border[4];
    setColour(Preferences::getNonMappedUvPixelsColor(), border);
    // Shows where a coordinate falls outside the texture, provided the wrap mode clamps to the
    // border.
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.imageWidth(), image.imageHeight(), GL_BGR, GL_UNSIGNED_BYTE,
                    image.pixels());
}

// The slot holds a texture coordinate pair per pixel, and the point with the same index comes from
// the node's VerticesFloatingPoint buffer; without that buffer no points are drawn. Texturing must
// be on at entry, since this method turns it off but not on.
void DisplayWidget::drawUvCloud(const BufferData::Slot& slot, int pixels)
{
    const BufferData* vertices =
            m_buffer->nodeData ? m_buffer->nodeData->findBuffer(BufferType::VerticesFloatingPoint) : nullptr;
    if (BufferData* color = findColorBuffer()) {
        prepareColorTexture(*color);
        // White leaves the texel's colour unchanged when GL multiplies the two.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        // Without a colour image every point shows as a pixel without colour.
        glDisable(GL_TEXTURE_2D);
        float colour[4];
        setColour(Preferences::getNonMappedUvPixelsColor(), colour);
        glColor4fv(colour);
    }
    if (vertices) {
        const BufferData::Slot& cloud = const_cast<BufferData*>(vertices)->displayedSlot();
        // Two floats a pixel: 640 x 480 needs 2457600 bytes. Both buffers are checked against the
        // same number of pixels, because one index reads from both; if either is too small, the
        // count is 0.
        const bool uvFits = slot.data && static_cast<std::size_t>(pixels) * 2 * sizeof(float) <= slot.size;
        const int count = uvFits ? cloudCount(cloud, pixels, CloudLayout::FloatTriples) : 0;
        const auto* points = reinterpret_cast<const float*>(cloud.data);
        const auto* uv = reinterpret_cast<const float*>(slot.data);
        if (count > 0 && Preferences::getDisplayTriangles()) {
            // A count above 0 equals width times height, so dividing it by the width gives back
            // the rows of the grid.
            const int width = slot.texture.imageWidth();
            if (width > 0)
                drawMesh(points, uv, width, count / width);
        } else if (count > 0) {
            glPointSize(static_cast<float>(Preferences::getDotSize()));
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, points);
            glTexCoordPointer(2, GL_FLOAT, 0, uv);
            glDrawArrays(GL_POINTS, 0, count);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    }
    // The axes drawn next use plain colours, which a bound texture would tint.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

// Each cell is judged on its own by grouping its corners by depth, so no triangle spans a jump
// between a near object and its background. A grid with fewer than two rows or columns gives none.
void DisplayWidget::forEachMeshTriangle(const float* points, int width, int height,
                                        const std::function<void(int, int, int)>& triangle)
{
    for (int r = 0; r + 1 < height; ++r) {
        for (int c = 0; c + 1 < width; ++c) {
            // The corners go round the cell: 0 top left, 1 top right, 2 bottom right, 3 bottom
            // left. The triangle order below depends on this numbering.
            const std::array<int, 4> corner = {r * width + c, r * width + c + 1, (r + 1) * width + c + 1,
                                               (r + 1) * width + c};
            std::array<float, 4> z{};
            std::array<bool, 4> valid{};
            int validCount = 0;
            for (int k = 0; k < 4; ++k) {
                z[k] = points[3 * static_cast<std::size_t>(corner[k]) + 2];
                // A NaN depth fails this comparison too and counts as missing.
                valid[k] = z[k] > 0.0f;
                validCount += valid[k];
            }
            if (validCount < 3)
                continue;
            // Connected components over the six corner pairs.
            std::array<int, 4> group = {0, 1, 2, 3};
            // Follows the links to the corner that stands for the group. With four corners the
            // chains are too short to need compressing.
            const auto find = [&group](int k) {
                while (group[k] != k)
                    k = group[k];
                return k;
            };
            // Links carry over: depths 1.00, 1.08, 1.16 and 1.24 join all four corners through
            // their neighbours, although the first and last differ by 0.24. Joining two corners
            // already in one group changes nothing.
            for (int a = 0; a < 4; ++a) {
                for (int b = a + 1; b < 4; ++b) {
                    if (valid[a] && valid[b] && std::fabs(z[a] - z[b]) < 0.1f)
                        group[find(b)] = find(a);
                }
            }
            std::array<int, 4> size{};
            // Counts are kept at each group's root. A missing corner was not linked and stays a
            // group of one.
            for (int k = 0; k < 4; ++k)
                ++size[find(k)];
            int members[4];
            int memberCount = 0;
            // Four corners have room for one group of three or more, so memberCount ends as 0, 3
            // or 4. Counting down keeps the turning direction of the two triangles below: without
            // corner 1 the members are 3, 2, 0, which is exactly the second of them.
            for (int k = 3; k >= 0; --k) {
                if (size[find(k)] >= 3)
                    members[memberCount++] = k;
            }
            // A full cell is split along the diagonal from corner 0 to corner 2.
            if (memberCount == 4) {
                triangle(corner[2], corner[1], corner[0]);
                triangle(corner[3], corner[2], corner[0]);
            } else if (memberCount == 3) {
                triangle(corner[members[0]], corner[members[1]], corner[members[2]]);
            }
        }
    }
}

// One index addresses both arrays, so points needs three floats and uv two for each grid position.
void DisplayWidget::drawMesh(const float* points, const float* uv, int width, int height)
{
    glBegin(GL_TRIANGLES);
    forEachMeshTriangle(points, width, height, [points, uv](int a, int b, int c) {
        for (int index : {a, b, c}) {
            const auto i = static_cast<std::size_t>(index);
            // The coordinate has to come before its vertex, because glVertex3f takes whatever is
            // current.
            glTexCoord2f(uv[2 * i], uv[2 * i + 1]);
            glVertex3f(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        }
    });
    glEnd();
}

// Mirroring and sign go into the end points here, as no scale is active. With a scale of 1000 an
// axis is 100 units long, which is 10 cm.
void DisplayWidget::drawAxes(float sign)
{
    const float s = m_scale;
    const float mx = isMirrored() ? -1.0f : 1.0f;
    // Lighting serves the small sphere that marks the camera's target. It goes off again before
    // the lines, which would otherwise take the material's colour instead of glColor4f.
    glEnable(GL_LIGHTING);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, red);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    drawSphere(m_camera.target() * s, 0.002f * s, 16);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor4f(1.0f, 0.25f, 0.25f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.1f * s * mx, 0.0f, 0.0f);
    glColor4f(0.25f, 1.0f, 0.25f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.1f * s * sign, 0.0f);
    glColor4f(0.25f, 0.25f, 1.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.1f * s);
    glEnd();
    if (!Preferences::getDisplayAxisLabels())
        return;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The letters sit at 0.11, a little beyond the axis tips at 0.1, and follow the same flips.
    drawLabel(LetterX, 2, {0.11f * s * mx, 0.0f, 0.0f});
    drawLabel(LetterY, 3, {0.0f, 0.11f * s * sign, 0.0f});
    drawLabel(LetterZ, 3, {0.0f, 0.0f, 0.11f * s});
}

void DisplayWidget::drawLabel(const float (*strokes)[4], int strokeCount, const Vector3& at)
{
    // Facing the camera whatever its angles.
    const Vector3 right = m_camera.screenRight() * (0.005f * m_scale);
    // Strokes count y downwards, so the minus makes a y of -1 point up on the screen. The first
    // stroke of the X starts 3.35 mm left of and 5 mm above the label's place.
    const Vector3 up = m_camera.screenUp() * (-0.005f * m_scale);
    glBegin(GL_LINES);
    for (int i = 0; i < strokeCount; ++i) {
        // End 0 reads entries 0 and 1 of a stroke, end 1 reads entries 2 and 3. The pointer
        // carries no length, so strokeCount must match the table.
        for (int end = 0; end < 2; ++end) {
            const Vector3 point = at + right * strokes[i][2 * end] + up * strokes[i][2 * end + 1];
            glVertex3f(point.x, point.y, point.z);
        }
    }
    glEnd();
}

// Builds the sphere, with its poles on the z axis, from rings of triangles pointing alternately up
// and down. Fewer than three segments draw nothing.
void DisplayWidget::drawSphere(const Vector3& centre, float radius, int segments)
{
    if (segments < 3)
        return;
    int firstBand = 0;
    int lastBand = 0;
    float bandHeight = HalfPi;
    // 16 segments give 4 bands of 22.5 degrees and rings -3 to 3, or 7 * 32 = 224 triangles. With
    // 3 to 7 segments the single ring at the equator reaches straight to both poles, forming a
    // double pyramid.
    if (segments > 7) {
        const int bands = segments / 4;
        bandHeight = HalfPi / static_cast<float>(bands);
        firstBand = 1 - bands;
        lastBand = bands - 1;
    }
    const float step = 2.0f * 3.14159265358979f / static_cast<float>(segments);
    const auto vertex = [&](float latitude, float longitude) {
        // A unit vector, so it serves both as the normal for lighting and, times the radius, as
        // the offset from the centre.
        const Vector3 normal = {std::sin(longitude) * std::cos(latitude),
                                std::cos(longitude) * std::cos(latitude), std::sin(latitude)};
        glNormal3f(normal.x, normal.y, normal.z);
        const Vector3 position = centre + normal * radius;
        glVertex3f(position.x, position.y, position.z);
    };
    glBegin(GL_TRIANGLES);
    for (int band = firstBand; band <= lastBand; ++band) {
        const float latitude = static_cast<float>(band) * bandHeight;
        for (int k = 0; k < segments; ++k) {
            // Each ring is turned half a step against the one below. The tips of its triangles,
            // half a step along, thus meet the corners of the neighbouring rings and leave no
            // gaps.
            const float longitude = static_cast<float>(k) * step + static_cast<float>(band) * step / 2.0f;
            vertex(latitude, longitude);
            vertex(latitude, longitude + step);
            vertex(latitude + bandHeight, longitude + step / 2.0f);
            // The downward triangle starts from the other end of the shared edge, so both kinds
            // turn the same way seen from outside.
            vertex(latitude, longitude + step);
            vertex(latitude, longitude);
            vertex(latitude - bandHeight, longitude + step / 2.0f);
        }
    }
    glEnd();
}

// Control moves the target, Alt with the left button turns the view about the eye, and without
// either key left orbits and right dollies. Control wins when both keys are held.
void DisplayWidget::mouse3D(QMouseEvent* event)
{
    const Qt::MouseButtons buttons = event->buttons();
    const bool left = buttons == Qt::LeftButton;
    const bool right = buttons == Qt::RightButton;
    // Exactly one button must be down; both together are ignored. The height is a divisor below.
    if ((!left && !right) || m_viewHeight <= 0)
        return;
    const float dx = static_cast<float>(event->pos().x() - m_lastMousePos.x());
    const float dy = static_cast<float>(event->pos().y() - m_lastMousePos.y());
    const int dxPixels = event->pos().x() - m_lastMousePos.x();
    const int dyPixels = event->pos().y() - m_lastMousePos.y();
    // Moved on with each handled event, so the next one yields just its own step. Without this the
    // whole drag would be applied again and again.
    m_lastMousePos = event->pos();
    m_upToDate = false;
    const float height = static_cast<float>(m_viewHeight);
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ControlModifier) {
        // A drag over the full height moves the target by 3 metres: 100 pixels of 480 give 0.625.
        // The minus for up is there because widget y grows downwards.
        if (left)
            m_camera.setTarget(m_camera.target() + m_camera.screenRight() * (3.0f * dx / height) +
                               m_camera.screenUp() * (-3.0f * dy / height));
        else
            m_camera.setTarget(m_camera.target() + m_camera.viewDirection() * (-3.0f * dy / height));
    } else if (keys & Qt::AltModifier) {
        if (!left)
            return;
        // The eye is read before the angles change. The target is then placed at the old distance
        // along the new direction, so the eye stays and the target swings round it.
        const Vector3 eye = m_camera.eyePosition();
        m_camera.orbit(dxPixels, dyPixels, m_viewHeight);
        m_camera.setTarget(eye + m_camera.viewDirection() * m_camera.distance);
    } else if (left) {
        m_camera.orbit(dxPixels, dyPixels, m_viewHeight);
    } else {
        m_camera.dolly(3.0f * dy / height);
    }
}

// Uses the squared distance from the line, |v x d|^2 / |d|^2, so the direction need not be a unit
// vector. For origin 0, direction (0, 0, 2) and point (3, 0, 5) that is 36 / 4 = 9, or 3 squared.
// On false, nearest is left untouched.
bool DisplayWidget::findNearestPoint(const void* points, CloudLayout layout, int count, const Vector3& origin,
                                     const Vector3& direction, Vector3& nearest)
{
    const float lengthSquared = direction.dot(direction);
    if (!points || count <= 0 || lengthSquared <= 0.0f)
        return false;
    // A squared distance, so points more than about 31600 units from the ray are not found.
    float best = 1e9f;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const Vector3 point = pointAt(points, layout, count, i);
        const Vector3 v = point - origin;
        if (v.dot(direction) < 0.0f)
            continue;
        const Vector3 across = v.cross(direction);
        const float distance = across.dot(across) / lengthSquared;
        // Of equally near points the first one stays, and a point with NaN coordinates fails the
        // test.
        if (distance < best) {
            best = distance;
            nearest = point;
            found = true;
        }
    }
    return found;
}

// Casts a ray from the eye through the pixel and turns the camera, from the same eye, towards the
// cloud point nearest to it.
void DisplayWidget::pickTarget(const QPoint& position)
{
    const int halfWidth = m_viewWidth / 2;
    const int halfHeight = m_viewHeight / 2;
    // A view narrower or lower than two pixels has a half size of 0, by which the steps below
    // would divide.
    if (halfWidth <= 0 || halfHeight <= 0)
        return;
    const float s = m_scale;
    const Vector3 eye = m_camera.eyePosition();
    // Takes the pixel's offset from the centre to the near plane: in a view 640 wide, x = 480
    // gives half of m_nearHalfWidth. For y the subtraction is reversed, because widget y grows
    // downwards.
    const float sx =
            static_cast<float>(position.x() - halfWidth) * m_nearHalfWidth / static_cast<float>(halfWidth);
    const float sy =
            static_cast<float>(halfHeight - position.y()) * m_nearHalfHeight / static_cast<float>(halfHeight);
    // Negative angles undo the view's rotations, tilt first and then pan. With both at 0 the
    // direction is (sx, sy, near plane), straight along +z as in setUpFrustum.
    const float t = -m_camera.tilt * CameraPose::DegreesToRadians;
    const float p = -m_camera.pan * CameraPose::DegreesToRadians;
    const float y1 = std::cos(t) * sy - std::sin(t) * m_nearPlane;
    const float z1 = std::sin(t) * sy + std::cos(t) * m_nearPlane;
    const Vector3 direction = {std::sin(p) * z1 + std::cos(p) * sx, y1, std::cos(p) * z1 - std::sin(p) * sx};

    // A Uv buffer holds texture coordinates, so the points to search come from its node's float
    // vertices.
    BufferData* cloud = m_buffer->type == BufferType::Uv && m_buffer->nodeData
                                ? m_buffer->nodeData->findBuffer(BufferType::VerticesFloatingPoint)
                                : m_buffer;
    if (!cloud)
        return;
    const CloudLayout layout = layoutOf(m_buffer->type);
    Vector3 nearest;
    bool found = false;
    {
        AutoLock lock(cloud->mutex);
        const BufferData::Slot& slot = cloud->displayedSlot();
        const int count = cloudCount(slot, slot.width * slot.height, layout);
        // The search runs in the cloud's units: the eye is scaled up for it, and the point found
        // is scaled back to metres for the camera.
        found = findNearestPoint(slot.data, layout, count, eye * s, direction, nearest);
    }
    // With no point in front of the eye, the camera stays as it is.
    if (found)
        m_camera.lookFrom(eye, nearest * (1.0f / s));
}
