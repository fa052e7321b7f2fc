// The video back-end base: the defaults of the optional slots.
#include "device-io/VideoDeviceInterface.h"

#include "plugin-framework/PluginException.h"

namespace Kestravion::IO {

VideoDeviceInterface::VideoDeviceInterface(GUID guid)
    : AVDeviceInterface(getImplType(), guid)
{}

VideoDeviceInterface::~VideoDeviceInterface() = default;

void VideoDeviceInterface::read(readControlTransferRequest*)
{
    throw Kestravion::Plugin::NotSupportedPluginException("not supported");
}

void VideoDeviceInterface::write(writeControlTransferRequest*)
{
    throw Kestravion::Plugin::NotSupportedPluginException("not supported");
}

void VideoDeviceInterface::write(writeBulkTransferRequest*)
{
    throw Kestravion::Plugin::NotSupportedPluginException("not supported");
}

void VideoDeviceInterface::pauseStreaming(pauseStreamingRequest*)
{}

void VideoDeviceInterface::resumeStreaming(resumeStreamingRequest*)
{}

void VideoDeviceInterface::setRegionOfInterest(setDeviceRegionOfInterestRequest*)
{
    throw Kestravion::Plugin::NotSupportedPluginException("setting region of interest is not supported");
}

void VideoDeviceInterface::setOutputFormat(setOutputFormatRequest*)
{
    throw Kestravion::Plugin::NotSupportedPluginException("setting output format is not supported");
}

void VideoDeviceInterface::setRawPayloadSizePerFrame(int)
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "setting payload size is not supported by this device");
}

int VideoDeviceInterface::getRawPayloadSizePerFrame() const
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "getting payload size is not supported by this device");
}

bool VideoDeviceInterface::supportsRawPayloadSizePerFrame() const
{
    return false;
}

} // namespace Kestravion::IO
