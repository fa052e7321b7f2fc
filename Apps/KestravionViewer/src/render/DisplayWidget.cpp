// The display widget's life, GL set-up, painting frame and the 2-D view with its region and read-out.
#include "render/DisplayWidget.h"

#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "app/NodeData.h"
#include "app/Preferences.h"
#include "render/BufferDisplayWidget.h"
#include "render/DisplayHost.h"
#include "render/NumberText.h"
#include "render/ViewerUtilities.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"

#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;
using Kestravion::Utils::Threading::AutoLock;

namespace {

// Whether the blank-separated list holds the word whole.
bool hasWord(const char* list, const char* word)
{
    // glGetString returns null when it fails; that counts as a list without the word.
    if (!list)
        return false;
    const std::size_t length = std::strlen(word);
    // A hit inside a longer word does not end the search: for "ab" in "abc ab" the hit at 0 fails
    // the end test and the one at 4 passes.
    for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word)) {
        const bool start = at == list || at[-1] == ' ';
        const bool end = at[length] == '\0' || at[length] == ' ';
        if (start && end)
            return true;
    }
    return false;
}

// Mesa's software drivers (llvmpipe, softpipe and the older swrast) read the window's size only when the
// context is bound to it and at a swap.
bool takesWindowSizeAtSwap(const char* renderer)
{
    if (!renderer)
        return false;
    return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
           std::strstr(renderer, "Software Rasterizer");
}

// The two deviation buffers are computed over the node's region, so they neither draw a region nor
// let the mouse select one.
bool isSigma(BufferType type)
{
    return type == BufferType::DepthSigma || type == BufferType::ConfidenceSigma;
}

// Copies the bytes, so the slot's data needs no particular alignment. There is no bounds check
// here; hoverText tests the slot's size first.
template <typename T>
T readValue(const BufferData::Slot& slot, int index)
{
    T value;
    std::memcpy(&value, slot.data + static_cast<std::size_t>(index) * sizeof(T), sizeof(T));
    return value;
}

} // namespace

DisplayWidget::DisplayWidget(QWidget* parent)
    : QGLWidget(QGLFormat(QGL::NoDepthBuffer), parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Layouts consult heightForWidth only when the policy has this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Mouse handlers mostly just clear m_upToDate, and this timer turns that into a repaint. A
    // burst of mouse moves so costs about one paint per 50 ms.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &DisplayWidget::onTimeOut);
    m_timer.start();
}

DisplayWidget::~DisplayWidget()
{
    // No texture was ever generated, so there is nothing to delete and no need to bind a context.
    if (m_textureIds[0] == 0)
        return;
    // glDeleteTextures acts on the current context, which must be this widget's own. The second id
    // is filled only for a Uv buffer.
    makeCurrent();
    glDeleteTextures(m_textureIds[1] ? 2 : 1, m_textureIds);
    doneCurrent();
}

// The buffer must not be null and is kept as a plain pointer. Its type, and for depth the node's
// settings, decide here between the 2-D and the 3-D view; initializeGL and resizeGL then set up GL
// by m_is3D, so this belongs before them.
void DisplayWidget::setBufferData(BufferData* buffer)
{
    m_buffer = buffer;
    for (int index = 0; index < 2; ++index) {
        // The flags tell what this widget's GL texture holds. Clearing them makes the next paint
        // allocate the texture and send the pixels again.
        buffer->slot(index).texture.setAllocated(false);
        buffer->slot(index).texture.setUploaded(false);
    }
    m_is3D = false;
    m_scale = 1.0f;
    const BufferType type = buffer->type;
    if (type == BufferType::Vertices || type == BufferType::VerticesFloatingPoint || type == BufferType::Uv) {
        m_is3D = true;
    } else if ((type == BufferType::Depth || type == BufferType::DepthFloatingPoint) && buffer->nodeData) {
        // Asking the node for its settings can throw. The depth buffer is then shown as a flat
        // image.
        try {
            const Kestravion::Node& node = buffer->nodeData->node;
            if (node.is<Kestravion::DepthNode>()) {
                Kestravion::DepthNode depth = node.as<Kestravion::DepthNode>();
                m_is3D = type == BufferType::Depth ? depth.getDepthMap3Planes()
                                                   : depth.getDepthMapFloatingPoint3Planes();
            }
        } catch (const Kestravion::Exception&) {
            writeLog(ZQ_LOG_WARNING, "could not access node while calling setBufferData");
            m_is3D = false;
        }
    }
    // Integer depth counts millimetres while floating-point depth is in metres, hence 1000 units
    // to the metre for the integer types.
    if (m_is3D && (type == BufferType::Depth || type == BufferType::Vertices))
        m_scale = 1000.0f;
}

