// The colour node server over the camera kit's colour plug-in: camera controls as one table, configurations
// (on the fly, restarts, roll-back of failures), per-context outputs, sizing and delivery of samples.
#include <Kestravion/Device.h>

#include "core/ColorAudioNodes.h"
#include "core/SharedMemoryScope.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Kestravion::Test {
namespace {

using Core::ColorControl;
using Op = NodeOperation;
using Config = ColorNodeValues::Configuration;

// The main camera's default first.
const Config vga30at60{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2};
const Config vga30at50{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2};
const Config vga15at50{FRAME_FORMAT_VGA, 15, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2};
const Config wxga30at50{FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG};

std::string nameOf(const Config& configuration)
{
    return ColorConfiguration(configuration.frameFormat, configuration.framerate,
                              configuration.powerLineFrequency, configuration.compression)
            .getName();
}

std::vector<std::string> argumentsOf(Op operation)
{
    std::vector<std::string> arguments;
    for (const NodeCall& call : NodeScript::calls(IMPL_TYPE_COLOR_NODE, operation))
        arguments.push_back(call.arguments);
    return arguments;
}

// Every control's range, as the kit's plug-in reports them unless a test scripts others.
CameraControlRanges rangesOf(CameraControlRange range)
{
    CameraControlRanges ranges;
    for (CameraControlRange& one : ranges.ranges)
        one = range;
    return ranges;
}

// A colour node of the main kit camera, without device server unless a test gives one, and three
// contexts: the controlling one and two others.
class ColorNodeServerTest : public CameraKitTest
{
protected:
    ~ColorNodeServerTest() override
    {
        for (NotedContext* context : {&controller, &other, &third})
            context->dispose();
        if (node)
            node->close();
    }

    void open(Core::DeviceServer* device = nullptr, bool realProcessor = false)
    {
        node = Utils::makeCounted<TestColorNode>(device, realProcessor);
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
        node->changes.take();
    }

    void stream(NotedContext& context)
    {
        if (!node->isStreamingFor(&context)) {
            if (&context != &controller)
                context.registerNode(node.get());
            node->startStreaming(&context);
        }
    }

