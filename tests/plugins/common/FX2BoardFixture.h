// What the FX2 depth nodes' suites share: an FPGA camera board model behind the model test back end, reached
// through a real device proxy and an FX2 channel whose firmware version is read once.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/SmartPtr.h"
#include "plugins/common/fx2/FX2RegisterAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// Camera: CameraModel::KV290BoardModel or MolbrinBoardModel, built from the fixture's arguments.
template <typename Camera>
class FX2BoardTest : public testing::Test
{
protected:
    template <typename... Arguments>
    explicit FX2BoardTest(Arguments... arguments)
        : camera(std::make_shared<Camera>(arguments...))
        , m_proxy(std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true))
    {
        ModelBackend::attachBoard(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(camera, &camera->board()));
        fx2.setProxy(m_proxy.get());
        fx2.readFirmwareVersion();
        camera->board().clearTransfers();
    }
    ~FX2BoardTest() override
    {
        m_proxy.reset();
        ModelBackend::detachBoard();
    }

    // Holds the board still while the case looks at it.
    std::unique_lock<std::mutex> holdBoard() { return std::unique_lock(ModelBackend::boardMutex()); }

    std::vector<CameraModel::FX2CameraBoardModel::Transfer> transfers()
    {
        const auto hold = holdBoard();
        return camera->board().transfers();
    }

    IO::VideoDeviceProxy* proxy() const { return m_proxy.get(); }

    std::shared_ptr<Camera> camera;
    Plugin::FX2RegisterAccess fx2;

private:
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

// A node of class Node over a Camera (KV290BoardModel, MolbrinBoardModel) behind the model back end: what a
// node suite looks at on the board, and the tear-down that disposes the node and detaches the board.
template <typename Camera, typename Node>
class FX2NodeTest : public testing::Test
{
protected:
    void attach(std::shared_ptr<Camera> model)
    {
        camera = std::move(model);
        ModelBackend::attachBoard(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(camera, &camera->board()));
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
        ModelBackend::detachBoard();
    }

    std::unique_lock<std::mutex> holdBoard() { return std::unique_lock(ModelBackend::boardMutex()); }

    // Forgets what the board saw so far.
    void clearBoard()
    {
        const auto hold = holdBoard();
        camera->controller().clearWrites();
        camera->board().clearTransfers();
    }

    // The controller registers written, in order, since the last clearBoard.
    std::vector<CameraModel::RegisterFile::Write> controllerWrites()
    {
        const auto hold = holdBoard();
        return camera->controller().writes();
    }

    std::vector<CameraModel::FX2CameraBoardModel::Transfer> transfers()
    {
        const auto hold = holdBoard();
        return camera->board().transfers();
    }

    std::shared_ptr<Camera> camera;
    Utils::SmartPtr<Node> node;
};

// The message of the plug-in failure of kind Failure that call raises, or "no failure".
template <typename Failure, typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "no failure";
}

} // namespace Kestravion::Test
