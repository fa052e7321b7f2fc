// What the VC0258 and VC0345 chip tests share: a chip bound to a bridge model behind a real video device
// proxy, command records and their cases, and the frames both bridges use for their own registers.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/RegisterFile.h"
#include "chips/support/ModelBackend.h"
#include "device-io/RegisterMap.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/SmartPtr.h"
#include "plugin-framework/UVCCommandRequest.h"
#include "plugin-framework/setI2CRegisterRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace Kestravion::Test {

using CameraModel::XUFrame;
using Frames = std::vector<XUFrame>;
using Writes = std::vector<CameraModel::RegisterFile::Write>;

// Both bridges answer on extension unit 4 and keep their own registers behind selector 4.
inline constexpr unsigned int vcUnit = 4;
inline constexpr unsigned int bridgeRegisterSelector = 4;

inline uint8_t lowByte(unsigned int value)
{
    return static_cast<uint8_t>(value);
}

inline uint8_t highByte(unsigned int value)
{
    return static_cast<uint8_t>(value >> 8);
}

// The last count writes, all of them when there are fewer.
inline Writes lastWrites(const Writes& writes, std::size_t count)
{
    return {writes.end() - static_cast<std::ptrdiff_t>(std::min(count, writes.size())), writes.end()};
}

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

// Two controller register commands with an I2C record between them, which a chip must skip: read as a UVC
// command, its fields would be prefix 1, address 6, value 2.
inline std::vector<Utils::SmartPtr<IO::xuRequest>> commandsAroundAnI2CRecord()
{
    return {uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 5, 1),
            Utils::SmartPtr<IO::xuRequest>(new IO::setI2CRegisterRequest(1, 6, 2, 1, 2)),
            uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 7, 3)};
}

// A UVC command and the controller writes it should make.
struct CommandCase
{
    const char* name;
    IO::UVCPrefix prefix;
    unsigned int address;
    unsigned int value;
    Writes controllerWrites;
};

inline void PrintTo(const CommandCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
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

// A Chip made with a register map and bound to the model's proxy for the length of the test.
template <typename Model, typename Chip>
class VCChipTest : public BridgeModelTest<Model>
{
protected:
    explicit VCChipTest(std::unique_ptr<IO::RegisterMap> registerMap)
        : m_chip(std::move(registerMap))
    {
        m_chip.initialize(this->proxy());
    }

    ~VCChipTest() override { m_chip.dispose(); }

    Chip& chip() { return m_chip; }

private:
    Chip m_chip;
};

} // namespace Kestravion::Test
