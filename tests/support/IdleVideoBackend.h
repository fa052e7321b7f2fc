// A video back end whose every request slot succeeds at once doing nothing: test and benchmark back ends
// derive from it and override only the operations they exercise.
#pragma once

#include "device-io/VideoDeviceInterface.h"
#include "plugin-framework/GUID.h"

namespace Kestravion::Test {

class IdleVideoBackend : public IO::VideoDeviceInterface
{
public:
    explicit IdleVideoBackend(GUID guid)
        : VideoDeviceInterface(guid)
    {}

    void threadInitialize() override {}
    void threadUninitialize() override {}
    bool cancelIO() override { return false; }
    int readBuffer(void*, int, long long*, int* bytes) override
    {
        *bytes = 0;
        return 0;
    }
    void open(IO::deviceRequest*) override {}
    void close(IO::deviceRequest*) override {}
    void disableStreaming(IO::disableRequest*) override {}
    void getCameraControlRanges(IO::getCameraControlRangesRequest*) override {}
    void getConfigurations(IO::getColorConfigurationsRequest*) override {}
    void enableStreaming(IO::enableDepthRequest*) override {}
    void enableStreaming(IO::enableColorRequest*) override {}
    void setCameraControl(IO::setCameraControlRequest*) override {}
    void isCameraControlAvailable(IO::isCameraControlAvailableRequest*) override {}
    void send(IO::xuSendRequest*) override {}
    void recv(IO::xuRecvRequest*) override {}
    void len(IO::xuLenRequest*) override {}
};

} // namespace Kestravion::Test
