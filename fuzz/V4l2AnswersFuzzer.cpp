// Fuzz target: the V4L2 back end running a sequence of its operations (open, colour configurations, control
// ranges and writes, depth and colour enables, frame reads, disables, closes and extension-unit transfers) on
// a video node whose every answer comes from the input: formats and stream parameters, the buffers granted
// and their lengths, offsets and states, DQBUF records (index, bytes used, flags, sequence, time stamp),
// polls, format, size and interval lists, control queries with their ranges, and extension-unit lengths and
// contents, with failures anywhere between. Only the plug-in exceptions of the back end's contract leave an
// operation; a read answers 1, 0, -1 or 3, delivers no more bytes than asked and no byte from outside the
// mapping it dequeued, and takes a bounded number of buffers from the driver; a configuration is a known
// frame format at 25 or 30 frames a second; closing leaves no descriptor open and no buffer mapped. The
// target runs in the test sandbox, where the back end's plug-in library is installed.
//
// Slower by design: every input makes a back end of its own (so that no input's node state reaches the
// next), and most of its operations end in a plug-in exception, which costs more than the operation.
#include "device-io/CameraControlRequests.h"
#include "device-io/StreamingRequests.h"
#include "device-io/xuProxyRequest.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/v4l2/V4l2Impl.h"

#include "FakeV4l2Kernel.h"
#include "OperationRun.h"
#include "SandboxedFuzzer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;
using Fuzz::Answers;
using Fuzz::FakeV4l2Kernel;
using Plugin::V4l2Impl;

constexpr const char* s_releases[] = {"6.1.0-18-amd64", "3.13.0", "2.6.32", "2.6.26"};
constexpr FrameFormat s_formats[] = {FRAME_FORMAT_VGA,   FRAME_FORMAT_QVGA, FRAME_FORMAT_KV150,
                                     FRAME_FORMAT_WHVGA, FRAME_FORMAT_HVGA, FRAME_FORMAT_QQVGA};
constexpr Fuzz::OperationLimits s_limits{16, 2};
// A read takes at most every buffer of the largest table a driver may grant (each holding a frame from
// before the stream's first read, given back unread), and then its frame.
constexpr int s_maxDequeuesPerRead = VIDEO_MAX_FRAME + 1;

FrameFormat formatOf(Answers& answers)
{
    return s_formats[answers.pick(std::size(s_formats))];
}

void readFrame(V4l2Impl& backend, FakeV4l2Kernel& kernel, Answers& answers)
{
    const int size = answers.value<std::uint16_t>() % 8192;
    // Exactly size bytes, and a buffer all the same when size is 0.
    const auto destination = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    long long timestamp = 0;
    int bytes = -1;
    kernel.resetDequeues();
    const int result = backend.readBuffer(destination.get(), size, &timestamp, &bytes);
    if (result != -1 && result != 0 && result != 1 && result != 3)
        std::abort();
    if (result == 1 && (bytes < 0 || bytes > size))
        std::abort();
    if (kernel.dequeues() > s_maxDequeuesPerRead)
        std::abort();
}

void checkConfigurations(const IO::getColorConfigurationsRequest& request)
{
    for (const auto& configuration : request.configurations()) {
        const int rate = configuration->getFramerate();
        if ((rate != 25 && rate != 30) || configuration->getFrameFormat() == FRAME_FORMAT_UNKNOWN)
            std::abort();
    }
    if (request.configurations().size() % 3 != 0)
        std::abort();
}

void rangesOf(V4l2Impl& backend, Answers& answers)
{
    CameraControlRanges ranges{};
    const auto requested = answers.value<std::uint16_t>();
    for (std::size_t index = 0; index < CameraControlRanges::COUNT; ++index) {
        ranges.ranges[index].requested = (requested >> index) & 1;
        ranges.ranges[index].min = 7;
    }
    auto request = Utils::makeCounted<IO::getCameraControlRangesRequest>(&backend, ranges);
    backend.getCameraControlRanges(request.get());
    // A record that was not asked for comes back as it went.
    for (std::size_t index = 0; index < CameraControlRanges::COUNT; ++index) {
        if (!ranges.ranges[index].requested && !(request->ranges().ranges[index] == ranges.ranges[index]))
            std::abort();
    }
}

