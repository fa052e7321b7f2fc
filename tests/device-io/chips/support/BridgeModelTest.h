// What every chip test shares: a bridge model behind a real video device proxy for the length of a test,
// the frames it logs, and UVC command records.
#pragma once

#include "camera-model/BridgeModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#ifdef KESTRAVION_CHIP_TESTS_ON_EMULATED_CAMERA
#include "plugin-framework/interfaces/NodeEvent.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <dlfcn.h>
#endif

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

#ifdef KESTRAVION_CHIP_TESTS_ON_EMULATED_CAMERA
// The second road of the same cases: the real V4L2 back end on the emulated camera's video node, whose
// bridge the preloaded emulation replaces with the test's model (tools/emulation/preload/Preload.cpp). The
// emulated driver checks sizes as the kernel's does: a case that needs a driver letting any size through
// cannot run there. Each case runs in a process of its own, under a rig of its own.
inline constexpr const char* emulatedBridgeNode = "/dev/video0";
inline constexpr GUID v4l2BackendGUID = findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid;

inline bool replaceEmulatedBridge(const std::shared_ptr<CameraModel::BridgeModel>& model)
{
    using Replace = bool (*)(const char*, const std::shared_ptr<CameraModel::BridgeModel>*);
    const auto replace =
            reinterpret_cast<Replace>(dlsym(RTLD_DEFAULT, "kestravionEmulationReplaceBridgeModel"));
    return replace && replace(emulatedBridgeNode, &model);
}
#endif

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
        if (m_proxy) {
#ifdef KESTRAVION_CHIP_TESTS_ON_EMULATED_CAMERA
            m_proxy->close();
#endif
            m_proxy->dispose();
        }
        ModelBackend::detach();
    }

    // transport: how the driver between back end and model behaves.
    void attach(std::shared_ptr<Model> model = std::make_shared<Model>(), ModelTransport transport = {})
    {
        m_model = std::move(model);
#ifdef KESTRAVION_CHIP_TESTS_ON_EMULATED_CAMERA
        ASSERT_TRUE(transport.checkSizes) << "the emulated driver checks sizes";
        ASSERT_EQ(rigCommand("release " + (transport.kernelRelease.empty() ? "-" : transport.kernelRelease)),
                  "ok");
        ASSERT_TRUE(replaceEmulatedBridge(m_model)) << "not under the emulation with an OV0570 camera";
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(v4l2BackendGUID, true);
        Core::NodeEvent event(nullptr);
        event.devicePath = emulatedBridgeNode;
        m_proxy->initialize(&event, nullptr);
        m_proxy->open();
        // Opening the node transfers nothing through the extension unit, so the model's log starts empty.
#else
        ModelBackend::attach(m_model, transport);
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true);
#endif
    }

    Model& model()
    {
        return *m_model;
    }
    IO::VideoDeviceProxy* proxy()
    {
        return m_proxy.get();
    }
    // The frames the model saw since the last call.
    Frames frames()
    {
        return m_model->takeFrames();
    }

private:
    std::shared_ptr<Model> m_model;
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

} // namespace Kestravion::Test
