// Every operation of the video and audio device proxies against every kind of back-end failure: a time-out or
// I/O failure reaches the caller as the kind the operation's callers expect, or only as a WARNING line for
// closing and disabling; any other failure keeps its kind and message. The back end fails at once, so no case
// waits for a real time-out (the proxy tests have those).
#include "device-io/DeviceProxyTestSupport.h"
#include "device-io/RequestType.h"
#include "foundation/counting/MakeCounted.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::PluginExceptionType;
using Op = BackendOperation;

// What a failure becomes for the caller; none: it is only logged.
using Reaches = std::optional<PluginExceptionType>;

// The table below uses these four short names. A value is the kind the caller must catch, and the
// empty one means that no exception may get out.
constexpr Reaches Streaming = Plugin::PLUGIN_EXCEPTION_STREAMING;
constexpr Reaches Configuration = Plugin::PLUGIN_EXCEPTION_CONFIGURATION;
constexpr Reaches IOFailure = Plugin::PLUGIN_EXCEPTION_IO;
constexpr Reaches Logged = std::nullopt;

// The cast has no run-time check. It holds because the test builds the proxy from the row's
// backend field, so a row that names the audio back end but calls video() would be undefined
// behaviour.
IO::VideoDeviceProxy& video(IO::AVDeviceProxy& proxy)
{
    return static_cast<IO::VideoDeviceProxy&>(proxy);
}

IO::AudioDeviceProxy& audio(IO::AVDeviceProxy& proxy)
{
    return static_cast<IO::AudioDeviceProxy&>(proxy);
}

// One operation of one proxy: how to call it, where to script its failure, and what a time-out and
// an I/O failure must become. The other kinds need no column, because failuresFor() derives them.
struct ConversionRow
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores. Operations that both proxies have therefore carry a Video
    // or Audio prefix.
    const char* name;
    ImplType backend;
    Op operation;
    // Used only to build the text expected for a foreign exception, which starts with the name of
    // the request type.
    IO::RequestType request;
    // A plain function pointer, so the lambdas in the table can't capture anything and must make
    // their arguments themselves. It takes the base type so that one table can hold the calls of
    // both proxies.
    void (*call)(IO::AVDeviceProxy&);
    // An empty value here marks the whole row as logged, for the other kinds of failure too.
    Reaches timeout;
    // Also the expected outcome of a foreign exception, which counts as an I/O failure.
    Reaches io;
};

