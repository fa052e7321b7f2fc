// Fuzz target: the chip classes of the UVC bridges (OV0570 with and without its register map, VC0258, VC0345)
// running a sequence of their operations against an extension unit whose every answer comes from the input:
// the control lengths, the contents of the control information, register frames, EEPROM, DMA and ROM frames,
// and failed transfers between them. Only plug-in exceptions may leave an operation, and no operation reads
// or writes past the buffers it is given (each exactly as long as asked). The operations that wait in real
// time between their requests (controller writes of the VC0258, every command of the VC0345, the OV0570's
// FPGA reset) are left out: their answers are those of the operations here.
#include "device-io/chips/OV0570Impl.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0258Impl.h"
#include "device-io/chips/VC0345Impl.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include "FuzzAnswers.h"
#include "OperationRun.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace Kestravion;
using Fuzz::Answers;

// The extension unit of the chip under test. Every transfer first takes one byte: one in 32 fails the
// transfer as the back end fails it; a recv then takes the whole control's bytes, and a len a 32-bit length.
// Once the input is used up every transfer fails.
template <typename Chip>
class AnsweringChip : public Chip
{
public:
    template <typename... Arguments>
    explicit AnsweringChip(Answers& answers, Arguments&&... arguments)
        : Chip(std::forward<Arguments>(arguments)...)
        , m_answers(answers)
    {}

    void send(unsigned int, unsigned long, unsigned long, void*) override
    {
        transferOrFail("failed to send SET_CUR command (Broken pipe)");
    }

    void recv(unsigned int unit, unsigned long selector, unsigned long size, void* data,
              bool readOnly) override
    {
        if (!readOnly)
            send(unit, selector, size, data);
        transferOrFail("failed to send GET_CUR command (Broken pipe)");
        if (m_answers.left() < size)
            throw Plugin::IOPluginException("failed to send GET_CUR command (No such device)");
        m_answers.take(data, size);
    }

    int len(unsigned int, unsigned long) override
    {
        transferOrFail("failed to get control length command (Broken pipe)");
        return m_answers.value<int32_t>();
    }

private:
    void transferOrFail(const char* failure)
    {
        if (m_answers.exhausted() || m_answers.byte() % 32 == 0)
            throw Plugin::IOPluginException(failure);
    }

    Answers& m_answers;
};

// A buffer of exactly the length asked for, so that a write past it is caught.
std::vector<uint8_t> exactBuffer(uint32_t length)
{
    return std::vector<uint8_t>(length);
}

// A bridge memory read of an arbitrary range: refused when it does not lie in the 64 KiB, else exactly as
// long as asked.
template <typename Read>
void checkMemoryRead(uint32_t length, Read read)
{
    const std::vector<uint8_t> bytes = read();
    if (bytes.size() != length)
        std::abort();
}

void commandOf(IO::XUInterface& chip, Answers& answers, std::initializer_list<IO::UVCPrefix> prefixes)
{
    const IO::UVCPrefix prefix = *(prefixes.begin() + answers.pick(prefixes.size()));
    const auto address = answers.value<uint32_t>();
    const auto value = answers.value<uint32_t>();
    chip.processCommand(Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value));
}

void runOV0570(AnsweringChip<IO::OV0570Impl>& chip, Answers& answers)
{
    switch (answers.pick(12)) {
    case 0:
        chip.getTOFControllerRegister(answers.value<uint32_t>());
        break;
    case 1:
        chip.getUSBBackendRegisterLocked(answers.value<uint32_t>());
        break;
    case 2:
        chip.getRGBSensorRegister(answers.byte());
        break;
    case 3: {
        const uint8_t device = answers.byte();
        chip.getI2c(device, answers.value<uint32_t>(), 1, 2, false);
        break;
    }
    case 4:
        chip.getUSBBackendFirmwareVersion();
        break;
    case 5:
        chip.getTOFControllerFirmwareVersionLocked();
        break;
    case 6: {
        const auto start = answers.value<uint16_t>();
        const auto length = answers.value<uint16_t>();
        checkMemoryRead(length, [&] { return chip.getUSBBackendConfigurationLocked(start, length); });
        break;
    }
    case 7: {
        const auto start = answers.value<uint32_t>();
        const auto length = answers.value<uint16_t>() % 512;
        std::vector<uint8_t> bytes = exactBuffer(length);
        chip.getUSBBackendFirmware(start, bytes.data(), length);
        break;
    }
    case 8: {
        const auto start = answers.value<uint16_t>();
        const auto length = answers.value<uint16_t>() % 512;
        const std::vector<uint8_t> bytes = exactBuffer(length);
        chip.setUSBBackendFirmware(start, bytes.data(), length);
        break;
    }
    case 9:
        chip.syncFPGA();
        break;
    case 10: {
        const uint8_t device = answers.byte();
        chip.setI2cLocked(device, answers.value<uint32_t>(), answers.value<uint32_t>(), 1, 1, false);
        break;
    }
    default:
        commandOf(chip, answers,
                  {IO::UVC_PREFIX_BRIDGE_REGISTER, IO::UVC_PREFIX_CONTROLLER_REGISTER, IO::UVC_PREFIX_ADC,
                   IO::UVC_PREFIX_SET_STROBE_BITS, IO::UVC_PREFIX_RESET_STROBE_BITS, IO::UVC_PREFIX_SYNC_FPGA,
                   IO::UVC_PREFIX_SLEEP});
        break;
    }
}

