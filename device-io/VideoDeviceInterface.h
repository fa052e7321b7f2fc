// The base class of video back ends (implementation type 5): their request slots and the defaults of the
// optional ones.
#pragma once

#include "device-io/AVDeviceInterface.h"
#include "device-io/CameraControlRequests.h"
#include "device-io/StreamingRequests.h"
#include "device-io/TransferRequests.h"
#include "device-io/xuProxyRequest.h"

namespace Kestravion::IO {

// Slots 14 to 22 are pure. The optional slots 23 to 32 have defaults: transfers, region of interest, output
// format and payload size throw Plugin::NotSupportedPluginException, pausing and resuming do nothing, and
// supportsRawPayloadSizePerFrame answers false, so a caller asks it before using slots 30 and 31.
// Threads: as AVDeviceInterface; slots 30 to 32 run on the caller's thread.
class VideoDeviceInterface : public AVDeviceInterface
{
public:
    explicit VideoDeviceInterface(GUID guid);
    ~VideoDeviceInterface() override;

    static ImplType getImplType() { return IMPL_TYPE_VIDEO_DEVICE; }

    // Slots 14 to 22.
    virtual void getCameraControlRanges(getCameraControlRangesRequest* request) = 0;
    virtual void getConfigurations(getColorConfigurationsRequest* request) = 0;
    virtual void enableStreaming(enableDepthRequest* request) = 0;
    virtual void enableStreaming(enableColorRequest* request) = 0;
    virtual void setCameraControl(setCameraControlRequest* request) = 0;
    virtual void isCameraControlAvailable(isCameraControlAvailableRequest* request) = 0;
    virtual void send(xuSendRequest* request) = 0;
    virtual void recv(xuRecvRequest* request) = 0;
    virtual void len(xuLenRequest* request) = 0;

    // Slots 23 to 25: "not supported".
    virtual void read(readControlTransferRequest* request);
    virtual void write(writeControlTransferRequest* request);
    virtual void write(writeBulkTransferRequest* request);
    // Slots 26 and 27: nothing.
    virtual void pauseStreaming(pauseStreamingRequest* request);
    virtual void resumeStreaming(resumeStreamingRequest* request);
    // Slot 28: "setting region of interest is not supported".
    virtual void setRegionOfInterest(setDeviceRegionOfInterestRequest* request);
    // Slot 29: "setting output format is not supported".
    virtual void setOutputFormat(setOutputFormatRequest* request);
    // Slots 30 and 31: "setting payload size is not supported by this device", "getting payload size is not
    // supported by this device".
    virtual void setRawPayloadSizePerFrame(int bytes);
    virtual int getRawPayloadSizePerFrame() const;
    // Slot 32: false.
    virtual bool supportsRawPayloadSizePerFrame() const;
};

} // namespace Kestravion::IO