// The read-out changes at once, whereas update() only schedules the paint.
void DisplayWidget::refresh()
{
    updateInteractiveInfo();
    update();
}

void DisplayWidget::resetTextures()
{
    if (m_buffer) {
        // The lock ends with this block, because updateInteractiveInfo can reach hoverText, which
        // takes the same mutex again and would deadlock.
        AutoLock lock(m_buffer->mutex);
        m_buffer->slot(0).texture.clear();
        m_buffer->slot(1).texture.clear();
    }
    updateInteractiveInfo();
    update();
}

void DisplayWidget::onTimeOut()
{
    if (!m_upToDate)
        update();
}

// Keeps the image's proportions: a 640x480 image at width 320 asks for 320 * 480 / 640 = 240.
// Before there is an image the answer is a square.
int DisplayWidget::heightForWidth(int width) const
{
    if (!m_buffer)
        return QGLWidget::heightForWidth(width);
    AutoLock lock(m_buffer->mutex);
    const Texture& texture = m_buffer->displayedSlot().texture;
    return texture.imageWidth() > 0 ? width * texture.imageHeight() / texture.imageWidth() : width;
}

void DisplayWidget::initializeGL()
{
    // glGetString needs a current context, so both driver properties are found here and not in the
    // constructor.
    m_borderClampSupported =
            hasWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_ARB_texture_border_clamp");
    m_swapAtNewSize = takesWindowSizeAtSwap(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (m_disabled)
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_is3D)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Rows are packed without padding. A BGR row of 321 pixels has 963 bytes; with GL's default
    // alignment of 4 it would be read as 964 and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_TEXTURE_2D);
    const bool uv = m_buffer && m_buffer->type == BufferType::Uv;
    glGenTextures(uv ? 2 : 1, m_textureIds);
    // A default QSize is invalid and equals no real size, so a driver that takes its size at a
    // swap gets the empty frame again in the new context.
    m_bufferSize = QSize();
    // A context made again (the widget moved into its sub-window) has new, empty textures: what the slots
    // say was allocated and sent went to the old one.
    if (m_buffer) {
        for (int index = 0; index < 2; ++index) {
            m_buffer->slot(index).texture.setAllocated(false);
            m_buffer->slot(index).texture.setUploaded(false);
        }
    }
    if (uv) {
        glBindTexture(GL_TEXTURE_2D, m_textureIds[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // With border clamping, coordinates outside the image take the border colour instead of
        // repeating the edge pixels.
        const GLint wrap = m_borderClampSupported ? GL_CLAMP_TO_BORDER : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // Bound last, so the image texture is the one left current after the set-up.
    glBindTexture(GL_TEXTURE_2D, m_textureIds[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_LIGHT0);
}

void DisplayWidget::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The flat view gets one unit per pixel with the origin at the top left, as in Qt, so mouse
    // positions serve directly as vertices.
    if (m_is3D)
        setUpFrustum();
    else
        glOrtho(0, width, height, 0, 0, 1);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The painting and the mapping between widget and image use these sizes, not width() and
    // height().
    m_viewWidth = width;
    m_viewHeight = height;
}

// Runs in three stages: copy the region under the palette lock, draw under the statistics and
// buffer locks, then update the labels with no lock held.
void DisplayWidget::paintGL()
{
    if (m_disabled)
        return;
    // A software GL driver takes the window's size when the context is bound to it (the window may still
    // have its default size then) and again only at a swap; what is drawn before it has the new size comes
    // out cut, and so does the frame right after that swap. An empty frame swapped before the first drawing
    // at a new size (the first of a context, the first after a resize) makes it take the size first. Other
    // drivers follow the window by themselves, and the empty frame would only flicker there.
    if (m_swapAtNewSize && size() != m_bufferSize) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        swapBuffers();
        m_bufferSize = size();
    }
    if (!m_buffer || !m_host) {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Nothing that reaches a widget runs under the paint's locks: the labels and the read-out follow it (the
    // read-out takes the buffer's mutex itself, which is not re-entrant).
    const NodeData::Roi roi = nodeRoi();
    bool drawn = false;
    {
        // The order matters: the library's event thread also takes the statistics lock before a
        // buffer's mutex, and the reverse order here could deadlock with it.
        AutoLock statistics(m_host->depthStatisticsMutex());
        AutoLock lock(m_buffer->mutex);
        drawn = paintFrame(roi);
    }
    // A frame that was only cleared sets no display time and leaves m_upToDate alone; if that is
    // false, the timer keeps trying until there is something to draw.
    if (!drawn)
        return;
    // The cast gives null both for no widget and for another kind of view without this label.
    if (auto* view = dynamic_cast<BufferDisplayWidget*>(m_host->findDisplayWidget(*m_buffer))) {
        const long long now = Kestravion::Utils::Clock::nowUs();
        view->setTimeOfDisplay(m_host->getRelativeTime(now));
    }
    // A stale view also has a stale read-out. The test must come before the flag is set below.
    if (!m_upToDate)
        updateInteractiveInfo();
    m_upToDate = true;
    // Restarting counts the full interval from this paint, so a view that is already repainted by
    // new frames gets no extra timer paints.
    m_timer.start();
}

// Returns a copy, so the palette lock is released before the caller takes the paint's locks. A
// buffer without a node gives a default region.
NodeData::Roi DisplayWidget::nodeRoi() const
{
    if (!m_buffer->nodeData)
        return {};
    // The sample handler clips the region to its frames under the palette lock.
    AutoLock lock(m_host->paletteMutex());
    return m_buffer->nodeData->roi;
}

// The caller holds the depth-statistics lock and the buffer's mutex. Returns true only when an
// image was drawn; the other cases fill the view with one colour and return false.
bool DisplayWidget::paintFrame(const NodeData::Roi& roi)
{
    BufferData::Slot& slot = m_buffer->displayedSlot();
    Texture& texture = slot.texture;
    const auto clearTo = [](float red, float green, float blue) {
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return false;
    };
    // Red means the displayed slot has no pixels yet; the grey fills below stand for a stopped
    // stream or nothing to show.
    if (!texture.pixels())
        return clearTo(1.0f, 0.0f, 0.0f);
    if (m_host->getStreamingState() == DisplayHost::Stopped)
        return clearTo(0.5f, 0.5f, 0.5f);
    const BufferType type = m_buffer->type;
    // A negative left edge means that no region is selected, and without one there is no deviation
    // to show.
    if (isSigma(type) && m_buffer->nodeData && roi.left < 0)
        return clearTo(0.5f, 0.5f, 0.5f);
    // Audio is exempt: its waveform is drawn from the texture, whatever the slot's width and
    // height say.
    if (type != BufferType::Audio && (slot.width <= 0 || slot.height <= 0))
        return clearTo(0.5f, 0.5f, 0.5f);

    // Colour images are three bytes a pixel, blue first; the textures of the other types are
    // four-byte RGBA.
    const GLenum format = type == BufferType::Color ? GL_BGR : GL_RGBA;
    // Reserves storage at the texture's full size without sending pixels. Later frames then
    // replace only the image part, which is cheaper than a new allocation.
    if (!texture.isAllocated()) {
        glBindTexture(GL_TEXTURE_2D, m_textureIds[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.textureWidth(), texture.textureHeight(), 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
        texture.setAllocated(true);
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The image may fill only part of its texture. For 640 columns in a texture 1024 wide the
    // factor is 0.625, so coordinate 1.0 falls on the image's right edge.
    glScalef(static_cast<float>(texture.imageWidth()) / static_cast<float>(texture.textureWidth()),
             static_cast<float>(texture.imageHeight()) / static_cast<float>(texture.textureHeight()), 1.0f);
    // The drawing methods load and change the current matrix, which must be the model view and not
    // the texture scale just set.
    glMatrixMode(GL_MODELVIEW);

    if (m_is3D)
        paint3D();
    else
        paint2D(format, roi);

    // paint2D ends with blending on and texturing off for its overlays. Without this reset the
    // next frame's image would be drawn untextured.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // Counts drawn frames only; the early returns above do not reach it.
    ++m_buffer->paintCount;
    return true;
}

// A waveform runs along time, so audio is never mirrored. The drawing and both coordinate mappings
// ask this method, which keeps the mouse and the picture in agreement.
bool DisplayWidget::isMirrored() const
{
    return m_buffer && m_host && m_buffer->type != BufferType::Audio && m_host->isViewMirrored();
}

void DisplayWidget::paint2D(unsigned int format, const NodeData::Roi& roi)
{
    Texture& texture = m_buffer->displayedSlot().texture;
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_textureIds[0]);
    // The pixels are sent once per upload flag, so a repaint for a mouse move reuses what the
    // texture already holds.
    if (!texture.isUploaded()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.imageWidth(), texture.imageHeight(), format,
                        GL_UNSIGNED_BYTE, texture.pixels());
        texture.setUploaded(true);
    }
    float left = 0.0f;
    float right = static_cast<float>(m_viewWidth);
    // Swapping the two x positions while the texture coordinates stay as they are flips the image
    // left to right.
    if (isMirrored())
        std::swap(left, right);
    const float bottom = static_cast<float>(m_viewHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(right, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, bottom);
    glEnd();
    // The overlays are plain colours blended over the image; with texturing left on they would be
    // tinted by its texels.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    const BufferType type = m_buffer->type;
    if (type == BufferType::Audio) {
        // The play cursor of the scrolling waveform.
        const int x = texture.writeColumn() * m_viewWidth / std::max(texture.imageWidth(), 1);
        // With a white source these factors are 1 and 0, so the line comes out plain white.
        glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex2i(x, 0);
        glVertex2i(x, m_viewHeight);
        glEnd();
    } else if (!isSigma(type)) {
        drawRoi(roi);
    }
    // The cross hair is hidden during a drag, when the region's outline follows the mouse instead.
    if (m_mouseInside && !m_selecting)
        drawCrossHair();
}

void DisplayWidget::drawRoi(const NodeData::Roi& roi)
{
    if (!roi.isValid())
        return;
    // In a mirrored view the left edge maps to the larger x and the corners run the other way
    // round. The fill still shows because initializeGL turns face culling off.
    const ImagePoint topLeft = imageToWidget(roi.left, roi.top);
    const ImagePoint bottomRight = imageToWidget(roi.right, roi.bottom);
    // The colour is packed as RRGGBB, with red in bits 16-23.
    const unsigned int colour = Preferences::getRoiColor();
    const float red = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
    const float blue = static_cast<float>(colour & 0xff) / 255.0f;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Goes round the rectangle in order, as both the filled quad and the closed outline need.
    const auto corners = [&] {
        glVertex2i(topLeft.x, topLeft.y);
        glVertex2i(bottomRight.x, topLeft.y);
        glVertex2i(bottomRight.x, bottomRight.y);
        glVertex2i(topLeft.x, bottomRight.y);
    };
    // A fill of 20 percent keeps the image visible below; the outline drawn after it is opaque.
    glColor4f(red, green, blue, 0.2f);
    glBegin(GL_QUADS);
    corners();
    glEnd();
    glColor4f(red, green, blue, 1.0f);
    glBegin(GL_LINE_LOOP);
    corners();
    glEnd();
}

void DisplayWidget::drawCrossHair()
{
    // Inverts what lies under it.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    // The white source is multiplied by one minus the colour below and nothing is added, so white
    // must stay the colour here for a true inversion.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2i(0, m_mousePos.y());
    glVertex2i(m_viewWidth, m_mousePos.y());
    glVertex2i(m_mousePos.x(), 0);
    glVertex2i(m_mousePos.x(), m_viewHeight);
    glEnd();
}

// Reads the displayed slot, so the caller holds the buffer's mutex. The result is not clipped:
// moveRoi clamps it and hoverText tests it.
DisplayWidget::ImagePoint DisplayWidget::widgetToImage(int x, int y) const
{
    const Texture& texture = m_buffer->displayedSlot().texture;
    const int w = texture.imageWidth();
    const int h = texture.imageHeight();
    if (m_viewWidth <= 0 || m_viewHeight <= 0)
        return {};
    // Multiplies before dividing, in 64 bits so that the product cannot overflow. With 640 columns
    // in a view 800 wide, x = 400 gives column 320.
    ImagePoint point{static_cast<int>(static_cast<long long>(x) * w / m_viewWidth),
                     static_cast<int>(static_cast<long long>(y) * h / m_viewHeight)};
    // Columns count from 0, hence the extra 1: of 640 columns, 320 becomes 319 and 0 becomes 639.
    if (isMirrored())
        point.x = w - point.x - 1;
    return point;
}

// The reverse of widgetToImage, giving the pixel's upper left corner in widget units: column 320
// of 640 in a view 800 wide gives 400. Rounding down means the two do not always undo each other
// exactly.
DisplayWidget::ImagePoint DisplayWidget::imageToWidget(int x, int y) const
{
    const Texture& texture = m_buffer->displayedSlot().texture;
    // An empty image has size 0; at least 1 keeps the divisions below defined.
    const int w = std::max(texture.imageWidth(), 1);
    const int h = std::max(texture.imageHeight(), 1);
    const int ix = isMirrored() ? w - x - 1 : x;
    return {static_cast<int>(static_cast<long long>(ix) * m_viewWidth / w),
            static_cast<int>(static_cast<long long>(y) * m_viewHeight / h)};
}

// The region belongs to the node, so a buffer without one cannot take it. Dereferences m_buffer,
// which the mouse handlers have already checked.
bool DisplayWidget::takesRoi() const
{
    const BufferType type = m_buffer->type;
    return m_buffer->nodeData && !isSigma(type) && type != BufferType::Audio;
}

// A new region makes the accumulated deviation meaningless, so it starts again. The callers hold
// the palette lock. Nodes other than depth nodes have nothing to restart.
void DisplayWidget::restartDeviation(NodeData& node)
{
    auto* depth = dynamic_cast<DepthNodeData*>(&node);
    if (!depth)
        return;
    for (BufferType type : {BufferType::DepthSigma, BufferType::ConfidenceSigma}) {
        if (BufferData* sigma = node.findBuffer(type)) {
            // Both slots are marked, since either may be the next one filled or displayed.
            sigma->slot(0).resizePending = true;
            sigma->slot(1).resizePending = true;
        }
    }
    depth->depthDeviation.resetRoi();
    depth->confidenceDeviation.resetRoi();
}

// Starts a selection by storing its fixed corner in image coordinates. The node's region stays as
// it was until the first move.
void DisplayWidget::setPressRoi(const QPoint& position)
{
    m_selecting = true;
    {
        // The block releases the buffer's mutex before the palette lock is taken, so the two are
        // never held together here.
        AutoLock lock(m_buffer->mutex);
        m_pressPoint = widgetToImage(position.x(), position.y());
    }
    AutoLock lock(m_host->paletteMutex());
    restartDeviation(*m_buffer->nodeData);
}

void DisplayWidget::moveRoi(const QPoint& position)
{
    ImagePoint current;
    {
        AutoLock lock(m_buffer->mutex);
        const Texture& texture = m_buffer->displayedSlot().texture;
        current = widgetToImage(position.x(), position.y());
        // Qt goes on sending moves while the button is held outside the widget, so the moving
        // corner is held to the image.
        current.x = std::clamp(current.x, 0, texture.imageWidth() - 1);
        current.y = std::clamp(current.y, 0, texture.imageHeight() - 1);
    }
    NodeData& node = *m_buffer->nodeData;
    {
        AutoLock lock(m_host->paletteMutex());
        // Sorting the corners allows a drag in any direction: a press at (100,80) and a move to
        // (40,120) give left 40, top 80, right 100, bottom 120, all four inclusive.
        node.roi.left = std::min(m_pressPoint.x, current.x);
        node.roi.top = std::min(m_pressPoint.y, current.y);
        node.roi.right = std::max(m_pressPoint.x, current.x);
        node.roi.bottom = std::max(m_pressPoint.y, current.y);
        restartDeviation(node);
    }
    // Called once the palette lock is released. Every view of the node shows the same region, so
    // all of them must repaint.
    m_host->markNodeViewsDirty(node);
}

void DisplayWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_disabled || !m_buffer || !m_host)
        return;
    m_upToDate = false;
    m_lastMousePos = event->pos();
    if (m_is3D) {
        // Returns with or without Shift, so a 3-D view never starts a region selection.
        if (event->modifiers() & Qt::ShiftModifier)
            pickTarget(event->pos());
        return;
    }
    if (takesRoi())
        setPressRoi(event->pos());
}

void DisplayWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_disabled || m_is3D)
        return;
    // Ends the drag; the region already has its final corners from the last move.
    m_selecting = false;
}

void DisplayWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_disabled || !m_buffer || !m_host)
        return;
    // In 3-D a double click goes back to the first stored camera view; in 2-D it resets the node's
    // region.
    if (m_is3D) {
        setCameraView(0);
        return;
    }
    if (!takesRoi())
        return;
    {
        // The sample handler reads the region under the palette lock.
        AutoLock lock(m_host->paletteMutex());
        m_buffer->nodeData->resetRoi();
    }
    m_host->markNodeViewsDirty(*m_buffer->nodeData);
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_disabled || !m_buffer || !m_host)
        return;
    if (m_is3D)
        return mouse3D(event);
    m_mousePos = event->pos();
    // Moves also arrive from outside the widget during a drag. Positions run from 0 to width() -
    // 1, so a widget 640 wide has 639 as its last column.
    m_mouseInside = m_mousePos.x() >= 0 && m_mousePos.x() <= width() - 1 && m_mousePos.y() >= 0 &&
                    m_mousePos.y() <= height() - 1;
    // Only the flag is set; the timer repaints, and paintGL then refreshes the read-out as well.
    m_upToDate = false;
    if (m_selecting && takesRoi())
        moveRoi(event->pos());
}