    int startCount() { return static_cast<int>(argumentsOf(Op::StartStreaming).size()); }

    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext other;
    NotedContext third;
    Utils::SmartPtr<TestColorNode> node;
};

// --- Camera controls ---

struct ControlRow
{
    ColorControl control;
    // What a controlling context's set of value sends with the kit's defaults (every control available,
    // -10 to 100 step 5, default 50, both auto modes on).
    int value;
    std::string sent;
    // The support message when the device lacks the control (or its auto mode).
    std::string unsupported;
};

const ControlRow controlRows[] = {
        {ColorControl::Brightness, 55, "control 0 value 55 mode 0",
         "Brightness is not supported by this device"},
        {ColorControl::Contrast, 55, "control 1 value 55 mode 0", "Contrast is not supported by this device"},
        {ColorControl::Saturation, 55, "control 2 value 55 mode 0",
         "Saturation is not supported by this device"},
        {ColorControl::Hue, 55, "control 3 value 55 mode 0", "Hue is not supported by this device"},
        {ColorControl::Gamma, 55, "control 4 value 55 mode 0", "Gamma is not supported by this device"},
        {ColorControl::WhiteBalance, 55, "control 5 value 55 mode 1",
         "WhiteBalance is not supported by this device"},
        {ColorControl::Sharpness, 55, "control 6 value 55 mode 0",
         "Sharpness is not supported by this device"},
        {ColorControl::Gain, 55, "control 12 value 55 mode 0", "Gain is not supported by this device"},
        {ColorControl::Exposure, 55, "control 7 value 55 mode 2", "Exposure is not supported by this device"},
        {ColorControl::ExposureAuto, 1, "control 7 value 55 mode 1",
         "ExposureAuto is not supported by this device"},
        {ColorControl::WhiteBalanceAuto, 0, "control 5 value 55 mode 0",
         "WhiteBalanceAuto is not supported by this device"},
};

TEST_F(ColorNodeServerTest, EachControlGoesToThePlugInWithItsIdAndTheOtherHalfOfItsPair)
{
    open();
    for (const ControlRow& row : controlRows) {
        const char* property = Core::colorControlRow(row.control).property;
        SCOPED_TRACE(property);
        NodeScript::clearCalls();
        node->setControl(&controller, row.control, row.value);
        EXPECT_EQ(argumentsOf(Op::SetCameraControl), std::vector<std::string>{row.sent});
        EXPECT_EQ(node->getControl(&other, row.control), row.value);
        EXPECT_EQ(node->changes.take(), std::vector<std::string>{property});
        // The same value again: nothing reaches the device, nothing is raised.
        node->setControl(&controller, row.control, row.value);
        EXPECT_EQ(argumentsOf(Op::SetCameraControl).size(), 1u);
        EXPECT_TRUE(node->changes.take().empty());
    }
}

TEST_F(ColorNodeServerTest, EachControlRefusesWhatTheDeviceLacksAndReadsAsReadOnly)
{
    CameraControlRange missing;
    missing.min = -10;
    missing.max = 100;
    missing.step = 5;
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetCameraControlRanges,
                    OperationScript().answers(rangesOf(missing)));
    open();
    for (const ControlRow& row : controlRows) {
        SCOPED_TRACE(Core::colorControlRow(row.control).property);
        expectFailure<InvalidOperationException>(
                [&] { node->setControl(&controller, row.control, row.value); }, row.unsupported);
        EXPECT_TRUE(node->controlIsReadOnly(&controller, row.control));
    }
    expectFailure<InvalidOperationException>([&] { node->setExposureAutoPriority(&controller, false); },
                                             "ExposureAutoPriority is not supported by this device");
    EXPECT_TRUE(argumentsOf(Op::SetCameraControl).empty());
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(ColorNodeServerTest, ExposureAutoPriorityIsNeverWritten)
{
    open();
    for (const bool value : {false, true}) {
        expectFailure<InvalidOperationException>([&] { node->setExposureAutoPriority(&controller, value); },
                                                 "ExposureAutoPriority is read-only on this device");
        EXPECT_THROW(node->setExposureAutoPriority(&other, value), UnauthorizedAccessException);
    }
    EXPECT_TRUE(node->exposureAutoPriorityIsReadOnly(&controller));
    EXPECT_FALSE(node->getExposureAutoPriority(&controller));
    EXPECT_TRUE(argumentsOf(Op::SetCameraControl).empty());
}

// A range default off the grid shows the order of the tests: plain controls test the range before they
// compare, white balance and exposure compare first.
TEST_F(ColorNodeServerTest, PlainControlsTestTheRangeFirstWhiteBalanceAndExposureCompareFirst)
{
    CameraControlRange offGrid;
    offGrid.requested = offGrid.available = offGrid.autoAvailable = true;
    offGrid.min = 0;
    offGrid.max = 255;
    offGrid.step = 10;
    offGrid.defaultValue = 55;
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetCameraControlRanges,
                    OperationScript().answers(rangesOf(offGrid)));
    open();
    for (const ColorControl plain : {ColorControl::Brightness, ColorControl::Sharpness}) {
        expectFailure<ArgumentException>([&] { node->setControl(&controller, plain, 55); },
                                         std::string("argument \"") + Core::colorControlRow(plain).parameter +
                                                 "\": out of range (min: 0, max: 255, step: 10): asked 55");
    }
    node->setWhiteBalance(&controller, 55);
    node->setExposure(&controller, 55);
    for (const ColorControl control : {ColorControl::WhiteBalance, ColorControl::Exposure}) {
        expectFailure<ArgumentException>([&] { node->setControl(&controller, control, 256); },
                                         std::string("argument \"") +
                                                 Core::colorControlRow(control).parameter +
                                                 "\": out of range (min: 0, max: 255, step: 10): asked 256");
    }
    EXPECT_TRUE(argumentsOf(Op::SetCameraControl).empty());
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(ColorNodeServerTest, AContextWithoutControlReadsEverythingAndChangesNothing)
{
    open();
    other.registerNode(node.get());
    for (const Core::ColorControlRow& row : Core::colorControlTable) {
        SCOPED_TRACE(row.property);
        EXPECT_NO_THROW(node->getControl(&other, row.control));
        EXPECT_TRUE(node->controlIsReadOnly(&other, row.control));
        EXPECT_THROW(node->setControl(&other, row.control, 55), UnauthorizedAccessException);
    }
    EXPECT_TRUE(node->configurationIsReadOnly(&other));
    EXPECT_THROW(node->setConfiguration(&other, vga15at50), UnauthorizedAccessException);
    EXPECT_FALSE(node->enableColorMapIsReadOnly(&other));
    EXPECT_TRUE(argumentsOf(Op::SetCameraControl).empty());
}

TEST_F(ColorNodeServerTest, ExposureIsReadOnlyInAutoModeOnlyAndTheModeIsBoundedAtThree)
{
    open();
    for (const ExposureAuto mode : {EXPOSURE_AUTO_MANUAL, EXPOSURE_AUTO_APERTURE_PRIORITY, EXPOSURE_AUTO_AUTO,
                                    EXPOSURE_AUTO_SHUTTER_PRIORITY}) {
        node->setExposureAuto(&controller, mode);
        EXPECT_EQ(node->exposureIsReadOnly(&controller), mode == EXPOSURE_AUTO_AUTO) << mode;
        EXPECT_FALSE(node->whiteBalanceIsReadOnly(&controller));
    }
    node->changes.take();
    for (const int mode : {4, -1}) {
        expectFailure<ArgumentException>(
                [&] { node->setControl(&controller, ColorControl::ExposureAuto, mode); },
                "argument \"ExposureAuto\": invalid auto exposure value");
    }
    EXPECT_EQ(node->getExposureAuto(&controller), EXPOSURE_AUTO_SHUTTER_PRIORITY);
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(ColorNodeServerTest, OpensWithTheAutoExposureTheDeviceReports)
{
    struct Case
    {
        bool autoAvailable;
        bool autoDefault;
        int expected;
    };
    // Without the auto mode the plug-in's default controls hold: the kit's descriptor says 3.
    for (const Case one : {Case{true, true, 2}, Case{true, false, 0}, Case{false, true, 3}}) {
        SCOPED_TRACE(testing::Message()
                     << "available " << one.autoAvailable << ", default " << one.autoDefault);
        CameraControlRange exposure;
        exposure.available = true;
        exposure.autoAvailable = one.autoAvailable;
        exposure.autoDefault = one.autoDefault;
        NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetCameraControlRanges,
                        OperationScript().answers(rangesOf(exposure)));
        auto opened = Utils::makeCounted<TestColorNode>();
        opened->open();
        EXPECT_EQ(opened->getExposureAuto(nullptr), one.expected);
        opened->close();
    }
}

TEST_F(ColorNodeServerTest, APlugInFailureKeepsTheValueAndRaisesNothing)
{
    open();
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::SetCameraControl,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "the camera did not answer"));
    for (const ColorControl control :
         {ColorControl::Brightness, ColorControl::Exposure, ColorControl::ExposureAuto}) {
        const int before = node->getControl(&controller, control);
        expectFailure<IOException>([&] { node->setControl(&controller, control, 0); },
                                   "the camera did not answer");
        EXPECT_EQ(node->getControl(&controller, control), before);
    }
    EXPECT_TRUE(node->changes.take().empty());
}

