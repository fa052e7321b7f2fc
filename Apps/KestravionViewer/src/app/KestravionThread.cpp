// The event bridge thread: the library loop, its events as signals, the quit hand-shake with the
// application, and the depth, colour and audio sample handlers.
#include "app/KestravionThread.h"

#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/KestravionSession.h"
#include "app/ViewerSingleton.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"

#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;

namespace {

ViewerSingleton<KestravionThread> threadInstance;

// The event API takes ownership of the handler it is given.
template <typename Handler, typename Method>
Handler* handler(KestravionThread* thread, Method method)
{
    return std::make_unique<Handler>(thread, method).release();
}

using Kestravion::AudioNode;
using Kestravion::ColorNode;
using Kestravion::Context;
using Kestravion::DepthNode;
using Kestravion::Device;

// Audio slots hold one twentieth of a second at most; the waveform shows one second in this many columns.
constexpr int audioColumnsPerSecond = 1280;
constexpr int audioTextureHeight = 256;

// The reference acquireNode took, given back on every way out of a handler.
struct NodeReference
{
    NodeData* node;
    explicit NodeReference(NodeData* node)
        : node(node)
    {}
    ~NodeReference()
    {
        if (node)
            node->unref();
    }
    NodeReference(const NodeReference&) = delete;
    NodeReference& operator=(const NodeReference&) = delete;
};

// The sample's own stamps and counts, read once a sample: in client mode each read is a request.
struct SampleStamps
{
    unsigned long long arrival;
    unsigned long long capture;
    int dropped;
    int totalDropped;
};

template <typename Sample>
SampleStamps stampsOf(Sample& sample)
{
    return {sample.getTimeOfArrival(), sample.getTimeOfCapture(), sample.getDroppedSampleCount(),
            sample.getCumulativeDroppedSampleCount()};
}

void stampSlot(BufferData::Slot& slot, const SampleStamps& stamps, long long timeOfEvent)
{
    slot.timeOfArrival = static_cast<std::int64_t>(stamps.arrival);
    slot.timeOfCapture = static_cast<std::int64_t>(stamps.capture);
    slot.timeOfEvent = timeOfEvent;
    slot.droppedSamples = stamps.dropped;
    slot.totalDroppedSamples = stamps.totalDropped;
}

// The node's buffer of that type with its write slot flipped and stamped from the sample; null when the
// node has none.
BufferData* beginSlot(NodeData* node, BufferType type, const SampleStamps& stamps)
{
    BufferData* buffer = node->findBuffer(type);
    if (!buffer)
        return nullptr;
    const long long t = Kestravion::Utils::Clock::nowUs();
    {
        AutoLock flip(buffer->mutex);
        buffer->flipWriteSlot();
    }
    stampSlot(buffer->writingSlot(), stamps, t);
    return buffer;
}

// A texture is rebuilt when a resize was asked for or the frame no longer has the texture's size, so a
// conversion never reads more values than the frame holds.
void fitTexture(BufferData::Slot& slot, int width, int height)
{
    if (slot.resizePending || slot.texture.imageWidth() != width || slot.texture.imageHeight() != height) {
        slot.texture.setSize(width, height);
        slot.resizePending = false;
    }
}

// A map and how many of its bytes the slot takes; an absent map has no data.
struct MapBytes
{
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Values the map holds; a frame needs width x height of them.
    long long values = 0;
};

template <typename T>
MapBytes mapBytes(const Kestravion::Pointer<T>& map)
{
    const T* data = map;
    if (!data)
        return {};
    return {data, sizeof(T) * static_cast<std::size_t>(std::max(map.size(), 0)), map.size()};
}

// The maps of one depth sample that the buffers copy, each asked for once; the handles keep their mappings
// while the sample is stored.
class SampleMaps
{
public:
    explicit SampleMaps(Kestravion::Depth::SampleData& sample)
        : m_phase(sample.getPhaseMap())
        , m_confidence(sample.getConfidenceMap())
        , m_depth(sample.getDepthMap())
        , m_depthFloatingPoint(sample.getDepthMapFloatingPoint())
        , m_vertices(sample.getVertices())
        , m_verticesFloatingPoint(sample.getVerticesFloatingPoint())
        , m_uv(sample.getUvMap())
        , m_bytes{mapBytes(m_phase),    mapBytes(m_confidence),
                  mapBytes(m_depth),    mapBytes(m_depthFloatingPoint),
                  mapBytes(m_vertices), mapBytes(m_verticesFloatingPoint),
                  mapBytes(m_uv)}
    {}