void operate(V4l2Impl& backend, FakeV4l2Kernel& kernel, Answers& answers)
{
    switch (answers.pick(11)) {
    case 0:
        backend.open(nullptr);
        break;
    case 1: {
        auto request = Utils::makeCounted<IO::getColorConfigurationsRequest>(&backend);
        backend.getConfigurations(request.get());
        checkConfigurations(*request);
        break;
    }
    case 2:
        rangesOf(backend, answers);
        break;
    case 3: {
        const auto control = static_cast<IO::CameraControlsEnum>(answers.byte() % 14);
        const auto value = answers.value<std::int32_t>();
        const auto mode = static_cast<std::int32_t>(answers.byte() % 6) - 1;
        backend.setCameraControl(Utils::makeCounted<IO::setCameraControlRequest>(
                                         &backend, control, IO::CameraControlValue{value, mode})
                                         .get());
        break;
    }
    case 4: {
        const FrameFormat format = formatOf(answers);
        auto configuration = Utils::makeCounted<DepthConfiguration>(
                format, answers.byte() % 64, DepthConfiguration::CameraMode(0), true,
                Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
        backend.enableStreaming(Utils::makeCounted<IO::enableDepthRequest>(&backend, configuration).get());
        break;
    }
    case 5: {
        const FrameFormat format = formatOf(answers);
        const int rate = answers.byte() % 64;
        const auto compression = static_cast<CompressionType>(answers.byte() % 3);
        auto configuration =
                Utils::makeCounted<ColorConfiguration>(format, rate, POWER_LINE_FREQUENCY_50HZ, compression);
        CameraControls controls;
        controls.exposureAuto = answers.byte() % 5;
        controls.whiteBalanceAuto = answers.byte() & 1;
        backend.enableStreaming(
                Utils::makeCounted<IO::enableColorRequest>(&backend, configuration, controls).get());
        break;
    }
    case 6:
    case 7:
        readFrame(backend, kernel, answers);
        break;
    case 8:
        backend.disableStreaming(Utils::makeCounted<IO::disableRequest>(&backend, answers.byte() & 1).get());
        break;
    case 9:
        backend.close(nullptr);
        break;
    default: {
        const std::uint8_t selector = answers.byte();
        std::vector<std::uint8_t> data(answers.byte() % 64);
        if (selector & 0x80) {
            auto request = Utils::makeCounted<IO::xuLenRequest>(&backend, 6u, selector & 0x7F);
            backend.len(request.get());
        } else if (selector & 0x40) {
            backend.send(Utils::makeCounted<IO::xuSendRequest>(&backend, 6u, selector & 0x3F,
                                                               static_cast<uint32_t>(data.size()),
                                                               data.data())
                                 .get());
        } else {
            // Read only: a write first would wait 5 ms for the read-back.
            backend.recv(Utils::makeCounted<IO::xuRecvRequest>(&backend, 6u, selector & 0x3F,
                                                               static_cast<uint32_t>(data.size()),
                                                               data.data(), true)
                                 .get());
        }
        break;
    }
    }
}

} // namespace

// The back end is a plug-in object: its library must be installed.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    Fuzz::enterSandbox(*argv, Plugin::v4l2BackendGUID);
    return 0;
}

// Input: the kernel release (a byte: 6.1.0, 3.13.0, 2.6.32 or the refused 2.6.26), then the operations and
// the node's answers in the order they are asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Answers answers(data + 1, size - 1);
    FakeV4l2Kernel kernel(answers, s_releases[data[0] % std::size(s_releases)]);
    Utils::SmartPtr<V4l2Impl> backend;
    try {
        backend = Utils::makeCounted<V4l2Impl>(kernel);
    } catch (const Plugin::PluginException& failure) {
        if (failure.type() != Plugin::PLUGIN_EXCEPTION_INITIALIZATION)
            std::abort();
        return 0;
    }
    Core::NodeEvent event(nullptr);
    event.devicePath = "/dev/video0";
    backend->initialize(&event, nullptr);
    Fuzz::runOperations(answers, s_limits,
                        {Plugin::PLUGIN_EXCEPTION_STREAMING, Plugin::PLUGIN_EXCEPTION_CONFIGURATION,
                         Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED, Plugin::PLUGIN_EXCEPTION_IO},
                        [&] { operate(*backend, kernel, answers); });
    backend->close(nullptr);
    if (kernel.openNodes() != 0 || kernel.mappings() != 0)
        std::abort();
    return 0;
}
