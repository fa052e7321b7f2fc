// What the OV0570 chip tests share: the OV0570 bridge model behind a real video device proxy, the chip object
// bound to it, and the frames of the bridge's protocol written as its tables give them.
#pragma once

#include "camera-model/OV0570BridgeModel.h"
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/support/BridgeModelTest.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

using CameraModel::OV0570BridgeModel;

inline constexpr unsigned int ovUnit = 6;

// Register frame bytes: index and widths in byte 0, address bytes 1-2 and 5-6, value bytes 3-4.
inline std::vector<uint8_t> registerBytes(uint8_t byte0, uint32_t address, uint16_t value)
{
    return {byte0,
            static_cast<uint8_t>(address),
            static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(value),
            static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 24)};
}

inline XUFrame registerWrite(uint8_t byte0, uint32_t address, uint16_t value)
{
    return CameraModel::sendFrame(ovUnit, 2, registerBytes(byte0, address, value));
}

// A read: the request (read flag set, value 0) written, then the echo with the value read back.
inline Frames registerRead(uint8_t byte0, uint32_t address, uint16_t value)
{
    const auto request = static_cast<uint8_t>(byte0 | 0x80);
    return {CameraModel::sendFrame(ovUnit, 2, registerBytes(request, address, 0)),
            CameraModel::recvFrame(ovUnit, 2, registerBytes(request, address, value))};
}

// The default model's TOF controller (entry 1) and USB back end (entry 0): 16-bit addresses and data.
inline constexpr uint8_t tofController = 0x01 | 1 << 5 | 1 << 4;
inline constexpr uint8_t usbBackend = 0x00 | 1 << 5 | 1 << 4;

inline XUFrame tofWrite(uint32_t address, uint16_t value)
{
    return registerWrite(tofController, address, value);
}

inline std::vector<uint8_t> eepromBytes(std::initializer_list<uint8_t> head)
{
    std::vector<uint8_t> bytes(head);
    bytes.resize(OV0570BridgeModel::eepromFrameSize, 0);
    return bytes;
}

inline XUFrame eepromSend(std::initializer_list<uint8_t> head)
{
    return CameraModel::sendFrame(ovUnit, 3, eepromBytes(head));
}

inline XUFrame eepromRecv(std::initializer_list<uint8_t> head)
{
    return CameraModel::recvFrame(ovUnit, 3, eepromBytes(head));
}

// The command registers the tests' chip objects are built with.
inline constexpr IO::OV0570Impl::CommandRegisters testCommandRegisters{0x3E, 0x58, 0x59, 0x1234};

// An OV0570 bridge model behind the model back end and an OV0570 chip object with the KV170v2 register map
// bound to it. Tests that need another model or another driver behaviour call start themselves before
// anything else.
class OV0570ChipTest : public BridgeModelTest<OV0570BridgeModel>
{
protected:
#ifdef KESTRAVION_CHIP_TESTS_ON_EMULATED_CAMERA
    // The cases whose driver lets any size through have no emulated road (support/BridgeModelTest.h).
    void SetUp() override
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name == "LengthOfZeroMakesASixtyFourByteRead" ||
            name == "FailedLengthQueryMakesASixtyFourByteRead")
            GTEST_SKIP() << "the emulated driver checks sizes, as the kernel's does";
    }
#endif

    ~OV0570ChipTest() override
    {
        if (m_chip)
            m_chip->dispose();
    }

    // chip: by default one with the KV170v2 register map and testCommandRegisters.
    void start(std::shared_ptr<OV0570BridgeModel> model, ModelTransport transport = {},
               std::unique_ptr<IO::OV0570Impl> chip = nullptr)
    {
        attach(std::move(model), transport);
        m_chip = chip ? std::move(chip)
                      : std::make_unique<IO::OV0570Impl>(std::make_unique<IO::KV170V2_register_map>(),
                                                         testCommandRegisters);
        m_chip->initialize(proxy());
    }
    void start()
    {
        start(std::make_shared<OV0570BridgeModel>());
    }

    IO::OV0570Impl& chip()
    {
        return *m_chip;
    }
    // Reads the control information and forgets its frames.
    void readControlInformation()
    {
        m_chip->getUSBBackendFirmwareVersion();
        model().clearFrames();
    }

private:
    std::unique_ptr<IO::OV0570Impl> m_chip;
};

} // namespace Kestravion::Test
