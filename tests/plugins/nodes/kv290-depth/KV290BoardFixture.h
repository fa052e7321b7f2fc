// What the KV290 node's suites share: a KV290 board model behind the model test back end, reached through a
// real device proxy and an FX2 channel.
#pragma once

#include "camera-model/KV290BoardModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "plugins/common/FX2RegisterAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace Kestravion::Test {

using CameraModel::KV290BoardModel;

class KV290BoardTest : public testing::Test
{
protected:
    // The firmware with the status byte and a controller above 0x1301 unless a case says otherwise.
    explicit KV290BoardTest(uint16_t firmwareVersion = 10, uint16_t controllerVersion = 0x1302)
        : camera(std::make_shared<KV290BoardModel>(firmwareVersion, controllerVersion))
        , m_proxy(std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true))
    {
        ModelBackend::attachBoard(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(camera, &camera->board()));
        fx2.setProxy(m_proxy.get());
        fx2.readFirmwareVersion();
    }
    ~KV290BoardTest() override
    {
        m_proxy.reset();
        ModelBackend::detachBoard();
    }

    // Holds the board still while the case looks at it.
    std::unique_lock<std::mutex> holdBoard() { return std::unique_lock(ModelBackend::boardMutex()); }

    std::shared_ptr<KV290BoardModel> camera;
    Plugin::FX2RegisterAccess fx2;

private:
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

} // namespace Kestravion::Test
