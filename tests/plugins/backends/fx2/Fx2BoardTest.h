// What the FX2 board suites share: the back end made by GUID inside a real video device proxy, on the
// emulated board's usbdevfs node, plugged in at the start of each case.
#pragma once

#include "camera-model/FX2BoardModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "emulation/ControlArea.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

inline constexpr GUID fx2GUID = findImplTypeRegistryEntry("FX2VIDEO_IMPL").guid;

// The board's place on the bus (tools/emulation/Fx2BoardCamera.cpp) and its node.
inline constexpr uint8_t boardBus = 1;
inline constexpr uint8_t boardAddress = 5;
inline constexpr const char* boardNode = "/dev/bus/usb/001/005";

// The message of the plug-in exception that call raises; "no failure" when it raises none.
template <typename Call>
std::string failureText(Call call)
{
    try {
        call();
    } catch (const Plugin::PluginException& failure) {
        return failure.message();
    }
    return "no failure";
}

// QVGA I8IQ depth frames (unless another format is given): 320 x 240 x 4 = 307,200 bytes a transfer with
// output format 1.
inline Utils::SmartPtr<DepthBaseConfiguration> i8iqConfiguration(int framerate,
                                                                 FrameFormat format = FRAME_FORMAT_QVGA)
{
    return Utils::makeCounted<DepthConfiguration>(format, framerate, DepthConfiguration::CameraMode(0), true,
                                                  Core::createFourCC(Core::FOURCC_I8IQ), 0xFFFF, 0);
}

inline constexpr int qvgaI8iqBytes = 320 * 240 * 4;

class Fx2BoardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Emulation::ControlArea::fromEnvironment()) << "not under the camera rig";
        ASSERT_EQ(rigCommand("plug"), "ok");
    }

    void TearDown() override
    {
        if (m_proxy) {
            m_proxy->close();
            m_proxy->dispose();
            m_proxy.reset();
        }
    }

    // The back end, open on the board, which starts without a fault (it keeps one across opens).
    IO::VideoDeviceProxy& board()
    {
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(fx2GUID, true);
        Core::NodeEvent event(nullptr);
        event.busNumber = boardBus;
        event.deviceNumber = boardAddress;
        m_proxy->initialize(&event, nullptr);
        m_proxy->open();
        setFault(CameraModel::FX2BoardModel::Fault::None);
        return *m_proxy;
    }

    void setFault(CameraModel::FX2BoardModel::Fault fault)
    {
        m_proxy->write(0xF0, static_cast<uint16_t>(fault), 0, nullptr, 0);
    }

    // Reads until a frame comes, at most tries reads: the result of the last read.
    int readFrame(std::vector<uint8_t>& frame, int& bytes, int tries = 20)
    {
        long long timestamp = 0;
        int result = 0;
        for (int i = 0; i < tries && result == 0; ++i)
            result = m_proxy->readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes);
        return result;
    }

private:
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

// The number the board writes at the start of each frame.
inline uint32_t frameNumber(const std::vector<uint8_t>& frame)
{
    uint32_t number = 0;
    std::memcpy(&number, frame.data(), sizeof number);
    return number;
}

} // namespace Kestravion::Test
