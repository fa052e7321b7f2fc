// The FX2 video back end: camera boards built around an FX2 USB controller, reached with libusb-1.0.
#pragma once

#include "device-io/VideoDeviceInterface.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugins/backends/fx2/cUSBLibraryAdapter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Kestravion::Plugin {

inline constexpr GUID fx2BackendGUID = findImplTypeRegistryEntry("FX2VIDEO_IMPL").guid;

// One board, found by the bus and device number of its node event. created -> initialized (libusb) ->
// opened (handle, bulk IN endpoint) -> streaming (interface 0 claimed, four transfers in flight; paused and
// resumed) -> opened (disableStreaming keeps the handle) -> closed -> disposed.
//
// No camera controls, colour streams or extension units: getCameraControlRanges and getConfigurations throw
// NotSupportedPluginException "not supported", the other such slots do nothing. readBuffer never throws: 1
// a frame delivered, 0 none within the frame time-out (or one refused), -1 not streaming or the board gone,
// for good once it vanished, 3 once no transfer could be submitted for 2000 ms (the stream ended). Transfers
// follow the cancellation protocol of AVDeviceInterface, the bulk write included, so a stalled board gives
// its request back on cancelIO.
//
// Threads: initialize, dispose and readBuffer on the caller's thread, the rest on the I/O request thread.
// readBuffer reads only the stream's snapshot below, written before streaming is set and after it is
// cleared; the reading thread and the reader thread meet in the adapter.
class FX2VideoImpl : public IO::VideoDeviceInterface
{
public:
    FX2VideoImpl();
    ~FX2VideoImpl() override;

    void dispose() override;
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store) override;
    void threadInitialize() override {}
    void threadUninitialize() override {}
    // Raises the adapter's abort flag; true.
    bool cancelIO() override;
    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override;
    void open(IO::deviceRequest* request) override;
    // Stops a stream first.
    void close(IO::deviceRequest* request) override;
    // Keeps the handle open whatever the request asks.
    void disableStreaming(IO::disableRequest* request) override;
    void getCameraControlRanges(IO::getCameraControlRangesRequest* request) override;
    void getConfigurations(IO::getColorConfigurationsRequest* request) override;
    // Nothing when streaming already. ConfigurationPluginException for a transfer size outside 1 to
    // maxFx2TransferBytes or a board without a bulk IN endpoint.
    void enableStreaming(IO::enableDepthRequest* request) override;
    void enableStreaming(IO::enableColorRequest*) override {}
    void setCameraControl(IO::setCameraControlRequest*) override {}
    void isCameraControlAvailable(IO::isCameraControlAvailableRequest*) override {}
    void send(IO::xuSendRequest*) override {}
    void recv(IO::xuRecvRequest*) override {}
    void len(IO::xuLenRequest*) override {}
    void read(IO::readControlTransferRequest* request) override;
    void write(IO::writeControlTransferRequest* request) override;
    void write(IO::writeBulkTransferRequest* request) override;
    void pauseStreaming(IO::pauseStreamingRequest* request) override;
    void resumeStreaming(IO::resumeStreamingRequest* request) override;
    // Applies from the next enableStreaming.
    void setRegionOfInterest(IO::setDeviceRegionOfInterestRequest* request) override;
    void setOutputFormat(IO::setOutputFormatRequest* request) override;
    void setRawPayloadSizePerFrame(int bytes) override { m_rawPayloadSize.store(bytes); }
    int getRawPayloadSizePerFrame() const override { return m_rawPayloadSize.load(); }
    bool supportsRawPayloadSizePerFrame() const override { return true; }

    // The adapter's frame time-out, 100 ms before streaming; for the tests of the frame rates.
    int frameTimeoutMs() const;

private:
    // Runs transfer under the cancellation protocol.
    template <typename Transfer>
    void cancellable(IO::deviceRequest& request, Transfer transfer);

    bool m_opened = false;
    std::atomic<bool> m_streaming{false};
    std::unique_ptr<cUSBLibraryAdapter> m_adapter;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    bool m_regionSet = false;
    RegionOfInterestInternal m_region;
    int32_t m_outputFormat = 1;
    bool m_outputFlag = false;
    FourCC m_pixelFormat;
    std::atomic<int32_t> m_rawPayloadSize{2};

    // What readBuffer uses of the stream, fixed by enableStreaming.
    struct StreamShape
    {
        RegionOfInterestInternal region;
        FourCC pixelFormat;
        int32_t frameWidth = 0;
        int32_t frameHeight = 0;
    };
    StreamShape m_stream;
};

} // namespace Kestravion::Plugin
