// Fuzz target: the FX2 back end's USB side against a board whose every answer comes from the input: the
// device list, the device and configuration descriptors, the kernel driver and claim answers, vendor control
// transfers (failures, time-outs that repeat, short and empty answers) and bulk writes of any length (short,
// odd and failed transfers, stalls, cancellation). The board found has the last bulk IN endpoint of its
// descriptors; a transfer fails only with the plug-in exceptions of its kind; interface 0 is released after
// every bulk write, and nothing the back end took from libusb is left when it shuts down.
#include "plugin-framework/PluginException.h"
#include "plugins/backends/fx2/cUSBLibraryAdapter.h"

#include "FakeLibusb.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Kestravion;
namespace Board = Fuzz::FakeLibusb;
using Plugin::cUSBLibraryAdapter;

constexpr int s_maxOperations = 8;

// A control transfer of an arbitrary length into or out of a buffer of exactly that length.
void controlTransfer(cUSBLibraryAdapter& adapter, Fuzz::Answers& answers, bool in)
{
    const auto length = static_cast<std::uint16_t>(answers.value<std::uint16_t>() % 257);
    const std::uint8_t request = answers.byte();
    const auto value = answers.value<std::uint16_t>();
    std::vector<std::uint8_t> buffer(length);
    const int count = in ? adapter.controlRead(buffer.data(), length, request, value, 0)
                         : adapter.controlWrite(buffer.data(), length, request, value, 0);
    if (count < 0 || count > length)
        std::abort();
}

void bulkWrite(cUSBLibraryAdapter& adapter, Fuzz::Answers& answers)
{
    const int length = answers.value<std::uint16_t>() % 4097 - (answers.byte() % 32 == 0 ? 4097 : 0);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(std::max(length, 0)));
    try {
        adapter.bulkWrite(0x02, image.data(), length);
    } catch (const Plugin::PluginException&) {
        if (Board::claimedInterfaces() != 0)
            std::abort();
        throw;
    }
    if (Board::claimedInterfaces() != 0)
        std::abort();
}

// One operation; the kinds of failure it may raise are those the back end's contract names for it.
void operate(cUSBLibraryAdapter& adapter, Fuzz::Answers& answers)
{
    const std::uint8_t choice = answers.byte();
    if (choice & 0x80)
        adapter.requestAbort();
    else
        adapter.clearAbort();
    try {
        switch (choice % 3) {
        case 0:
            controlTransfer(adapter, answers, true);
            break;
        case 1:
            controlTransfer(adapter, answers, false);
            break;
        default:
            bulkWrite(adapter, answers);
            break;
        }
    } catch (const Plugin::PluginException& failure) {
        if (failure.type() != Plugin::PLUGIN_EXCEPTION_IO &&
            failure.type() != Plugin::PLUGIN_EXCEPTION_TIMEOUT)
            std::abort();
        throw;
    }
}

} // namespace

// Input: the bus and address of the board looked for, then the board's answers and the operations (a byte
// each: bit 7 raises the abort flag first; then a control read, a control write or a bulk write) in the
// order they are asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Board::begin(data + 2, size - 2, false);
    {
        cUSBLibraryAdapter adapter;
        adapter.initializeLibrary();
        bool opened = false;
        try {
            adapter.openDevice(data[0], data[1]);
            opened = true;
        } catch (const Plugin::PluginException& failure) {
            if (failure.type() != Plugin::PLUGIN_EXCEPTION_STREAMING || adapter.isOpen())
                std::abort();
        }
        if (opened && adapter.bulkInEndpoint() != Board::lastBulkInEndpoint())
            std::abort();
        for (int operation = 0; opened && operation < s_maxOperations && !Board::answers().exhausted();
             ++operation) {
            try {
                operate(adapter, Board::answers());
            } catch (const Plugin::PluginException&) {
                break;
            }
        }
        adapter.shutdown();
    }
    if (Board::openHandles() != 0 || Board::liveTransfers() != 0 || Board::claimedInterfaces() != 0)
        std::abort();
    Board::end();
    return 0;
}
