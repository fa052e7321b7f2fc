// What the VC0258 and VC0345 chip tests share: a chip bound to a bridge model behind a real video device
// proxy, command records and their cases, and the frames both bridges use for their own registers.
#pragma once

#include "camera-model/RegisterFile.h"
#include "device-io/chips/RegisterMap.h"
#include "device-io/chips/support/BridgeModelTest.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace Kestravion::Test {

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

// Two controller register commands with an I2C record between them, which a chip must skip: read as a UVC
// command, its fields would be prefix 1, address 6, value 2.
inline std::vector<Utils::SmartPtr<IO::xuRequest>> commandsAroundAnI2CRecord()
{
    return {uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 5, 1),
            Utils::makeCounted<IO::setI2CRegisterRequest>(1, 6, 2, 1, 2),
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

// A Chip made with a register map and bound to a default Model's proxy for the length of the test.
template <typename Model, typename Chip>
class VCChipTest : public BridgeModelTest<Model>
{
protected:
    explicit VCChipTest(std::unique_ptr<IO::RegisterMap> registerMap)
        : m_chip(std::move(registerMap))
    {
        this->attach();
        m_chip.initialize(this->proxy());
    }

    ~VCChipTest() override { m_chip.dispose(); }

    Chip& chip() { return m_chip; }

private:
    Chip m_chip;
};

} // namespace Kestravion::Test
