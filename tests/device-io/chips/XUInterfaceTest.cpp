// Tests of the extension-unit interface: binding, the transfers and the running of command lists.
#include "device-io/chips/OV0570ChipTestSupport.h"

#include "camera-model/BridgeModel.h"
#include "device-io/chips/XUInterface.h"
#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::FrameDirection;

// Notes the address of every UVC command it runs and fails those with the reset-FPGA prefix; its set-up
// writes one register frame.
class RecordingChip : public IO::XUInterface
{
public:
    // XUInterface::initialize runs this after binding the proxy, so send already has a device to
    // reach. The seven bytes are what the model logs as registerWrite(0x31, 0x10, 0x0001): the
    // value sits in bytes 2 and 3, high byte first.
    void setup() override
    {
        std::array<uint8_t, 7> frame = {0x31, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00};
        send(ovUnit, 2, frame.size(), frame.data());
    }

    void processCommand(Utils::SmartPtr<IO::xuRequest> command) override
    {
        // The cast is to a reference, so a record of another kind ends in std::bad_cast instead of
        // being noted with wrong fields.
        const auto& uvc = dynamic_cast<const IO::UVCCommandRequest&>(*command);
        // Noted before the prefix is looked at, so a command that fails still appears in ran.
        ran.push_back(uvc.address);
        if (uvc.prefix == IO::UVC_PREFIX_RESET_FPGA)
            throw Plugin::IOPluginException("command failed");
    }

    std::vector<uint32_t> ran;
};

class XUInterfaceTest : public BridgeModelTest<OV0570BridgeModel>
{
protected:
    XUInterfaceTest() { attach(); }

    // Runs before the base destructor drops the proxy. It also runs for a chip that was never
    // initialised or that the test has disposed itself, so dispose has to accept both.
    ~XUInterfaceTest() override { m_chip.dispose(); }

    RecordingChip m_chip;
};

TEST_F(XUInterfaceTest, InitializeRunsSetupWithTheProxyBound)
{
    m_chip.initialize(proxy());
    EXPECT_EQ(model().frames(), (Frames{registerWrite(0x31, 0x10, 0x0001)}));
}

TEST_F(XUInterfaceTest, TransfersPassThroughTheProxy)
{
    m_chip.initialize(proxy());
    // Drops the frame setup wrote, leaving only the transfers below in the log.
    model().clearFrames();

    // 0xB1 is 0x31 with the top bit set, which the model logs as a read of 0x31. With the
    // read-only flag false the buffer goes out first and then takes the answer: byte 3 comes back
    // as 0x01, the value setup wrote.
    std::array<uint8_t, 7> frame = {0xB1, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
    m_chip.recv(ovUnit, 2, frame.size(), frame.data(), false);
    EXPECT_EQ(frame, (std::array<uint8_t, 7>{0xB1, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(m_chip.len(ovUnit, 3), 33);
    EXPECT_EQ(model().takeFrames(),
              sequence({registerRead(0x31, 0x10, 0x0001), {CameraModel::lenFrame(ovUnit, 3, 33)}}));

    model().failNext(FrameDirection::Send, ovUnit, 2, EIO);
    try {
        m_chip.send(ovUnit, 2, frame.size(), frame.data());
        FAIL() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "failed to send SET_CUR command (Input/output error)");
    }
}

TEST_F(XUInterfaceTest, TransfersWhileUnboundFailCleanly)
{
    std::array<uint8_t, 7> frame{};
    EXPECT_THROW(m_chip.send(ovUnit, 2, frame.size(), frame.data()), Plugin::IOPluginException);
    m_chip.initialize(proxy());
    m_chip.dispose();
    // Unbound covers both ends of the binding: send is tried before initialize, recv and len after
    // dispose.
    EXPECT_THROW(m_chip.recv(ovUnit, 2, frame.size(), frame.data(), true), Plugin::IOPluginException);
    EXPECT_THROW(m_chip.len(ovUnit, 2), Plugin::IOPluginException);
}

TEST_F(XUInterfaceTest, EmptyListRunsNothing)
{
    const IO::XUInterface::CommandList empty;
    m_chip.processCommands(&empty);
    m_chip.processCommands(nullptr);
    EXPECT_TRUE(m_chip.ran.empty());
}

TEST_F(XUInterfaceTest, FailingCommandStopsTheList)
{
    const IO::XUInterface::CommandList commands = {
            uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1, 0),
            uvcCommand(IO::UVC_PREFIX_RESET_FPGA, 2, 0),
            uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 3, 0),
    };
    try {
        m_chip.processCommands(&commands);
        FAIL() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "command failed");
    }
    // Command 2 was noted and then threw; command 3 was never reached.
    EXPECT_EQ(m_chip.ran, (std::vector<uint32_t>{1, 2}));
}

} // namespace
} // namespace Kestravion::Test