void DisplayWidget::wheelEvent(QWheelEvent* event)
{
    if (m_disabled)
        return;
    // Qt reports 120 for one step of a usual wheel, so a step brings the eye 120 / 2880, about
    // 0.042, nearer, down to the minimum distance.
    m_camera.distance = std::max(m_camera.distance - static_cast<float>(event->angleDelta().y()) / 2880.0f,
                                 CameraPose::MinimumDistance);
    m_upToDate = false;
}

void DisplayWidget::enterEvent(QEvent*)
{
    if (m_disabled)
        return;
    // Without tracking Qt sends moves only while a button is down, and the cross hair and read-out
    // would not follow the mouse.
    setMouseTracking(true);
    if (!m_is3D) {
        m_mouseInside = true;
        update();
    }
}

void DisplayWidget::leaveEvent(QEvent*)
{
    if (m_disabled)
        return;
    setMouseTracking(false);
    if (m_is3D)
        return;
    m_mouseInside = false;
    // The hover text no longer applies once the mouse is gone. While the buffer has no data the
    // label is left alone, as in updateInteractiveInfo.
    if (m_buffer && m_host && !m_buffer->noData) {
        if (BaseBufferDisplayWidget* view = m_host->findDisplayWidget(*m_buffer))
            view->setInteractiveInfo(QString(), QColor(0, 0, 0, 255));
    }
    update();
}

