// The video device proxy: one request per operation, results copied out only after a timely completion.
#include "device-io/VideoDeviceProxy.h"

#include "device-io/CameraControlRequests.h"
#include "device-io/TransferRequests.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/xuProxyRequest.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginImplPtr.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace Kestravion::IO {
namespace {

uint32_t transferLength(unsigned long length)
{
    if (length > std::numeric_limits<uint32_t>::max())
        throw Plugin::ArgumentPluginException(
                Utils::Format("extension-unit transfer of % bytes is too long") % length);
    return static_cast<uint32_t>(length);
}

} // namespace

struct VideoDeviceProxy::VideoDeviceProxyPrivate
{
    // Serialises the direct request operations when not proxified.
    Utils::Threading::Mutex mutex;
    Core::PluginImplPtr<VideoDeviceInterface> plugin;

    // The back end; InvalidOperationPluginException once the proxy was disposed.
    VideoDeviceInterface* backend() const
    {
        if (!plugin)
            throw Plugin::InvalidOperationPluginException("the video device proxy has been disposed");
        return plugin.get();
    }
};

VideoDeviceProxy::VideoDeviceProxy(GUID guid, bool proxified)
    : AVDeviceProxy(proxified)
    , d(std::make_unique<VideoDeviceProxyPrivate>())
{
    d->plugin = Core::PluginImplPtr<VideoDeviceInterface>(guid);
    startBackend(d->plugin.get(), guid, d->mutex);
}

VideoDeviceProxy::~VideoDeviceProxy()
{
    VideoDeviceProxy::dispose();
}

void VideoDeviceProxy::dispose()
{
    if (!d->plugin)
        return;
    disposeBackend(*d->plugin, nullptr, "Failed to call threadUninitialize", "video");
    d->plugin = Core::PluginImplPtr<VideoDeviceInterface>();
}

void VideoDeviceProxy::threadInitialize()
{
    d->backend()->threadInitialize();
}

void VideoDeviceProxy::threadUninitialize()
{
    d->backend()->threadUninitialize();
}

int VideoDeviceProxy::readBuffer(void* buffer, int size, long long* timestamp, int* bytes)
{
    return d->backend()->readBuffer(buffer, size, timestamp, bytes);
}

void VideoDeviceProxy::initialize(Core::NodeEvent* event, Core::DescriptorStore* store)
{
    d->backend()->initialize(event, store);
}

void VideoDeviceProxy::setRawPayloadSizePerFrame(int bytes)
{
    d->backend()->setRawPayloadSizePerFrame(bytes);
}

int VideoDeviceProxy::getRawPayloadSizePerFrame() const
{
    return d->backend()->getRawPayloadSizePerFrame();
}

bool VideoDeviceProxy::supportsRawPayloadSizePerFrame() const
{
    return d->backend()->supportsRawPayloadSizePerFrame();
}

void VideoDeviceProxy::open()
{
    auto request = Utils::makeCounted<deviceRequest>(d->backend(), RequestType_OPEN);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::close()
{
    auto request = Utils::makeCounted<deviceRequest>(d->backend(), RequestType_CLOSE);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::disableStreaming(bool keepOpen)
{
    auto request = Utils::makeCounted<disableRequest>(d->backend(), keepOpen);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::setOutputFormat(setOutputFormatRequest::OutputFormat format)
{
    auto request = Utils::makeCounted<setOutputFormatRequest>(d->backend(), format);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::getCameraControlRanges(CameraControlRanges& ranges)
{
    auto request = Utils::makeCounted<getCameraControlRangesRequest>(d->backend(), ranges);
    execute(*request, d->mutex);
    ranges = request->ranges();
}

void VideoDeviceProxy::getConfigurations(ColorConfigurationList& configurations)
{
    auto request = Utils::makeCounted<getColorConfigurationsRequest>(d->backend());
    execute(*request, d->mutex);
    for (Utils::SmartPtr<ColorConfiguration>& configuration : request->configurations())
        configurations.push_back(std::move(configuration));
}

void VideoDeviceProxy::setCameraControl(CameraControlsEnum control, CameraControlValue value)
{
    auto request = Utils::makeCounted<setCameraControlRequest>(d->backend(), control, value);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::enableStreaming(Utils::SmartPtr<DepthBaseConfiguration> configuration)
{
    auto request = Utils::makeCounted<enableDepthRequest>(d->backend(), std::move(configuration));
    execute(*request, d->mutex);
}

void VideoDeviceProxy::enableStreaming(Utils::SmartPtr<ColorConfiguration> configuration,
                                       CameraControls controls)
{
    auto request = Utils::makeCounted<enableColorRequest>(d->backend(), std::move(configuration), controls);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::pauseStreaming()
{
    auto request = Utils::makeCounted<pauseStreamingRequest>(d->backend());
    execute(*request, d->mutex);
}

void VideoDeviceProxy::resumeStreaming()
{
    auto request = Utils::makeCounted<resumeStreamingRequest>(d->backend());
    execute(*request, d->mutex);
}

void VideoDeviceProxy::setRegionOfInterest(RegionOfInterestInternal regionOfInterest)
{
    auto request = Utils::makeCounted<setDeviceRegionOfInterestRequest>(d->backend(), regionOfInterest);
    execute(*request, d->mutex);
}

bool VideoDeviceProxy::isCameraControlAvailable(CameraControlsEnum control)
{
    auto request = Utils::makeCounted<isCameraControlAvailableRequest>(d->backend(), control);
    execute(*request, d->mutex);
    return request->isAvailable();
}

void VideoDeviceProxy::send(unsigned int unit, unsigned long selector, unsigned long length, void* data)
{
    auto request = Utils::makeCounted<xuSendRequest>(d->backend(), unit, static_cast<int32_t>(selector),
                                                     transferLength(length), data);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::recv(unsigned int unit, unsigned long selector, unsigned long length, void* data,
                            bool readOnly)
{
    auto request = Utils::makeCounted<xuRecvRequest>(d->backend(), unit, static_cast<int32_t>(selector),
                                                     transferLength(length), data, readOnly);
    execute(*request, d->mutex);
    request->copyDataTo(data);
}

int VideoDeviceProxy::len(unsigned int unit, unsigned long selector)
{
    auto request = Utils::makeCounted<xuLenRequest>(d->backend(), unit, static_cast<uint32_t>(selector));
    execute(*request, d->mutex);
    return request->getLength();
}

void VideoDeviceProxy::read(unsigned char requestCode, unsigned short value, unsigned short index,
                            unsigned char* buffer, unsigned short length)
{
    auto request =
            Utils::makeCounted<readControlTransferRequest>(d->backend(), requestCode, value, index, length);
    execute(*request, d->mutex);
    request->copyBufferTo(buffer);
}

void VideoDeviceProxy::write(unsigned char requestCode, unsigned short value, unsigned short index,
                             const unsigned char* data, unsigned short length)
{
    auto request = Utils::makeCounted<writeControlTransferRequest>(d->backend(), requestCode, value, index,
                                                                   data, length);
    execute(*request, d->mutex);
}

void VideoDeviceProxy::write(unsigned char endpoint, const unsigned char* data, int length)
{
    auto request = Utils::makeCounted<writeBulkTransferRequest>(d->backend(), endpoint, data, length);
    execute(*request, d->mutex);
}

} // namespace Kestravion::IO