const ConversionRow conversionRows[] = {
        // The video proxy.
        {"VideoOpen", IMPL_TYPE_VIDEO_DEVICE, Op::Open, IO::RequestType_OPEN,
         [](IO::AVDeviceProxy& proxy) { proxy.open(); }, Streaming, Streaming},
        {"VideoClose", IMPL_TYPE_VIDEO_DEVICE, Op::Close, IO::RequestType_CLOSE,
         [](IO::AVDeviceProxy& proxy) { proxy.close(); }, Logged, Logged},
        {"VideoDisableStreaming", IMPL_TYPE_VIDEO_DEVICE, Op::DisableStreaming, IO::RequestType_DISABLE,
         [](IO::AVDeviceProxy& proxy) { proxy.disableStreaming(false); }, Logged, Logged},
        {"SetOutputFormat", IMPL_TYPE_VIDEO_DEVICE, Op::SetOutputFormat, IO::RequestType_OutputFormat,
         [](IO::AVDeviceProxy& proxy) {
             // One of the four operations whose two columns differ: a time-out becomes a streaming
             // failure, but an I/O failure keeps its own kind. The others are pausing, resuming
             // and the region of interest.
             video(proxy).setOutputFormat({3, 1});
         },
         Streaming, IOFailure},
        {"GetCameraControlRanges", IMPL_TYPE_VIDEO_DEVICE, Op::GetCameraControlRanges,
         IO::RequestType_GET_CAMERA_CONTROL_RANGES,
         [](IO::AVDeviceProxy& proxy) {
             CameraControlRanges ranges;
             video(proxy).getCameraControlRanges(ranges);
         },
         Configuration, Configuration},
        {"GetConfigurations", IMPL_TYPE_VIDEO_DEVICE, Op::GetConfigurations,
         IO::RequestType_GET_COLOR_CONFIGURATIONS,
         [](IO::AVDeviceProxy& proxy) {
             IO::VideoDeviceProxy::ColorConfigurationList configurations;
             video(proxy).getConfigurations(configurations);
         },
         Configuration, Configuration},
        {"EnableDepthStreaming", IMPL_TYPE_VIDEO_DEVICE, Op::EnableDepthStreaming,
         IO::RequestType_ENABLE_DEPTH,
         [](IO::AVDeviceProxy& proxy) {
             // The type of the empty pointer picks the depth overload of enableStreaming. No real
             // configuration is needed, since only the failure is compared.
             video(proxy).enableStreaming(Utils::SmartPtr<DepthBaseConfiguration>());
         },
         Streaming, Streaming},
        {"EnableColorStreaming", IMPL_TYPE_VIDEO_DEVICE, Op::EnableColorStreaming,
         IO::RequestType_ENABLE_COLOR,
         [](IO::AVDeviceProxy& proxy) {
             video(proxy).enableStreaming(Utils::SmartPtr<ColorConfiguration>(), CameraControls());
         },
         Streaming, Streaming},
        {"IsCameraControlAvailable", IMPL_TYPE_VIDEO_DEVICE, Op::IsCameraControlAvailable,
         IO::RequestType_IS_CAMERA_CONTROL_AVAILABLE,
         [](IO::AVDeviceProxy& proxy) { video(proxy).isCameraControlAvailable(IO::CAMERA_CONTROL_GAIN); },
         IOFailure, IOFailure},
        {"SetCameraControl", IMPL_TYPE_VIDEO_DEVICE, Op::SetCameraControl, IO::RequestType_SET_CAMERA_CONTROL,
         [](IO::AVDeviceProxy& proxy) {
             video(proxy).setCameraControl(IO::CAMERA_CONTROL_HUE, {5, 0});
         },
         Configuration, Configuration},
        {"Send", IMPL_TYPE_VIDEO_DEVICE, Op::Send, IO::RequestType_XUSEND,
         [](IO::AVDeviceProxy& proxy) {
             // An array and not a pointer, so sizeof gives the 2 bytes that are sent.
             unsigned char data[2] = {7, 8};
             video(proxy).send(6, 2, sizeof(data), data);
         },
         IOFailure, IOFailure},
        {"Recv", IMPL_TYPE_VIDEO_DEVICE, Op::Recv, IO::RequestType_XURECV,
         [](IO::AVDeviceProxy& proxy) {
             unsigned char data[2] = {};
             video(proxy).recv(6, 2, sizeof(data), data, true);
         },
         IOFailure, IOFailure},
        {"Len", IMPL_TYPE_VIDEO_DEVICE, Op::Len, IO::RequestType_XULEN,
         [](IO::AVDeviceProxy& proxy) { video(proxy).len(6, 2); }, IOFailure, IOFailure},
        {"ReadControlTransfer", IMPL_TYPE_VIDEO_DEVICE, Op::ReadControlTransfer,
         IO::RequestType_ReadControlTransfer,
         [](IO::AVDeviceProxy& proxy) {
             unsigned char buffer[4] = {};
             video(proxy).read(0xB0, 1, 2, buffer, sizeof(buffer));
         },
         IOFailure, IOFailure},
        {"WriteControlTransfer", IMPL_TYPE_VIDEO_DEVICE, Op::WriteControlTransfer,
         IO::RequestType_WriteControlTransfer,
         [](IO::AVDeviceProxy& proxy) {
             const unsigned char data[2] = {1, 2};
             video(proxy).write(0xB1, 1, 2, data, static_cast<unsigned short>(sizeof(data)));
         },
         IOFailure, IOFailure},
        {"WriteBulkTransfer", IMPL_TYPE_VIDEO_DEVICE, Op::WriteBulkTransfer,
         IO::RequestType_WriteBulkTransfer,
         [](IO::AVDeviceProxy& proxy) {
             const unsigned char data[3] = {1, 2, 3};
             // The overload without request, value and index is the bulk transfer. The one with
             // five arguments, used in the row above, is the control transfer.
             video(proxy).write(0x02, data, static_cast<int>(sizeof(data)));
         },
         IOFailure, IOFailure},
        {"PauseStreaming", IMPL_TYPE_VIDEO_DEVICE, Op::PauseStreaming, IO::RequestType_PauseStreaming,
         [](IO::AVDeviceProxy& proxy) { video(proxy).pauseStreaming(); }, Streaming, IOFailure},
        {"ResumeStreaming", IMPL_TYPE_VIDEO_DEVICE, Op::ResumeStreaming, IO::RequestType_ResumeStreaming,
         [](IO::AVDeviceProxy& proxy) { video(proxy).resumeStreaming(); }, Streaming, IOFailure},
        {"SetRegionOfInterest", IMPL_TYPE_VIDEO_DEVICE, Op::SetRegionOfInterest,
         IO::RequestType_RegionOfInterest,
         [](IO::AVDeviceProxy& proxy) {
             video(proxy).setRegionOfInterest({0, 0, 320, 240});
         },
         Streaming, IOFailure},
        // The audio proxy.
        {"AudioOpen", IMPL_TYPE_AUDIO_DEVICE, Op::Open, IO::RequestType_OPEN,
         [](IO::AVDeviceProxy& proxy) { proxy.open(); }, Streaming, Streaming},
        {"AudioClose", IMPL_TYPE_AUDIO_DEVICE, Op::Close, IO::RequestType_CLOSE,
         [](IO::AVDeviceProxy& proxy) { proxy.close(); }, Logged, Logged},
        {"AudioDisableStreaming", IMPL_TYPE_AUDIO_DEVICE, Op::DisableStreaming, IO::RequestType_DISABLE,
         [](IO::AVDeviceProxy& proxy) { proxy.disableStreaming(true); }, Logged, Logged},
        {"GetDefaultConfiguration", IMPL_TYPE_AUDIO_DEVICE, Op::GetDefaultConfiguration,
         IO::RequestType_GET_AUDIO_DEFAULT_CONFIGURATION,
         [](IO::AVDeviceProxy& proxy) {
             audio(proxy).getDefaultConfiguration(Utils::makeCounted<AudioConfiguration>());
         },
         Configuration, Configuration},
        {"EnableAudioStreaming", IMPL_TYPE_AUDIO_DEVICE, Op::EnableAudioStreaming,
         IO::RequestType_ENABLE_AUDIO,
         [](IO::AVDeviceProxy& proxy) {
             audio(proxy).enableStreaming(Utils::SmartPtr<AudioConfiguration>(), 0.5F, false);
         },
         Streaming, Streaming},
        {"SetInputMixerLevel", IMPL_TYPE_AUDIO_DEVICE, Op::SetInputMixerLevel,
         IO::RequestType_SET_AUDIO_LEVEL,
         [](IO::AVDeviceProxy& proxy) { audio(proxy).setInputMixerLevel(0.3F); }, Configuration,
         Configuration},
        {"SetMute", IMPL_TYPE_AUDIO_DEVICE, Op::SetMute, IO::RequestType_SET_AUDIO_MUTE,
         [](IO::AVDeviceProxy& proxy) { audio(proxy).setMute(true); }, Configuration, Configuration},
};