// Writes the camera, the region being selected or the value under the mouse, in that order of
// choice. Call it without the buffer's mutex or the palette lock held, since it may take either.
void DisplayWidget::updateInteractiveInfo()
{
    if (!m_buffer || !m_host)
        return;
    BaseBufferDisplayWidget* view = m_host->findDisplayWidget(*m_buffer);
    if (!view)
        return;
    const QColor black(0, 0, 0, 255);
    const bool noData = m_buffer->noData;
    if (m_is3D) {
        if (noData)
            return;
        const auto fixed2 = [](float value) {
            // A negative field width aligns to the left and pads to five characters, so the text
            // shifts less as values change: 0.5 gives "0.50" and one blank.
            return QString("%1").arg(static_cast<double>(value), -5, 'f', 2);
        };
        view->setInteractiveInfo(QString("X: %1  Y: %2  Z: %3  D: %4  T: %5  P: %6")
                                         .arg(fixed2(m_camera.targetX), fixed2(m_camera.targetY),
                                              fixed2(m_camera.targetZ), fixed2(m_camera.distance),
                                              fixed2(m_camera.tilt), fixed2(m_camera.pan)),
                                 black);
        return;
    }
    // Comes before the test for missing data, so the region can be followed during a drag even
    // when no frame arrives.
    if (m_selecting && m_buffer->nodeData) {
        const NodeData::Roi roi = nodeRoi();
        // The edges are inclusive, hence the 1 added: left 40 and right 100 make a width of 61.
        view->setInteractiveInfo(QString("ROI selection : X,Y = (%1,%2)     W,H = (%3,%4)")
                                         .arg(roi.left)
                                         .arg(roi.top)
                                         .arg(roi.right - roi.left + 1)
                                         .arg(roi.bottom - roi.top + 1),
                                 black);
        return;
    }
    if (noData)
        return;
    // Outside the image view the text is empty, which clears the last value shown.
    view->setInteractiveInfo(m_mouseInside ? hoverText() : QString(), black);
}

