// What every chip test shares: a bridge model behind a real video device proxy for the length of a test,
// the frames it logs, and UVC command records.
#pragma once

#include "camera-model/BridgeModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/MakeCounted.h"
#include "foundation/SmartPtr.h"
#include "plugin-framework/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::Test {

using CameraModel::XUFrame;
using Frames = std::vector<XUFrame>;

// The frames that run one after the other.
inline Frames sequence(std::initializer_list<Frames> parts)
{
    Frames all;
    for (const Frames& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Utils::SmartPtr<IO::xuRequest> uvcCommand(IO::UVCPrefix prefix, unsigned int address,
                                                 unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
}

// A Model attached to the model test back end and a video device proxy that runs its requests on the I/O
// request thread, so every frame takes the road a camera's frames take. The test calls attach first, binds
// its chip object to proxy() and disposes it before the fixture ends (a derived fixture's destructor runs
// first).
template <typename Model>
class BridgeModelTest : public testing::Test
{
protected:
    ~BridgeModelTest() override
    {
        if (m_proxy)
            m_proxy->dispose();
        ModelBackend::detach();
    }

    // transport: how the driver between back end and model behaves.
    void attach(std::shared_ptr<Model> model = std::make_shared<Model>(), ModelTransport transport = {})
    {
        m_model = std::move(model);
        ModelBackend::attach(m_model, transport);
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true);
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