    // The map a buffer type reads: the deviations read the floating-point depth and the confidence, the
    // Combined view the phase; none for the types without a map.
    const MapBytes& of(BufferType type) const
    {
        static const MapBytes none;
        switch (type) {
        case BufferType::Phase:
        case BufferType::Combined:
            return m_bytes[0];
        case BufferType::Confidence:
        case BufferType::ConfidenceSigma:
            return m_bytes[1];
        case BufferType::Depth:
            return m_bytes[2];
        case BufferType::DepthFloatingPoint:
        case BufferType::DepthSigma:
            return m_bytes[3];
        case BufferType::Vertices:
            return m_bytes[4];
        case BufferType::VerticesFloatingPoint:
            return m_bytes[5];
        case BufferType::Uv:
            return m_bytes[6];
        default:
            return none;
        }
    }

private:
    const Kestravion::Pointer<short> m_phase;
    const Kestravion::Pointer<short> m_confidence;
    const Kestravion::Pointer<short> m_depth;
    const Kestravion::Pointer<float> m_depthFloatingPoint;
    const Kestravion::Pointer<Kestravion::Vertex> m_vertices;
    const Kestravion::Pointer<Kestravion::FPVertex> m_verticesFloatingPoint;
    const Kestravion::Pointer<Kestravion::UV> m_uv;
    const MapBytes m_bytes[7];
};

// The region of interest clipped to the frame and to what one accumulator frame holds; the accumulators
// start again when it had to change. Under the palette lock.
bool clipRoi(DepthNodeData* node, int width, int height)
{
    NodeData::Roi clipped = node->roi;
    if (!clipped.isValid())
        return false;
    clipped.left = std::max(clipped.left, 0);
    clipped.top = std::max(clipped.top, 0);
    clipped.right = std::min(clipped.right, width - 1);
    clipped.bottom = std::min(clipped.bottom, height - 1);
    if (!clipped.isValid())
        return false;
    const int regionWidth = clipped.right - clipped.left + 1;
    clipped.bottom = std::min(clipped.bottom, clipped.top + StandardDeviation::MaxValues / regionWidth - 1);
    const NodeData::Roi& current = node->roi;
    if (clipped.left != current.left || clipped.top != current.top || clipped.right != current.right ||
        clipped.bottom != current.bottom) {
        node->roi = clipped;
        node->depthDeviation.resetRoi();
        node->confidenceDeviation.resetRoi();
    }
    return true;
}

// Copies the region of a frame-wide map into the accumulator's next frame, then advances and computes it.
template <typename T>
const float* feedDeviation(StandardDeviation& deviation, const NodeData::Roi& roi, const T* map,
                           int frameWidth)
{
    float* out = deviation.writeFrame();
    for (int y = roi.top; y <= roi.bottom; ++y) {
        const T* row = map + static_cast<std::ptrdiff_t>(y) * frameWidth;
        for (int x = roi.left; x <= roi.right; ++x)
            *out++ = static_cast<float>(row[x]);
    }
    deviation.advance();
    deviation.compute();
    return deviation.getSigmaImage();
}

// Runs one handler's body: a library failure other than the transport's drops the sample with a log line;
// the transport's ends the loop.
template <typename Body>
void guardSample(const char* kind, Body body)
{
    try {
        body();
    } catch (const Kestravion::TransportException&) {
        throw;
    } catch (const Kestravion::Exception& exception) {
        writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "A % sample was dropped: %", kind,
                 exception.getMessage());
    }
}

} // namespace

KestravionThread::KestravionThread(Key)
{}

KestravionThread::~KestravionThread()
{
    wait();
}

KestravionThread* KestravionThread::instance()
{
    return threadInstance.get([] { return std::make_unique<KestravionThread>(Key{}); });
}

void KestravionThread::destroyInstance()
{
    threadInstance.destroy();
}

