// Fuzz target: the FX2 back end's frame reader against a board whose bulk IN transfers complete as the input
// says: whole, short, odd or empty, timed out, stalled, overflowing, failed, gone, or with submissions that
// fail between them. Once the reader has taken every answer, two frames are read, of the whole frame or of
// a region; a delivered frame is a whole transfer that fits the caller's buffer, and stopping the reader
// gives every transfer and interface 0 back.
//
// Slower by design: the reader is a thread of the back end's own, started and stopped for each input, since
// its four transfer slots and the frame it delivered last would otherwise carry one input's answers into the
// next.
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

// A frame rate whose frame time-out is 0 ms: a read after the answers takes what came, without waiting.
constexpr int s_noWaitFramesPerSecond = 2000;
// The bound for the reader to take every answer; past it the reader is stuck.
constexpr int s_answerWaitMs = 5000;

// The frame of a region of interest, or of the whole transfer.
struct FrameShape
{
    RegionOfInterestInternal region;
    FourCC pixelFormat;
    int32_t width = 0;
    int32_t height = 0;
    std::size_t destinationBytes = 0;
};

FrameShape shapeOf(const std::uint8_t* settings, int transferBytes)
{
    FrameShape shape;
    if ((settings[0] & 1) == 0) {
        // The whole frame: one row of the transfer's bytes at one byte a pixel.
        shape.width = transferBytes;
        shape.height = 1;
        shape.region = {0, 0, transferBytes, 1};
        shape.pixelFormat = FourCC{0, false, 1};
        shape.destinationBytes = static_cast<std::size_t>(transferBytes);
        return shape;
    }
    shape.width = 8 * (1 + settings[1] % 16);
    shape.height = 1 + settings[2] % 16;
    shape.pixelFormat = FourCC{0, false, 2 * (1 + settings[3] % 2)};
    shape.region = {settings[1] % 64, settings[2] % 16, settings[3] % 64, 1 + settings[0] / 16};
    shape.destinationBytes = static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height) *
                             static_cast<std::size_t>(shape.pixelFormat.bytesPerPixel);
    return shape;
}

void readTwice(cUSBLibraryAdapter& adapter, const FrameShape& shape, int transferBytes)
{
    std::vector<std::uint8_t> destination(shape.destinationBytes);
    for (int read = 0; read < 2; ++read) {
        int count = -1;
        const auto result = adapter.readFrame(destination.data(), static_cast<int>(destination.size()), count,
                                              shape.region, shape.pixelFormat, shape.width, shape.height);
        if (result == cUSBLibraryAdapter::FRAME_DELIVERED ? count != transferBytes : count != 0)
            std::abort();
    }
}

} // namespace

// Input: the transfer size (two bytes, 1 to 4096), four bytes of frame shape (bit 0 of the first: a region
// of interest), the bus and address of the board, then the board's answers in the order they are asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t header = 8;
    if (size < header)
        return 0;
    const int transferBytes = 1 + (data[0] | data[1] << 8) % 4096;
    const FrameShape shape = shapeOf(data + 2, transferBytes);
    Board::begin(data + header, size - header, true);
    {
        cUSBLibraryAdapter adapter;
        adapter.initializeLibrary();
        try {
            adapter.openDevice(data[6], data[7]);
            adapter.startReader(adapter.bulkInEndpoint(), transferBytes);
            adapter.setFrameRate(s_noWaitFramesPerSecond);
            if (!Board::waitUntilAnswered(s_answerWaitMs))
                std::abort();
            readTwice(adapter, shape, transferBytes);
            adapter.stopReader();
            if (Board::claimedInterfaces() != 0 || Board::liveTransfers() != 0)
                std::abort();
        } catch (const Plugin::PluginException& failure) {
            // The board was not found or its interface not claimed: nothing streams.
            if (failure.type() != Plugin::PLUGIN_EXCEPTION_STREAMING &&
                failure.type() != Plugin::PLUGIN_EXCEPTION_CONFIGURATION)
                std::abort();
        }
        adapter.shutdown();
    }
    if (Board::openHandles() != 0 || Board::liveTransfers() != 0 || Board::claimedInterfaces() != 0)
        std::abort();
    Board::end();
    return 0;
}