// --- Configurations ---

TEST_F(ColorNodeServerTest, TheCurrentConfigurationAgainDoesNothingStreamingOrNot)
{
    open();
    EXPECT_EQ(node->getConfiguration(&controller), vga30at60);
    for (const bool streaming : {false, true}) {
        if (streaming)
            stream(controller);
        NodeScript::clearCalls();
        node->setConfiguration(&controller, vga30at60);
        EXPECT_TRUE(NodeScript::calls().empty());
        EXPECT_TRUE(node->changes.take().empty());
    }
}

TEST_F(ColorNodeServerTest, APowerLineChangeWhileStreamingGoesOutAsControl11WithoutRestart)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    open(device.get());
    stream(controller);
    const int starts = startCount();
    node->setConfiguration(&controller, vga30at50);
    EXPECT_EQ(argumentsOf(Op::SetCameraControl), std::vector<std::string>{"control 11 value 1 mode 0"});
    EXPECT_EQ(startCount(), starts);
    EXPECT_EQ(node->changes.take(), std::vector<std::string>{"configuration"});
    EXPECT_EQ(node->getConfiguration(&other), vga30at50);
    node->stopStreaming(&controller);
    node->close();
    device->dispose();
}

TEST_F(ColorNodeServerTest, AnotherRateRestartsEveryStreamingContextAndAnotherFormatChangesTheDevice)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    open(device.get());
    stream(controller);
    stream(other);
    const int starts = startCount();
    node->setConfiguration(&controller, vga15at50);
    ASSERT_EQ(startCount(), starts + 1);
    EXPECT_NE(argumentsOf(Op::StartStreaming).back().find(nameOf(vga15at50)), std::string::npos);
    EXPECT_TRUE(node->isStreamingFor(&controller));
    EXPECT_TRUE(node->isStreamingFor(&other));
    EXPECT_EQ(node->changes.take(), std::vector<std::string>{"configuration"});
    EXPECT_EQ(node->getFramePeriod(), 1000000 / 15);

    node->setConfiguration(&controller, wxga30at50);
    EXPECT_EQ(node->changes.take(),
              (std::vector<std::string>{"configuration", "device:stereoCameraParameters"}));
    const ColorProcessorData data = node->getProcessorData();
    EXPECT_EQ(data.compressionType, COMPRESSION_TYPE_MJPEG);
    EXPECT_EQ(data.width, 1280);
    EXPECT_EQ(data.height, 720);
    node->stopStreaming(nullptr);
    node->close();
    device->dispose();
}