void KestravionThread::connectDeviceEvents(Device& device, bool withProperties)
{
    device.nodeAddedEvent().connect(handler<Device::NodeAddedEvent::MethodHandler<KestravionThread>>(
            this, &KestravionThread::onNodeAddedEvent));
    device.nodeRemovedEvent().connect(handler<Device::NodeRemovedEvent::MethodHandler<KestravionThread>>(
            this, &KestravionThread::onNodeRemovedEvent));
    if (withProperties)
        device.propertyChangedEvent().connect(
                handler<Kestravion::MethodHandler<
                        Kestravion::Interface, Kestravion::Interface::PropertyChangedData, KestravionThread>>(
                        this, &KestravionThread::onPropertyChangedEvent));
}

void KestravionThread::connectNodeEvents(Kestravion::Node& node)
{
    node.propertyChangedEvent().connect(
            handler<Kestravion::MethodHandler<Kestravion::Interface,
                                              Kestravion::Interface::PropertyChangedData, KestravionThread>>(
                    this, &KestravionThread::onPropertyChangedEvent));
    if (!node.is<DepthNode>())
        return;
    DepthNode depth = node.as<DepthNode>();
    depth.buttonPressedEvent().connect(
            handler<DepthNode::ButtonPressedEvent::MethodHandler<KestravionThread>>(
                    this, &KestravionThread::onButtonPressedEvent));
    depth.buttonReleasedEvent().connect(
            handler<DepthNode::ButtonReleasedEvent::MethodHandler<KestravionThread>>(
                    this, &KestravionThread::onButtonReleasedEvent));
}

void KestravionThread::run()
{
    m_contextHolder = KestravionSession::instance();
    Context context = m_contextHolder->getContext();
    try {
        context.clientConnectedEvent().connect(
                handler<Context::ClientConnectedEvent::StructMethodHandler<KestravionThread>>(
                        this, &KestravionThread::onClientConnectedEvent));
        context.clientDisconnectedEvent().connect(
                handler<Context::ClientDisconnectedEvent::StructMethodHandler<KestravionThread>>(
                        this, &KestravionThread::onClientDisconnectedEvent));
        context.deviceAddedEvent().connect(
                handler<Context::DeviceAddedEvent::MethodHandler<KestravionThread>>(
                        this, &KestravionThread::onDeviceAddedEvent));
        context.deviceRemovedEvent().connect(
                handler<Context::DeviceRemovedEvent::MethodHandler<KestravionThread>>(
                        this, &KestravionThread::onDeviceRemovedEvent));
        runLoop(context);
    } catch (const Kestravion::TransportException&) {
        emit popup(3, "Kestravion Server was shut down unexpectedly");
    } catch (const Kestravion::Exception& exception) {
        emit popup(3, QString("Context exception : %1").arg(QString::fromLatin1(exception.what())));
    }
    m_loopRunning = false;
    if (m_quitOnExit.exchange(false))
        emit quitQApplication();
}

void KestravionThread::runLoop(Context& context)
{
    std::vector<Device> devices = context.getDevices();
    for (Device& device : devices)
        connectDeviceEvents(device, true);
    for (Device& device : devices) {
        emit deviceConnected(device);
        for (Kestravion::Node& node : device.getNodes()) {
            connectNodeEvents(node);
            emit nodeConnected(device, node);
        }
    }
    // A quit asked for before this point is seen here; one asked for later is repeated by the quitter until
    // the loop has returned.
    m_loopRunning = true;
    if (!m_quitRequested)
        context.run();
    m_loopRunning = false;
    if (m_contextHolder->getStreamingState() != KestravionSession::Stopped)
        context.stopNodes();
}

