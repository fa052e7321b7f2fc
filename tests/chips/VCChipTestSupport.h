// What the VC0258 and VC0345 chip tests share: a bridge model behind a real video device proxy, command
// records, and the frames both bridges use for their own registers.
#pragma once

#include "camera-model/BridgeModel.h"
#include "chips/support/ModelBackend.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/SmartPtr.h"
#include "plugin-framework/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Kestravion::Test {

using CameraModel::XUFrame;
using Frames = std::vector<XUFrame>;

// Both bridges answer on extension unit 4 and keep their own registers behind selector 4.
inline constexpr unsigned int vcUnit = 4;
inline constexpr unsigned int bridgeRegisterSelector = 4;

// The frames that run one after the other.
inline Frames sequence(std::initializer_list<Frames> parts)
{
    Frames all;
    for (const Frames& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Frames bridgeWrite(uint16_t address, uint8_t value)
{
    return {CameraModel::sendFrame(
            vcUnit, bridgeRegisterSelector,
            {0x20, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), value})};
}

// A read is the request written and the answer read back, with the value in byte 3.
inline Frames bridgeRead(uint16_t address, uint8_t value)
{
    const auto low = static_cast<uint8_t>(address);
    const auto high = static_cast<uint8_t>(address >> 8);
    return {CameraModel::sendFrame(vcUnit, bridgeRegisterSelector, {0x00, low, high, 0}),
            CameraModel::recvFrame(vcUnit, bridgeRegisterSelector, {0x00, low, high, value})};
}

inline Utils::SmartPtr<IO::xuRequest> uvcCommand(IO::UVCPrefix prefix, unsigned int address,
                                                 unsigned int value)
{
    return Utils::SmartPtr<IO::xuRequest>(new IO::UVCCommandRequest(prefix, address, value));
}

// A Model attached to the model test back end and a video device proxy that runs its requests on the I/O
// request thread, so every frame takes the road a camera's frames take. The test binds its chip object to
// proxy() and disposes it before the fixture ends.
template <typename Model>
class BridgeModelTest : public testing::Test
{
protected:
    BridgeModelTest()
        : m_model(std::make_shared<Model>())
    {
        ModelBackend::attach(m_model);
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true);
    }

    ~BridgeModelTest() override
    {
        m_proxy->dispose();
        ModelBackend::detach();
    }

    Model& model() { return *m_model; }
    IO::VideoDeviceProxy* proxy() { return m_proxy.get(); }
    // The frames the model saw since the last call.
    Frames frames() { return m_model->takeFrames(); }

private:
    std::shared_ptr<Model> m_model;
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

} // namespace Kestravion::Test
