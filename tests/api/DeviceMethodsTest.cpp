// The Device methods in both modes: what the camera's descriptor and back end report, the node list, and
// the failures of unset and removed devices.
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

#include "api/support/TwoModes.h"
#include "kit/CameraKit.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

class DeviceMethods : public TwoModes
{};

// Every method of the class, by name, for the cases that expect one failure of them all.
const std::vector<std::pair<const char*, std::function<void(Device&)>>> everyMethod{
        {"getModel", [](Device& device) { device.getModel(); }},
        {"getCapabilities", [](Device& device) { device.getCapabilities(); }},
        {"getTofControllerVersion", [](Device& device) { device.getTofControllerVersion(); }},
        {"getUsbBackendVersion", [](Device& device) { device.getUsbBackendVersion(); }},
        {"getOverheating", [](Device& device) { device.getOverheating(); }},
        {"getOverheated", [](Device& device) { device.getOverheated(); }},
        {"getStereoCameraParameters", [](Device& device) { device.getStereoCameraParameters(); }},
        {"getSerialNumber", [](Device& device) { device.getSerialNumber(); }},
        {"getNodes", [](Device& device) { device.getNodes(); }},
};

TEST_P(DeviceMethods, TheDeviceAnswersWhatItsCameraReports)
{
    std::vector<Device> list = devices();
    ASSERT_EQ(list.size(), 1U);
    Device& device = list[0];
    EXPECT_EQ(device.getModel(), static_cast<Device::Model>(mainCamera.model));
    EXPECT_EQ(device.getCapabilities(), static_cast<Device::Capabilities>(mainCamera.deviceCapabilities));
    EXPECT_FALSE(device.getOverheating());
    EXPECT_FALSE(device.getOverheated());
    EXPECT_EQ(device.getSerialNumber(), KVR::toStdString(device._p_getSerialNumber()));
    EXPECT_EQ(device.getSerialNumber(), cameraFunctions(mainCamera).at(0).serialNumber);
    // Each call is answered anew; a value read twice is the same.
    EXPECT_EQ(device.getTofControllerVersion(), device.getTofControllerVersion());
    EXPECT_EQ(device.getUsbBackendVersion(), device.getUsbBackendVersion());
    EXPECT_EQ(device.getStereoCameraParameters(), device.getStereoCameraParameters());
}

TEST_P(DeviceMethods, TheNodesComeInTheDevicesOrderWithTheirOwnClasses)
{
    Device device = devices().at(0);
    const std::vector<Node> nodes = device.getNodes();
    ASSERT_EQ(nodes.size(), 3U);
    EXPECT_TRUE(nodes[0].is<DepthNode>());
    EXPECT_TRUE(nodes[1].is<ColorNode>());
    EXPECT_TRUE(nodes[2].is<AudioNode>());
    EXPECT_EQ(device._p_getNodes().size(), 3);
    // The same objects on every call: in client mode the client reuses the proxy of an id it knows.
    EXPECT_EQ(device.getNodes(), nodes);
}

TEST_P(DeviceMethods, AnUnsetDeviceRaisesWithoutARequest)
{
    Device device;
    for (const auto& [name, call] : everyMethod)
        expectFailure<InvalidOperationException>([&] { call(device); }, "Device handle is unset");
}

TEST_P(DeviceMethods, ARemovedDeviceNoLongerAnswers)
{
    Device device = devices().at(0);
    for (const CameraFunction& function : cameraFunctions(mainCamera))
        ASSERT_TRUE(FakeEnumerator::remove(function, std::chrono::seconds(20)));
    for (const auto& [name, call] : everyMethod) {
        SCOPED_TRACE(name);
        // The device asks its depth node for the parameters and has none left to ask.
        if (std::string(name) == "getStereoCameraParameters")
            EXPECT_EQ(device.getStereoCameraParameters(), StereoCameraParameters());
        else
            expectFailure<InvalidOperationException>([&] { call(device); }, "The device no longer exists");
    }
}

KESTRAVION_TWO_MODES(DeviceMethods);

} // namespace
} // namespace Kestravion::Test