// What listening contexts hear, each change under its own class: the node's changes every listener of the
// node, an output switch its caller alone, the device's stereo parameters the device's listeners.
TEST_F(ColorNodeServerTest, ListenersOfTheNodeAndOfTheDeviceHearTheirOwnChanges)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    open(device.get());
    controller.listenTo(*node);
    other.listenTo(*node);
    third.listenTo(*device);
    const auto own = [](const char* property) {
        return std::vector<std::string>{changeText(ColorNode::type(), property)};
    };

    node->setConfiguration(&controller, wxga30at50);
    EXPECT_EQ(heardChanges(controller.take()), own("configuration"));
    EXPECT_EQ(heardChanges(other.take()), own("configuration"));
    EXPECT_EQ(heardChanges(third.take()),
              std::vector<std::string>{changeText(Device::type(), "stereoCameraParameters")});

    node->setControl(&controller, ColorControl::Brightness, 55);
    EXPECT_EQ(heardChanges(controller.take()), own("brightness"));
    EXPECT_EQ(heardChanges(other.take()), own("brightness"));

    node->setEnableColorMap(&other, true);
    EXPECT_TRUE(controller.take().empty());
    EXPECT_EQ(heardChanges(other.take()), own("enableColorMap"));
    EXPECT_TRUE(third.take().empty());
    node->close();
    device->dispose();
}

TEST_F(ColorNodeServerTest, AnUnlistedConfigurationIsRefusedWithItsDescription)
{
    open();
    expectFailure<ArgumentException>(
            [&] {
                node->setConfiguration(&controller, {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ,
                                                     COMPRESSION_TYPE_MJPEG});
            },
            "argument \"Configuration\": [VGA, 25 fps, MJPEG, _50Hz] is not a valid configuration");
    EXPECT_EQ(node->getConfiguration(&controller), vga30at60);
}

