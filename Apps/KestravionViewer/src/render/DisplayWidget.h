// The GL view of one buffer: a flat image with region of interest and cross-hair, or a 3-D point cloud.
#pragma once

#include "app/BufferData.h"
#include "app/NodeData.h"
#include "render/CameraPose.h"

#include <QGLWidget>
#include <QTimer>

#include <cstdint>
#include <functional>

class DisplayHost;

// 2-D or 3-D is chosen once, by setBufferData. A paint holds the host's depth-statistics lock and then the
// buffer's mutex, and reads only the display slot (1 - writeSlot), which the sample handler never writes;
// a region of interest changes under the host's palette lock, under which the handler reads it. The picture
// is repainted by update() when new content comes, and by a 50 ms timer only while something else changed.
// refresh, resetTextures and updateInteractiveInfo take the buffer's mutex themselves (the read-out of the
// pixel under the pointer): a caller must not hold it.
// Threads: main thread only.
class DisplayWidget : public QGLWidget
{
    Q_OBJECT

public:
    // How the points of a cloud lie in a slot's data.
    enum class CloudLayout
    {
        ShortPlanes, // x, y and z planes of 16-bit values (millimetres)
        FloatPlanes, // x, y and z planes of floats (metres)
        ShortTriples,
        FloatTriples,
    };

    explicit DisplayWidget(QWidget* parent = nullptr);
    ~DisplayWidget() override;

    // Given by the buffer display widget right after its form is built; nothing is drawn or handled before.
    void setHost(DisplayHost* host) { m_host = host; }
    void setBufferData(BufferData* buffer);
    void refresh();
    void resetTextures();
    void markDirty() { m_upToDate = false; }
    void disable() { m_disabled = true; }
    bool isDisabled() const { return m_disabled; }
    bool isThreeD() const { return m_is3D; }

    // The predefined views 0 front, 1 left, 2 right, 3 top, 4 bottom from the settings; 3-D only.
    void setCameraView(int view);
    CameraPose getCamera() const { return m_camera; }
    void setCamera(const CameraPose& camera);

    void updateInteractiveInfo();

    // The cloud point nearest to the ray, skipping those behind its origin; false when none is in front.
    static bool findNearestPoint(const void* points, CloudLayout layout, int count, const Vector3& origin,
                                 const Vector3& direction, Vector3& nearest);
    // The triangles of a mesh over a grid of float triples (metres): cells with at least three corners in
    // front (z > 0) whose depths differ by less than 0.1 give one or two triangles, by corner index.
    static void forEachMeshTriangle(const float* points, int width, int height,
                                    const std::function<void(int, int, int)>& triangle);

    QSize sizeHint() const override { return {320, 240}; }
    int heightForWidth(int width) const override;

public slots:
    void onTimeOut();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct ImagePoint
    {
        int x = 0;
        int y = 0;
    };

    bool takesRoi() const;
    bool isMirrored() const;
    // Between widget pixels and those of the display slot's image; the caller holds the buffer's mutex.
    ImagePoint widgetToImage(int x, int y) const;
    ImagePoint imageToWidget(int x, int y) const;
    // Under the palette lock: the node's sigma slots are resized and its accumulators start again.
    void restartDeviation(NodeData& node);
    void setPressRoi(const QPoint& position);
    void moveRoi(const QPoint& position);
    QString hoverText() const;

    // Under the statistics lock and the buffer's mutex; false when the picture is a plain colour. Reaches no
    // widget: the caller updates the labels once the locks are released.
    bool paintFrame(const NodeData::Roi& roi);
    void paint2D(unsigned int format, const NodeData::Roi& roi);
    void drawRoi(const NodeData::Roi& roi);
    // A copy of the node's region, taken under the palette lock; none without a node.
    NodeData::Roi nodeRoi() const;
    void drawCrossHair();

    void setUpFrustum();
    void paint3D();
    void drawCloud(const BufferData::Slot& slot);
    void drawUvCloud(const BufferData::Slot& slot, int count);
    void drawMesh(const float* points, const float* uv, int width, int height);
    void drawAxes(float ySign);
    void drawLabel(const float (*strokes)[4], int strokeCount, const Vector3& at);
    void drawSphere(const Vector3& centre, float radius, int segments);
    // The first Color buffer among the nodes of the buffer's camera; null without one.
    BufferData* findColorBuffer() const;
    // Binds the colour image of a UV view and uploads it under the colour buffer's mutex.
    void prepareColorTexture(BufferData& color);
    void mouse3D(QMouseEvent* event);
    void pickTarget(const QPoint& position);
    float ySign() const;

    DisplayHost* m_host = nullptr;
    BufferData* m_buffer = nullptr;
    unsigned int m_textureIds[2] = {0, 0};
    bool m_colorTextureReady = false;
    bool m_mouseInside = false;
    bool m_is3D = false;
    bool m_selecting = false;
    ImagePoint m_pressPoint;
    float m_scale = 1.0f;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    float m_nearPlane = 0.0f;
    float m_nearHalfWidth = 0.0f;
    float m_nearHalfHeight = 0.0f;
    QPoint m_mousePos;
    QPoint m_lastMousePos;
    CameraPose m_camera;
    bool m_disabled = false;
    bool m_borderClampSupported = false;
    // Whether the driver takes a new window size only at a swap, and the widget's size when the window's
    // buffer last took it (empty until the first frame of a context).
    bool m_swapAtNewSize = false;
    QSize m_bufferSize;
    QTimer m_timer;
    bool m_upToDate = true;
};
