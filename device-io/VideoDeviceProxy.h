// The device proxy of depth and colour nodes: their way to a video back end.
#pragma once

#include "device-io/AVDeviceProxy.h"
#include "device-io/StreamingRequests.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <memory>
#include <vector>

namespace Kestravion::Core {
class DescriptorStore;
class NodeEvent;
} // namespace Kestravion::Core

namespace Kestravion::IO {

// Creates the video back end (kind 5) of a GUID and turns each operation into a request (see AVDeviceProxy
// for where it runs and how its failures reach the caller). Results the back end produces are written into
// the request and copied to the caller's places only when the request completed within its time-out, so a
// back end that overran never writes into the caller's memory, and input bytes are copied into the request
// before it is posted.
//
// Frame reads, initialize, the per-thread set-up and tear-down and the payload-size operations go straight
// to the back end on the caller's thread, without the mutex.
//
// Threads: any thread. The mutex serialises the direct request operations of a proxy that is not
// proxified; readBuffer runs beside every other operation.
class VideoDeviceProxy : public AVDeviceProxy
{
public:
    using ColorConfigurationList = std::vector<Utils::SmartPtr<ColorConfiguration>>;

    // Creates the back end and runs its per-thread set-up (a request when proxified). Throws
    // Plugin::InitializationPluginException "Couldn't instantiate object <GUID>" when no back end of that
    // GUID can be made, and the set-up's failure with its kind and message; whatever it took is released
    // then.
    VideoDeviceProxy(GUID guid, bool proxified);
    // dispose().
    ~VideoDeviceProxy() override;

    void threadInitialize() override;
    void threadUninitialize() override;
    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override;
    // A time-out or I/O failure becomes a Plugin::StreamingPluginException.
    void open() override;
    void close() override;
    void disableStreaming(bool keepOpen) override;
    // Runs the back end's per-thread tear-down (logging "Failed to call threadUninitialize" when it fails),
    // waits until the I/O request thread has let go of that request, releases the thread, disposes the back
    // end and drops it. Never throws; a second call does nothing. When the back end is still busy with the
    // tear-down after the thread's bound for a stuck request, the back end is not disposed but left to the
    // I/O request thread, whose request keeps it alive until it returns.
    void dispose() override;
    // A time-out becomes a Plugin::StreamingPluginException; an I/O failure stays one.
    virtual void setOutputFormat(setOutputFormatRequest::OutputFormat format);
    virtual void setRawPayloadSizePerFrame(int bytes);
    virtual int getRawPayloadSizePerFrame() const;
    virtual bool supportsRawPayloadSizePerFrame() const;

    // Hands the back end the node event (copied) and the descriptor store, directly.
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store);

    // Configuration: a time-out or I/O failure becomes a Plugin::ConfigurationPluginException.
    // The back end reads the requested flags of ranges and fills the ranges it knows.
    void getCameraControlRanges(CameraControlRanges& ranges);
    // Appends the device's colour configurations.
    void getConfigurations(ColorConfigurationList& configurations);
    void setCameraControl(CameraControlsEnum control, CameraControlValue value);

    // Streaming: a time-out or I/O failure becomes a Plugin::StreamingPluginException.
    void enableStreaming(Utils::SmartPtr<DepthBaseConfiguration> configuration);
    void enableStreaming(Utils::SmartPtr<ColorConfiguration> configuration, CameraControls controls);
    // A time-out becomes a Plugin::StreamingPluginException; an I/O failure stays one.
    void pauseStreaming();
    void resumeStreaming();
    void setRegionOfInterest(RegionOfInterestInternal regionOfInterest);

    // Transfers: a time-out becomes a Plugin::IOPluginException.
    bool isCameraControlAvailable(CameraControlsEnum control);
    // Extension-unit controls; data holds length bytes. recv fills data, after first writing it to the
    // control when readOnly is false. The request holds the length as 32 bits: a longer one is
    // Plugin::ArgumentPluginException.
    void send(unsigned int unit, unsigned long selector, unsigned long length, void* data);
    void recv(unsigned int unit, unsigned long selector, unsigned long length, void* data, bool readOnly);
    // The control's length, as the back end stores it.
    int len(unsigned int unit, unsigned long selector);
    // Vendor control transfers and bulk writes; read fills buffer with length bytes.
    void read(unsigned char request, unsigned short value, unsigned short index, unsigned char* buffer,
              unsigned short length);
    void write(unsigned char request, unsigned short value, unsigned short index, const unsigned char* data,
               unsigned short length);
    void write(unsigned char endpoint, const unsigned char* data, int length);

private:
    struct VideoDeviceProxyPrivate;
    std::unique_ptr<VideoDeviceProxyPrivate> d;
};

} // namespace Kestravion::IO