TEST_F(ColorNodeServerTest, AFailedRestartPutsThePreviousConfigurationBackAndStreamsWithIt)
{
    open();
    stream(controller);
    stream(other);
    const ColorProcessorData before = node->getProcessorData();
    node->failNextStart = true;
    expectFailure<StreamingException>([&] { node->setConfiguration(&controller, wxga30at50); },
                                      "the camera refused the configuration");
    EXPECT_EQ(node->getConfiguration(&controller), vga30at60);
    EXPECT_EQ(node->getProcessorData(), before);
    EXPECT_EQ(node->getFramePeriod(), 1000000 / 30);
    EXPECT_TRUE(node->isStreamingFor(&controller));
    EXPECT_TRUE(node->isStreamingFor(&other));
    EXPECT_NE(argumentsOf(Op::StartStreaming).back().find(nameOf(vga30at60)), std::string::npos);
    const auto settings = node->processor().lastColor();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->compression, COMPRESSION_TYPE_YUY2);
    EXPECT_EQ(settings->width, 640);
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(ColorNodeServerTest, AFailedPowerLineChangeKeepsThePreviousConfiguration)
{
    open();
    stream(controller);
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::SetCameraControl,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "no answer"));
    expectFailure<IOException>([&] { node->setConfiguration(&controller, vga30at50); }, "no answer");
    EXPECT_EQ(node->getConfiguration(&controller), vga30at60);
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(ColorNodeServerTest, WithoutADefaultConfigurationTheNodeOpensButCannotStream)
{
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetDefaultConfiguration,
                    OperationScript().answers(Core::ColorNodeInterface::ConfigurationPtr()));
    open();
    expectFailure<InvalidOperationException>([&] { node->getConfiguration(&controller); },
                                             "No configuration has been selected");
    EXPECT_EQ(node->getFramePeriod(), 0);
    expectFailure<StreamingException>([&] { node->startStreaming(&controller); },
                                      "No configuration has been selected");
    EXPECT_EQ(node->currentConfiguration(), Config());
    // A listed configuration can still be chosen.
    node->setConfiguration(&controller, vga15at50);
    EXPECT_EQ(node->getConfiguration(&controller), vga15at50);
}

TEST_F(ColorNodeServerTest, AFrameRateOfZeroGivesNoFramePeriod)
{
    auto still = Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 0, POWER_LINE_FREQUENCY_50HZ,
                                                        COMPRESSION_TYPE_YUY2);
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetDefaultConfiguration,
                    OperationScript().answers(Core::ColorNodeInterface::ConfigurationPtr(still)));
    NodeScript::set(
            IMPL_TYPE_COLOR_NODE, Op::GetConfigurations,
            OperationScript().answers(std::vector<Core::ColorNodeInterface::ConfigurationPtr>{still}));
    open();
    EXPECT_EQ(node->getFramePeriod(), 0);
}

// --- Per-context outputs ---

TEST_F(ColorNodeServerTest, OutputsArePerContextAndUnitedOverStreamingContextsOnly)
{
    open();
    third.registerNode(node.get());
    node->setEnableColorMap(&third, true);
    node->setEnableCompressedData(&third, true);
    EXPECT_EQ(node->getProcessorData().settingsFlags(), 0)
            << "a context that does not stream counts for nothing";
    stream(controller);
    stream(other);
    node->setEnableColorMap(&controller, true);
    node->setEnableCompressedData(&other, true);
    EXPECT_EQ(node->processor().lastColor()->flags, 0x101);
    EXPECT_TRUE(node->getEnableColorMap(&controller));
    EXPECT_FALSE(node->getEnableCompressedData(&controller));
    EXPECT_FALSE(node->getEnableColorMap(&other));
    node->stopStreaming(&other);
    EXPECT_EQ(node->processor().lastColor()->flags, 0x100);
    // Each change went to the changing context alone, once.
    EXPECT_EQ(node->changes.take(), (std::vector<std::string>{"enableColorMap", "enableCompressedData",
                                                              "enableColorMap", "enableCompressedData"}));
    node->setEnableColorMap(&controller, true);
    EXPECT_TRUE(node->changes.take().empty());
}

// --- Sizing and delivery ---