void KestravionThread::on_aboutToQuitApplication()
{
    AutoLock lock(m_mutex);
    if (!m_quitOnExit.exchange(false))
        return;
    m_quitRequested = true;
    if (!KestravionSession::exists())
        return;
    Context context = KestravionSession::instance()->getContext();
    // The timer bounds each wait for events; the quit is repeated until the loop has seen it, since the
    // loop may have been entered just after an earlier one.
    QTimer tick;
    tick.start(10);
    while (m_loopRunning) {
        try {
            context.quit();
        } catch (const Kestravion::Exception& exception) {
            writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not quit the event loop: %",
                     exception.getMessage());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void KestravionThread::onDeviceAddedEvent(Context, Device device)
{
    // A camera plugged in while the loop runs reports its property changes too (its overheating).
    connectDeviceEvents(device, true);
    emit deviceConnected(device);
}

void KestravionThread::onDeviceRemovedEvent(Context, Device device)
{
    emit deviceDisconnected(device);
}

void KestravionThread::onNodeAddedEvent(Device device, Kestravion::Node node)
{
    connectNodeEvents(node);
    emit nodeConnected(device, node);
}

void KestravionThread::onNodeRemovedEvent(Device, Kestravion::Node node)
{
    emit nodeDisconnected(node);
}

void KestravionThread::onPropertyChangedEvent(Kestravion::Interface source,
                                              Kestravion::Interface::PropertyChangedData data)
{
    if (source.is<Device>())
        emit propertyChanged(source.as<Device>(), data.property);
    else
        emit propertyChanged(source.as<Kestravion::Node>(), data.property);
}

void KestravionThread::onButtonPressedEvent(DepthNode node, Kestravion::Depth::ButtonEventData data)
{
    emit setStatusMessage(QString("IMU Button %1 from camera %2 has been pressed")
                                  .arg(static_cast<int>(data.getButtonID()))
                                  .arg(QString::fromLatin1(node.getSerialNumber().c_str())),
                          5000);
}

void KestravionThread::onButtonReleasedEvent(DepthNode node, Kestravion::Depth::ButtonEventData data)
{
    emit setStatusMessage(QString("IMU Button %1 from camera %2 has been released")
                                  .arg(static_cast<int>(data.getButtonID()))
                                  .arg(QString::fromLatin1(node.getSerialNumber().c_str())),
                          5000);
}

void KestravionThread::onClientConnectedEvent(Context, Context::ClientConnectedData client)
{
    const QString text = QString("%1 (PID=%2) connected from %3:%4")
                                 .arg(QString::fromStdString(client.processName))
                                 .arg(client.processId)
                                 .arg(QString::fromStdString(client.ipAddress))
                                 .arg(client.port);
    writeLog(Kestravion::Utils::ZQ_LOG_INFO, text.toStdString());
    emit setStatusMessage(text, 5000);
}

void KestravionThread::onClientDisconnectedEvent(Context, Context::ClientDisconnectedData client)
{
    const QString text = QString("%1 (PID=%2) disconnected from server (Old address : %3:%4)")
                                 .arg(QString::fromStdString(client.processName))
                                 .arg(client.processId)
                                 .arg(QString::fromStdString(client.ipAddress))
                                 .arg(client.port);
    writeLog(Kestravion::Utils::ZQ_LOG_INFO, text.toStdString());
    emit setStatusMessage(text, 5000);
}

KestravionSession* KestravionThread::holder()
{
    if (!m_contextHolder)
        m_contextHolder = KestravionSession::instance();
    return m_contextHolder;
}

void KestravionThread::noteStoredSample(NodeData* node, unsigned long long timeOfCapture,
                                        unsigned long long timeOfArrival)
{
    if (m_firstSample) {
        m_contextHolder->setTimeReference(static_cast<long long>(std::min(timeOfCapture, timeOfArrival)));
        m_firstSample = false;
    }
    node->hasSamples = true;
}

void KestravionThread::onNewDepthSample(DepthNode node, DepthNode::NewSampleReceived2Data data)
{
    const NodeReference held(holder()->acquireNode(node));
    if (!held.node || !held.node->node.is<DepthNode>())
        return;
    ++held.node->eventCount;
    guardSample("depth", [&] { storeDepthSample(static_cast<DepthNodeData*>(held.node), data.sampleData); });
}

void KestravionThread::onNewColorSample(ColorNode node, ColorNode::NewSampleReceived2Data data)
{
    const NodeReference held(holder()->acquireNode(node));
    if (!held.node || !held.node->node.is<ColorNode>())
        return;
    ++held.node->eventCount;
    guardSample("color", [&] { storeColorSample(held.node, data.sampleData); });
}

void KestravionThread::onNewAudioSample(AudioNode node, AudioNode::NewSampleReceived2Data data)
{
    const NodeReference held(holder()->acquireNode(node));
    if (!held.node || !held.node->node.is<AudioNode>())
        return;
    ++held.node->eventCount;
    guardSample("audio", [&] { storeAudioSample(held.node, data.sampleData); });
}

void KestravionThread::storeDepthSample(DepthNodeData* node, Kestravion::Depth::SampleData& sample)
{
    const auto configuration = sample.getCaptureConfiguration();
    if (configuration.frameFormat == 0)
        return;
    if (m_contextHolder->getStreamingState() != KestravionSession::Streaming)
        return;
    const auto acceleration = sample.getAcceleration();
    node->acceleration = {acceleration.x, acceleration.y, acceleration.z};
    Kestravion::Depth::IMUData imu = sample.getImuData();
    if (imu.isValid()) {
        const std::vector<float> values = imu.getValues();
        // Fewer than four values leave the rest at zero.
        for (std::size_t i = 0; i < 4; ++i)
            node->imuValues[i] = i < values.size() ? values[i] : 0.0f;
        node->imuLastError = imu.getLastError();
        node->imuAccuracy = imu.getAccuracy();
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    Kestravion::FrameFormat_toResolution(configuration.frameFormat, &width, &height);
    const SampleStamps stamps = stampsOf(sample);
    noteStoredSample(node, stamps.capture, stamps.arrival);
    {
        AutoLock statistics(m_contextHolder->depthStatisticsMutex());
        for (BufferData* buffer : node->buffers) {
            AutoLock flip(buffer->mutex);
            buffer->flipWriteSlot();
        }
    }
    // Each map is asked for once, before the palette lock: in client mode each is a request to the server,
    // and the main window takes the palette lock to change or draw the region of interest.
    const SampleMaps maps(sample);
    for (BufferData* buffer : node->buffers) {
        const long long t = Kestravion::Utils::Clock::nowUs();
        {
            AutoLock paletteLock(m_contextHolder->paletteMutex());
            const DepthPalette& palette = m_contextHolder->getPalette();
            BufferData::Slot& slot = buffer->writingSlot();
            const BufferType type = buffer->type;
            const bool statistics = type == BufferType::DepthSigma || type == BufferType::ConfidenceSigma;
            const bool hasRegion = statistics && clipRoi(node, width, height);
            const NodeData::Roi& roi = node->roi;
            const int w = hasRegion ? roi.right - roi.left + 1 : width;
            const int h = hasRegion ? roi.bottom - roi.top + 1 : height;
            stampSlot(slot, stamps, t);
            slot.width = w;
            slot.height = h;
            const long long framePixels = static_cast<long long>(width) * height;
            const MapBytes& map = maps.of(type);
            MapBytes source = map;
            if (statistics) {
                source = {};
                if (hasRegion && map.data && map.values >= framePixels) {
                    StandardDeviation& deviation =
                            type == BufferType::DepthSigma ? node->depthDeviation : node->confidenceDeviation;
                    const float* sigma =
                            type == BufferType::DepthSigma
                                    ? feedDeviation(deviation, roi, static_cast<const float*>(map.data),
                                                    width)
                                    : feedDeviation(deviation, roi,
                                                    static_cast<const std::uint16_t*>(map.data), width);
                    source = {sigma, 4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                              static_cast<long long>(w) * h};
                }
            }
            // A map shorter than its frame, or larger than the slot, is no data: nothing is read past
            // either end.
            const long long needed = static_cast<long long>(w) * h;
            if (!source.data || w <= 0 || h <= 0 || source.values < needed || source.bytes > slot.size) {
                buffer->noData = true;
            } else {
                buffer->noData = false;
                std::memcpy(slot.data, source.data, source.bytes);
                fitTexture(slot, w, h);
                // Only a displayed buffer's picture is made here; the session makes a stored slot's picture
                // when a window opens on it. The data stays for every buffer: exports read it.
                if (buffer->displayed) {
                    const MapBytes& confidence = maps.of(BufferType::Confidence);
                    buffer->convertTexture(slot, palette, node->range,
                                           confidence.values >= needed
                                                   ? static_cast<const std::uint16_t*>(confidence.data)
                                                   : nullptr);
                } else {
                    slot.textureCurrent = false;
                }
                ++buffer->frameCount;
            }
        }
        emit newFrame(buffer);
    }
}

void KestravionThread::storeColorSample(NodeData* node, Kestravion::Color::SampleData& sample)
{
    if (m_contextHolder->getStreamingState() != KestravionSession::Streaming)
        return;
    const SampleStamps stamps = stampsOf(sample);
    BufferData* buffer = beginSlot(node, BufferType::Color, stamps);
    if (!buffer)
        return;
    const auto configuration = sample.getCaptureConfiguration();
    std::int32_t width = 0;
    std::int32_t height = 0;
    Kestravion::FrameFormat_toResolution(configuration.frameFormat, &width, &height);
    BufferData::Slot& slot = buffer->writingSlot();
    slot.width = width;
    slot.height = height;
    noteStoredSample(node, stamps.capture, stamps.arrival);
    const MapBytes map = mapBytes(sample.getColorMap());
    const bool mjpeg = configuration.compression == Kestravion::COMPRESSION_TYPE_MJPEG;
    // MJPEG arrives decoded at three bytes a pixel, YUY2 at two.
    const long long needed = static_cast<long long>(width) * height * (mjpeg ? 3 : 2);
    if (!map.data || width <= 0 || height <= 0 || static_cast<long long>(map.bytes) < needed) {
        buffer->noData = true;
    } else {
        buffer->noData = false;
        fitTexture(slot, width, height);
        if (mjpeg)
            slot.texture.copyRgb(static_cast<const unsigned char*>(map.data));
        else
            slot.texture.convertYuyv(static_cast<const unsigned char*>(map.data));
        ++buffer->frameCount;
    }
    emit newFrame(buffer);
}

void KestravionThread::storeAudioSample(NodeData* node, Kestravion::Audio::SampleData& sample)
{
    if (m_contextHolder->getStreamingState() != KestravionSession::Streaming)
        return;
    const SampleStamps stamps = stampsOf(sample);
    BufferData* buffer = beginSlot(node, BufferType::Audio, stamps);
    if (!buffer)
        return;
    BufferData::Slot& slot = buffer->writingSlot();
    const MapBytes audio = mapBytes(sample.getAudioData());
    const long long n = static_cast<long long>(audio.bytes);
    noteStoredSample(node, stamps.capture, stamps.arrival);
    if (n > 0) {
        buffer->noData = !audio.data;
        // The sample's own configuration: the node's current one may be missing or being replaced.
        const auto configuration = sample.getCaptureConfiguration();
        const long long frameBytes =
                static_cast<long long>(configuration.channels) * configuration.bitsPerSample / 8;
        const long long twentieth = static_cast<long long>(configuration.sampleRate) * frameBytes / 20;
        if (audio.data && frameBytes > 0 && configuration.sampleRate > 0 && twentieth > 0) {
            const long long copied = std::min({twentieth, static_cast<long long>(slot.size), n});
            std::memcpy(slot.data, audio.data, static_cast<std::size_t>(copied));
            if (slot.resizePending) {
                slot.texture.setSize(audioColumnsPerSecond, audioTextureHeight);
                slot.resizePending = false;
            }
            const long long frames = n / frameBytes;
            const long long columns = std::min<long long>(
                    frames * audioColumnsPerSecond / configuration.sampleRate, audioColumnsPerSecond);
            if (columns == 0)
                return;
            const bool stereo = configuration.channels == 2;
            // The waveform reads 16-bit values, one or two a frame, and never past the copied bytes.
            const long long drawable = copied / (2 * (stereo ? 2 : 1));
            // Until both slots have had their first sample their images differ in size, and the history
            // of the other slot would be read past its end.
            const Texture& other = buffer->slot(1 - buffer->writeSlot).texture;
            if (other.imageWidth() == slot.texture.imageWidth() &&
                other.imageHeight() == slot.texture.imageHeight())
                slot.texture.scrollFrom(other);
            slot.texture.drawAudioWaveform(reinterpret_cast<const std::int16_t*>(slot.data),
                                           static_cast<int>(std::min(frames, drawable)),
                                           static_cast<int>(columns), stereo, buffer->writeSlot == 1);
            ++buffer->frameCount;
        }
    }
    emit newFrame(buffer);
}