// Holds the buffer's mutex throughout, so position, image size and value come from the same slot.
// Gives the position alone when no value can be read.
QString DisplayWidget::hoverText() const
{
    AutoLock lock(m_buffer->mutex);
    const BufferData::Slot& slot = m_buffer->displayedSlot();
    const Texture& texture = slot.texture;
    const ImagePoint point = widgetToImage(m_mousePos.x(), m_mousePos.y());
    QString text = QString("(%1,%2) ").arg(point.x).arg(point.y);
    // A slot smaller than its image (a frame larger than the slot) shows no value rather than bytes beyond.
    if (point.x < 0 || point.y < 0 || point.x >= texture.imageWidth() || point.y >= texture.imageHeight())
        return text;
    // Rows follow each other without gaps: in an image 640 wide, (10,2) is value 1290.
    const int index = point.y * texture.imageWidth() + point.x;
    // The whole value must fit: index 999 of a two-byte type needs 2000 bytes in the slot.
    const auto holds = [&](std::size_t valueSize) {
        return slot.data && (static_cast<std::size_t>(index) + 1) * valueSize <= slot.size;
    };
    switch (m_buffer->type) {
    case BufferType::Color: {
        // Colour is read from the texture's pixels, not from the slot's data. They are stored blue
        // first, so bytes 10 20 30 (hex) show as #302010.
        const unsigned char* pixel = texture.pixels() + static_cast<std::size_t>(index) * 3;
        const unsigned int rgb = static_cast<unsigned int>(pixel[2]) << 16 |
                                 static_cast<unsigned int>(pixel[1]) << 8 | pixel[0];
        return text + QString("#%1").arg(rgb, 6, 16, QChar(' '));
    }
    case BufferType::Phase:
    case BufferType::Confidence:
        if (!holds(2))
            return text;
        // A negative number is a status flag and not a measurement, so its name is shown, looked
        // up by the unsigned bit pattern.
        if (const auto value = readValue<std::int16_t>(slot, index); value < 0)
            return text + phaseFlagName(static_cast<std::uint16_t>(value));
        else
            return text + QString::number(value);
    case BufferType::Depth:
        if (!holds(2))
            return text;
        // Values above 32000 are status flags; 32000 itself still counts as a distance in
        // millimetres.
        if (const auto value = readValue<std::int16_t>(slot, index); value <= 32000)
            return text + QString("%1mm").arg(value);
        else
            return text + depthFlagName(static_cast<std::uint16_t>(value));
    case BufferType::DepthFloatingPoint:
        if (!holds(4))
            return text;
        // Floating-point depth marks its flags with negative values; zero and above are metres.
        if (const auto value = readValue<float>(slot, index); value < 0.0f)
            return text + floatDepthFlagName(value);
        else
            return text + shortestGeneral(value) + "m";
    case BufferType::DepthSigma:
        return holds(4) ? text + shortestGeneral(readValue<float>(slot, index)) + "m" : text;
    case BufferType::ConfidenceSigma:
        return holds(4) ? text + shortestGeneral(readValue<float>(slot, index)) : text;
    case BufferType::Ambient:
        return holds(2) ? text + QString::number(readValue<std::uint16_t>(slot, index)) : text;
    default:
        return text;
    }
}

void DisplayWidget::setCameraView(int view)
{
    // The view number is checked before it reaches the preferences; a 2-D view has no camera to
    // set and ignores the call.
    if (!m_is3D || view < 0 || view >= Preferences::CameraViewCount)
        return;
    CameraPose pose;
    pose.targetX = Preferences::getCameraTargetX(view);
    pose.targetY = Preferences::getCameraTargetY(view);
    pose.targetZ = Preferences::getCameraTargetZ(view);
    pose.distance = Preferences::getCameraTargetDistance(view);
    pose.pan = Preferences::getCameraPan(view);
    pose.tilt = Preferences::getCameraTilt(view);
    // The present camera is the fallback, so a stored value that is not finite leaves that
    // component where it is.
    m_camera = CameraPose::normalised(pose, m_camera);
    m_upToDate = false;
    update();
}

// Takes a whole pose with the same checks as setCameraView. The 2-D view accepts it too, though
// its drawing does not use the camera.
void DisplayWidget::setCamera(const CameraPose& camera)
{
    m_camera = CameraPose::normalised(camera, m_camera);
    m_upToDate = false;
    update();
}