TEST_F(ColorNodeServerTest, ASlotHoldsTheColourMapThenTheCompressedFrame)
{
    open();
    struct Case
    {
        Config configuration;
        int colorMap;
        int slot;
    };
    for (const Case one :
         {Case{vga30at50, 640 * 480 * 2, 1843200 + 614400}, Case{wxga30at50, 2764800, 4608000}}) {
        node->setConfiguration(&controller, one.configuration);
        EXPECT_EQ(node->configureDataBuffer(&controller), one.slot);
        Core::DataBufferHold<Core::ColorDataBuffer> hold(*node, &controller);
        ASSERT_TRUE(hold.buffer());
        EXPECT_EQ(hold.buffer()->colorMapSize, one.colorMap);
        EXPECT_EQ(hold.buffer()->colorMapCapacity, one.colorMap);
        EXPECT_EQ(hold.buffer()->compressedDataCapacity, 1843200);
    }
}

class ColorNodeDelivery : public ColorNodeServerTest
{
protected:
    void SetUp() override
    {
        open();
        controller.setRunning(true);
        for (const std::int32_t id : {Kestravion::ColorNode::NewSampleReceivedEvent::eventID,
                                      Kestravion::ColorNode::NewSampleReceived2Event::eventID})
            node->enableEvent(id, &controller, true);
    }

    // A sample as the processor leaves it, delivered; the notifications sent. A map capacity other than 0
    // replaces the configured one.
    std::vector<std::vector<unsigned char>> deliver(int compressedSize = 5000, bool notReady = false,
                                                    int mapCapacity = 0)
    {
        node->configureDataBuffer(&controller);
        {
            Core::DataBufferHold<Core::ColorDataBuffer> hold(*node, &controller);
            Core::ColorDataBuffer& buffer = *hold.buffer();
            if (mapCapacity != 0)
                buffer.colorMapCapacity = mapCapacity;
            buffer.sharedMemoryId = 77;
            buffer.bufferIndex = 3;
            buffer.bufferSize = Core::ColorNodeServer::outputSlotSize;
            buffer.notReady = notReady;
            buffer.compressedDataSize = compressedSize;
            buffer.timeOfCapture = 1111;
            buffer.timeOfArrival = 2222;
        }
        node->deliver(&controller);
        return controller.take();
    }
};

TEST_F(ColorNodeDelivery, EachContextReceivesTheOutputsItChose)
{
    struct Case
    {
        Config configuration;
        bool colorMap;
        bool compressed;
        WireReference expectedMap;
        WireReference expectedCompressed;
        // 0: as configured.
        int mapCapacity = 0;
    };
    const int mjpegMap = 1280 * 720 * 3;
    const int yuy2Map = 640 * 480 * 2;
    const int slot = Core::ColorNodeServer::outputSlotSize;
    const Case cases[] = {
            {wxga30at50, false, false, {}, {}},
            {wxga30at50, true, false, {true, 77, 3, 0, mjpegMap, slot}, {}},
            {wxga30at50, false, true, {}, {true, 77, 3, mjpegMap, 5000, slot}},
            {wxga30at50, true, true, {true, 77, 3, 0, mjpegMap, slot}, {true, 77, 3, mjpegMap, 5000, slot}},
            // The processor never writes the frame as received for YUY2: no reference to it.
            {vga30at50, true, true, {true, 77, 3, 0, yuy2Map, slot}, {}},
            // Every listed format's map fills whole 32-byte units; the frame starts at the next unit after
            // a map that does not.
            {wxga30at50, true, true, {true, 77, 3, 0, mjpegMap, slot}, {true, 77, 3, 1024, 5000, slot}, 1000},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message()
                     << nameOf(one.configuration) << " map " << one.colorMap << " compressed "
                     << one.compressed << " capacity " << one.mapCapacity);
        node->setConfiguration(&controller, one.configuration);
        node->setEnableColorMap(&controller, one.colorMap);
        node->setEnableCompressedData(&controller, one.compressed);
        controller.take();
        const auto payloads = deliver(5000, false, one.mapCapacity);
        EXPECT_EQ(countEvents(payloads, Kestravion::ColorNode::NewSampleReceived2Event::eventID), 1u);
        const auto samples = colorSamples(payloads);
        ASSERT_EQ(samples.size(), 1u);
        const ColorSampleNotice& sample = samples[0];
        for (const auto& [got, expected] : {std::pair{sample.colorMap, one.expectedMap},
                                            std::pair{sample.compressedData, one.expectedCompressed}}) {
            EXPECT_EQ(got.set, expected.set);
            EXPECT_EQ(got.segment, expected.segment);
            EXPECT_EQ(got.buffer, expected.buffer);
            EXPECT_EQ(got.offset, expected.offset);
            EXPECT_EQ(got.size, expected.size);
            EXPECT_EQ(got.bufferSize, expected.bufferSize);
        }
        EXPECT_EQ(sample.configuration, one.configuration);
        EXPECT_EQ(sample.timeOfCapture, 1111u);
        EXPECT_EQ(sample.timeOfArrival, 2222u);
        EXPECT_EQ(sample.dropped, 0);
        EXPECT_EQ(sample.cumulativeDropped, 0);
    }
}

