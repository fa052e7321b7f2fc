// The FX2 video back end's requests: open and close, streaming with a region of interest, transfers.
#include "plugins/backends/fx2/FX2VideoImpl.h"

#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/fx2/Fx2FrameLayout.h"

namespace Kestravion::Plugin {
namespace {

constexpr int rawPayloadFramesPerSecond = 30;

cUSBLibraryAdapter& adapterOf(const std::unique_ptr<cUSBLibraryAdapter>& adapter)
{
    if (!adapter)
        throw InvalidOperationPluginException("the back end is not initialised");
    return *adapter;
}

} // namespace

FX2VideoImpl::FX2VideoImpl()
    : VideoDeviceInterface(fx2BackendGUID)
{}

FX2VideoImpl::~FX2VideoImpl() = default;

void FX2VideoImpl::initialize(Core::NodeEvent* event, Core::DescriptorStore* store)
{
    VideoDeviceInterface::initialize(event, store);
    auto adapter = std::make_unique<cUSBLibraryAdapter>();
    adapter->initializeLibrary();
    m_adapter = std::move(adapter);
}

void FX2VideoImpl::dispose()
{
    if (m_adapter) {
        m_streaming.store(false);
        m_adapter->shutdown();
        m_adapter.reset();
    }
    m_opened = false;
    VideoDeviceInterface::dispose();
}

bool FX2VideoImpl::cancelIO()
{
    if (m_adapter)
        m_adapter->requestAbort();
    return true;
}

int FX2VideoImpl::readBuffer(void* buffer, int size, long long* timestamp, int* bytes)
{
    if (bytes)
        *bytes = 0;
    if (!m_streaming.load() || !buffer || size < 0)
        return -1;
    const long long now = Utils::Clock::nowUs();
    if (timestamp)
        *timestamp = now;
    int count = 0;
    const auto result = m_adapter->readFrame(static_cast<uint8_t*>(buffer), size, count, m_stream.region,
                                             m_stream.pixelFormat, m_stream.frameWidth, m_stream.frameHeight);
    if (result == cUSBLibraryAdapter::FRAME_GONE)
        return -1;
    if (result == cUSBLibraryAdapter::FRAME_ENDED)
        return cUSBLibraryAdapter::FRAME_ENDED;
    if (bytes)
        *bytes = count;
    return count > 0 ? 1 : 0;
}

void FX2VideoImpl::open(IO::deviceRequest*)
{
    const Core::NodeEvent* event = getNodeEvent();
    adapterOf(m_adapter).openDevice(event->busNumber, event->deviceNumber);
    m_opened = true;
}

void FX2VideoImpl::close(IO::deviceRequest*)
{
    m_streaming.store(false);
    adapterOf(m_adapter).closeDevice();
    m_opened = false;
}

void FX2VideoImpl::disableStreaming(IO::disableRequest*)
{
    if (!m_streaming.load())
        return;
    // Reads turn away before the slots they copy from are freed.
    m_streaming.store(false);
    adapterOf(m_adapter).stopReader();
}

void FX2VideoImpl::getCameraControlRanges(IO::getCameraControlRangesRequest*)
{
    throw NotSupportedPluginException("not supported");
}

void FX2VideoImpl::getConfigurations(IO::getColorConfigurationsRequest*)
{
    throw NotSupportedPluginException("not supported");
}

void FX2VideoImpl::enableStreaming(IO::enableDepthRequest* request)
{
    if (m_streaming.load())
        return;
    cUSBLibraryAdapter& adapter = adapterOf(m_adapter);
    const uint8_t endpoint = adapter.bulkInEndpoint();
    if (endpoint == 0)
        throw ConfigurationPluginException("the board has no bulk IN endpoint");
    int64_t transferBytes = 0;
    int framesPerSecond = rawPayloadFramesPerSecond;
    StreamShape shape;
    const DepthBaseConfiguration* configuration = request ? request->configuration().get() : nullptr;
    if (configuration) {
        m_pixelFormat = configuration->getFourCC();
        FrameFormat_toResolution(configuration->getFrameFormat(), &m_frameWidth, &m_frameHeight);
        // Without a region of its own the stream takes each configuration's whole frame: a region kept from
        // an earlier configuration's size would size the transfers for the wrong frames after a switch.
        if (!m_regionSet)
            m_region = RegionOfInterestInternal{0, 0, m_frameWidth, m_frameHeight};
        transferBytes = fx2TransferBytes(m_region.width, m_region.height, m_pixelFormat, m_outputFormat,
                                         m_outputFlag);
        framesPerSecond = configuration->getFramerate();
        shape = StreamShape{m_region, m_pixelFormat, m_frameWidth, m_frameHeight};
    } else {
        transferBytes = m_rawPayloadSize.load();
        // A raw payload is always delivered as it came.
        shape = StreamShape{RegionOfInterestInternal{}, FourCC{}, 0, 0};
    }
    if (transferBytes <= 0 || transferBytes > maxFx2TransferBytes)
        throw ConfigurationPluginException(Utils::Format("transfer size % outside 1 to %") % transferBytes %
                                           maxFx2TransferBytes);
    m_stream = shape;
    adapter.startReader(endpoint, static_cast<int>(transferBytes));
    adapter.setFrameRate(framesPerSecond);
    m_streaming.store(true);
}

template <typename Transfer>
void FX2VideoImpl::cancellable(IO::deviceRequest& request, Transfer transfer)
{
    cUSBLibraryAdapter& adapter = adapterOf(m_adapter);
    {
        const IO::deviceRequest::ScopedLock lock(request);
        if (request.getCancelled())
            throw IOPluginException("I/O has been cancelled");
        adapter.clearAbort();
        request.setIOPending(true);
    }
    struct Pending
    {
        IO::deviceRequest& request;
        ~Pending()
        {
            const IO::deviceRequest::ScopedLock lock(request);
            request.setIOPending(false);
        }
    } const pending{request};
    transfer(adapter);
}

void FX2VideoImpl::read(IO::readControlTransferRequest* request)
{
    cancellable(*request, [request](cUSBLibraryAdapter& adapter) {
        adapter.controlRead(request->buffer(), request->length(), request->request(), request->value(),
                            request->index());
    });
}

void FX2VideoImpl::write(IO::writeControlTransferRequest* request)
{
    cancellable(*request, [request](cUSBLibraryAdapter& adapter) {
        adapter.controlWrite(request->data(), request->length(), request->request(), request->value(),
                             request->index());
    });
}

void FX2VideoImpl::write(IO::writeBulkTransferRequest* request)
{
    cancellable(*request, [request](cUSBLibraryAdapter& adapter) {
        adapter.bulkWrite(request->endpoint(), request->data(), request->length());
    });
}

void FX2VideoImpl::pauseStreaming(IO::pauseStreamingRequest*)
{
    adapterOf(m_adapter).pause();
}

void FX2VideoImpl::resumeStreaming(IO::resumeStreamingRequest*)
{
    adapterOf(m_adapter).resume();
}

void FX2VideoImpl::setRegionOfInterest(IO::setDeviceRegionOfInterestRequest* request)
{
    m_region = request->regionOfInterest();
    m_regionSet = true;
}

void FX2VideoImpl::setOutputFormat(IO::setOutputFormatRequest* request)
{
    m_outputFormat = request->format().value;
    m_outputFlag = (request->format().flag & 0xFF) != 0;
}

int FX2VideoImpl::frameTimeoutMs() const
{
    return m_adapter ? m_adapter->frameTimeoutMs() : defaultFx2FrameTimeoutMs;
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::FX2VideoImpl, Kestravion::Plugin::fx2BackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