// googletest finds this by argument-dependent lookup when it prints the parameter. Without it the
// row would be shown as raw bytes, with pointer values that can change from run to run.
void PrintTo(const ConversionRow& row, std::ostream* stream)
{
    *stream << row.name;
}

// One failure of the back end and what the row makes of it.
struct Failure
{
    // Starts the message of the scripted failure, which makes the message differ from failure to
    // failure within a row.
    const char* label;
    std::optional<PluginExceptionType> kind; // none: a std::runtime_error
    Reaches reaches;
};

// Outside the known kinds: still a failure, never a success.
constexpr auto unknownKind = static_cast<PluginExceptionType>(42);

// Expands a row into six failures. For SetOutputFormat the time-out becomes a streaming failure,
// the I/O failure and the foreign exception become I/O failures, and the argument, not-supported
// and unknown kinds stay as they are. For VideoClose all six are only logged.
std::vector<Failure> failuresFor(const ConversionRow& row)
{
    // Only the time-out column is looked at, so a row must be logged in both columns or in
    // neither.
    const bool logged = !row.timeout.has_value();
    // For kinds without a column: they pass through unchanged, unless the operation swallows its
    // failures.
    const auto keep = [logged](PluginExceptionType kind) { return logged ? Logged : Reaches(kind); };
    return {
            {"time-out", Plugin::PLUGIN_EXCEPTION_TIMEOUT, row.timeout},
            {"I/O failure", Plugin::PLUGIN_EXCEPTION_IO, row.io},
            {"argument failure", Plugin::PLUGIN_EXCEPTION_ARGUMENT, keep(Plugin::PLUGIN_EXCEPTION_ARGUMENT)},
            {"not-supported failure", Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED,
             keep(Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED)},
            {"unknown kind", unknownKind, keep(unknownKind)},
            // Anything else a back end throws counts as an I/O failure of its request.
            {"foreign exception", std::nullopt, row.io},
    };
}