TEST_F(ColorNodeDelivery, AnOutputNotReadyRaisesNothing)
{
    EXPECT_TRUE(deliver(5000, true).empty());
}

TEST_F(ColorNodeDelivery, WithoutAConfigurationTheCaptureConfigurationIsZeros)
{
    node->close();
    NodeScript::set(IMPL_TYPE_COLOR_NODE, Op::GetDefaultConfiguration,
                    OperationScript().answers(Core::ColorNodeInterface::ConfigurationPtr()));
    SetUp();
    Core::ColorDataBuffer* buffer = nullptr;
    {
        Core::DataBufferHold<Core::ColorDataBuffer> hold(*node, &controller);
        buffer = hold.buffer();
        buffer->bufferSize = 100;
        buffer->notReady = false;
    }
    node->deliver(&controller);
    const auto samples = colorSamples(controller.take());
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].configuration, Config());
}

// --- The device's node makers ---

TEST_F(ColorNodeServerTest, TheDeviceBuildsAndOpensColourAndAudioNodeServersForTheirFunctions)
{
    auto device = Utils::makeCounted<Core::DeviceServer>();
    for (const int type : {Core::NodeServer::colorNodeType, Core::NodeServer::audioNodeType}) {
        Core::NodeEvent event = kitNodeEvent(type);
        device->addNode(event);
    }
    const auto nodes = device->getNodeServers();
    ASSERT_EQ(nodes.size(), 2u);
    auto* colorNode = dynamic_cast<Core::ColorNodeServer*>(nodes[0].get());
    auto* audioNode = dynamic_cast<Core::AudioNodeServer*>(nodes[1].get());
    ASSERT_TRUE(colorNode);
    ASSERT_TRUE(audioNode);
    EXPECT_EQ(colorNode->getConfiguration(nullptr), vga30at60);
    EXPECT_EQ(audioNode->getConfiguration(nullptr), (AudioNodeValues::Configuration{2, 16, 48000}));
    EXPECT_EQ(device->getColorConfiguration(),
              Color::Configuration(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2));
    device->dispose();
}

// --- Removal ---

TEST_F(ColorNodeServerTest, ARemovedNodeAnswersThatItIsGone)
{
    open();
    node->close();
    node->close();
    expectFailure<InvalidOperationException>([&] { node->getConfiguration(&controller); },
                                             "The node no longer exists");
    expectFailure<InvalidOperationException>([&] { node->getBrightness(&controller); },
                                             "The node no longer exists");
    EXPECT_TRUE(node->configurationIsReadOnly(&controller));
    EXPECT_TRUE(node->enableColorMapIsReadOnly(&controller));
    for (const Core::ColorControlRow& row : Core::colorControlTable)
        EXPECT_TRUE(node->controlIsReadOnly(&controller, row.control)) << row.property;
}

} // namespace
} // namespace Kestravion::Test
