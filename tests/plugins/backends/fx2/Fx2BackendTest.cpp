// The FX2 back end libFx2Backend made by its GUID inside a real video device proxy, under the camera rig,
// whose testbed gives libusb its devices: the slots it leaves out, what it refuses before a board is open,
// and a board looked for at an address where none is.
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

#include <array>

namespace Kestravion::Test {
namespace {

// The back end of a board at a bus and device number, closed and disposed at the end of each case.
class Fx2BackendTest : public EmulatedCameraTest
{
protected:
    void TearDown() override
    {
        if (m_proxy) {
            m_proxy->close();
            m_proxy->dispose();
        }
    }

    IO::VideoDeviceProxy& backend(uint8_t bus, uint8_t device)
    {
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(fx2GUID, true);
        Core::NodeEvent event(nullptr);
        event.busNumber = bus;
        event.deviceNumber = device;
        m_proxy->initialize(&event, nullptr);
        return *m_proxy;
    }

private:
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

TEST_F(Fx2BackendTest, OffersARawPayloadSizeAndNoCameraControls)
{
    IO::VideoDeviceProxy& proxy = backend(1, 99);
    EXPECT_TRUE(proxy.supportsRawPayloadSizePerFrame());
    EXPECT_EQ(proxy.getRawPayloadSizePerFrame(), 2);
    proxy.setRawPayloadSizePerFrame(307200);
    EXPECT_EQ(proxy.getRawPayloadSizePerFrame(), 307200);
    CameraControlRanges ranges{};
    EXPECT_EQ(failureText([&] { proxy.getCameraControlRanges(ranges); }), "not supported");
    IO::VideoDeviceProxy::ColorConfigurationList configurations;
    EXPECT_EQ(failureText([&] { proxy.getConfigurations(configurations); }), "not supported");
}

TEST_F(Fx2BackendTest, ABoardAtAnAddressWhereNoneIsIsNotFound)
{
    IO::VideoDeviceProxy& proxy = backend(1, 99);
    EXPECT_EQ(failureText([&] { proxy.open(); }), "failed to find device");
}

// Nothing reaches libusb without a handle: each request fails with its own message, and a read answers -1.
TEST_F(Fx2BackendTest, RequestsBeforeAnOpenFailClearly)
{
    IO::VideoDeviceProxy& proxy = backend(1, 99);
    std::array<unsigned char, 4> bytes{};
    EXPECT_EQ(failureText([&] { proxy.read(0xE0, 0, 0, bytes.data(), 4); }),
              "Failed to perform control transfer: the device is not open");
    EXPECT_EQ(failureText([&] { proxy.write(0xA4, 1, 2, bytes.data(), 4); }),
              "Failed to perform control transfer: the device is not open");
    EXPECT_EQ(failureText([&] { proxy.write(0x02, bytes.data(), 4); }),
              "Failed to perform bulk transfer: the device is not open");
    EXPECT_EQ(failureText([&] { proxy.enableStreaming(Utils::SmartPtr<DepthBaseConfiguration>()); }),
              "the board has no bulk IN endpoint");
    long long timestamp = 0;
    int count = 7;
    EXPECT_EQ(proxy.readBuffer(bytes.data(), 4, &timestamp, &count), -1);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace Kestravion::Test