// Joins the proxy fixture with the table row as parameter; TEST_P needs both.
class ProxyFailureConversion : public ProxyTest, public testing::WithParamInterface<ConversionRow>
{};

TEST_P(ProxyFailureConversion, ReachesTheCallerAsTheOperationsKindOrAsAWarning)
{
    const ConversionRow& row = GetParam();
    // The outcome must not depend on the mode: a failure raised on the I/O thread has to reach the
    // caller just as one raised by a direct call does.
    for (const ProxyMode mode : {ProxyMode::Proxified, ProxyMode::Direct}) {
        // One proxy per mode takes all six failures in turn, so the test also shows that a failed
        // request leaves the proxy able to run the next one.
        std::unique_ptr<IO::AVDeviceProxy> proxy;
        // This choice is what makes the downcasts in video() and audio() valid.
        if (row.backend == IMPL_TYPE_VIDEO_DEVICE)
            proxy = makeVideoProxy(mode);
        else
            proxy = makeAudioProxy(mode);
        for (const Failure& failure : failuresFor(row)) {
            // For example "time-out of VideoClose on the I/O thread". Label, row and mode together
            // make the text unique, so the count of warnings below can't take in a warning from
            // another round.
            const std::string message = std::string(failure.label) + " of " + row.name +
                                        (proxified(mode) ? " on the I/O thread" : " on the caller's thread");
            SCOPED_TRACE(message);
            // A new script for each failure, so that no field is left over from the round before.
            OperationScript script;
            script.message = message;
            // Exactly one of the two is in force: either a kind is set, or it is empty and
            // foreignFailure is true.
            script.failure = failure.kind;
            script.foreignFailure = !failure.kind.has_value();
            // Must come before the call, which reads its behaviour from here. The proxy already
            // exists and meets a new script in each round.
            BackendScript::set(row.backend, row.operation, script);
            // A foreign exception carries the request type in front of its text.
            const std::string expected =
                    failure.kind ? message : IO::RequestType_toString(row.request) + ": " + message;

            if (!failure.reaches) {
                EXPECT_NO_THROW(row.call(*proxy));
                // Exactly one warning: the failure is neither lost nor logged twice.
                EXPECT_EQ(warningCount(expected), 1);
                continue;
            }
            try {
                row.call(*proxy);
                // Reached only if the call returned. The failure is not fatal, so the remaining
                // failures and the second mode still run.
                ADD_FAILURE() << "no exception";
            } catch (const Plugin::PluginException& caught) {
                // The optional has a value here, because the empty case left the round above.
                // Catching the base class by reference lets one handler take every plugin
                // exception and compare its kind at run time.
                EXPECT_EQ(caught.type(), *failure.reaches);
                EXPECT_EQ(caught.message(), expected);
            }
        }
    }
}

// The generator turns the row's name into the test's suffix, for example
// Operations/ProxyFailureConversion.(test)/VideoOpen, so a single operation can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Operations, ProxyFailureConversion, testing::ValuesIn(conversionRows),
                         [](const testing::TestParamInfo<ConversionRow>& info) { return info.param.name; });

} // namespace
} // namespace Kestravion::Test