// What the two VC bridges share.
bool runVCBridge(IO::VCBridge& chip, Answers& answers, std::size_t operation)
{
    switch (operation) {
    case 0:
        chip.getTOFControllerRegisterLocked(answers.value<uint32_t>());
        return true;
    case 1:
        chip.getUSBBackendRegisterLocked(answers.value<uint16_t>());
        return true;
    case 2:
        chip.getUSBBackendFirmwareVersionLocked();
        return true;
    case 3:
        chip.getTOFControllerFirmwareVersionLocked();
        return true;
    case 4: {
        const auto start = answers.value<uint32_t>();
        const auto length = answers.value<uint16_t>() % 1024;
        checkMemoryRead(length, [&] { return chip.getUSBBackendFirmwareLocked(start, length); });
        return true;
    }
    case 5: {
        const auto start = answers.value<uint16_t>();
        const auto length = answers.value<uint16_t>() % 1024;
        std::vector<uint8_t> bytes = exactBuffer(length);
        chip.getUSBBackendConfigurationLocked(start, bytes.data(), length);
        return true;
    }
    case 6: {
        const auto address = answers.value<uint16_t>();
        chip.setUSBBackendRegisterLocked(address, answers.byte());
        return true;
    }
    default:
        return false;
    }
}

void runVC0258(AnsweringChip<IO::VC0258Impl>& chip, Answers& answers)
{
    const std::size_t operation = answers.pick(10);
    if (runVCBridge(chip, answers, operation))
        return;
    switch (operation) {
    case 7: {
        const auto address = answers.value<uint16_t>();
        const unsigned int length = answers.byte() % 40;
        std::vector<uint8_t> bytes = exactBuffer(length);
        chip.getDMAData(address, bytes.data(), length);
        break;
    }
    case 8: {
        const uint8_t device = answers.byte();
        const auto address = answers.value<uint32_t>();
        const uint8_t widths = answers.byte();
        chip.getI2cLocked(device, address, widths % 3, (widths >> 2) % 4, widths & 0x10);
        break;
    }
    default: {
        const uint8_t device = answers.byte();
        const auto address = answers.value<uint32_t>();
        const auto value = answers.value<uint32_t>();
        const uint8_t widths = answers.byte();
        chip.setI2cLocked(device, address, value, widths % 3, (widths >> 2) % 4, widths & 0x10);
        break;
    }
    }
}

void runVC0345(AnsweringChip<IO::VC0345Impl>& chip, Answers& answers)
{
    const std::size_t operation = answers.pick(11);
    if (runVCBridge(chip, answers, operation))
        return;
    switch (operation) {
    case 7:
        chip.getROMData8(answers.value<uint16_t>());
        break;
    case 8: {
        const auto address = answers.value<uint32_t>();
        chip.setTOFControllerRegisterLocked(address, answers.value<uint32_t>());
        break;
    }
    case 9:
        chip.setStrobeLocked(answers.byte() % 24);
        break;
    default:
        chip.setUFrames(answers.value<uint32_t>());
        break;
    }
}

// The first failure ends the input: what a chip does after a failed transfer is what a fresh chip does (the
// failure leaves nothing cached).
constexpr Fuzz::OperationLimits s_limits{12, 1};

// Runs operations until the input is used up; each may fail with a plug-in exception: a refused range or
// answer, or a failed transfer, the kinds the nodes report.
template <typename Chip, typename Run>
void runAll(Chip& chip, Answers& answers, Run run)
{
    Fuzz::runOperations(answers, s_limits,
                        {Plugin::PLUGIN_EXCEPTION_IO, Plugin::PLUGIN_EXCEPTION_ARGUMENT,
                         Plugin::PLUGIN_EXCEPTION_CONFIGURATION, Plugin::PLUGIN_EXCEPTION_INVALID_OPERATION},
                        [&] { run(chip, answers); });
}

constexpr IO::OV0570Impl::CommandRegisters s_kv160Registers{0x2F, 0x30, 0x31, 0x0E};

// A register map as the chip classes get it, a copy of one made once: filling a map's strobe table anew took
// a tenth of a run. The copy starts with the empty cache of a new map.
template <typename Map>
std::unique_ptr<IO::RegisterMap> freshMap()
{
    static const Map made;
    return std::make_unique<Map>(made);
}

} // namespace

// Input: the chip (first byte), then the operations and the answers in the order they are asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Answers answers(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        AnsweringChip<IO::OV0570Impl> chip(answers, freshMap<IO::KV160_register_map>(), s_kv160Registers);
        runAll(chip, answers, runOV0570);
        break;
    }
    case 1: {
        // The colour node's object: no register map, no command registers.
        AnsweringChip<IO::OV0570Impl> chip(answers);
        runAll(chip, answers, runOV0570);
        break;
    }
    case 2: {
        AnsweringChip<IO::VC0258Impl> chip(answers, freshMap<IO::KV170_register_map>());
        runAll(chip, answers, runVC0258);
        break;
    }
    default: {
        AnsweringChip<IO::VC0345Impl> chip(answers, freshMap<IO::KV150_register_map>());
        runAll(chip, answers, runVC0345);
        break;
    }
    }
    return 0;
}
