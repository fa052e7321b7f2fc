// The ColorNode and AudioNode methods in both modes over the kit's main camera: configurations and their
// refusals, the per-context stream switches, every camera control (supported or not, in range or not),
// the audio level and mute, and calls on unset handles. Every case expects the same values, exception
// classes, parameter names and messages in both modes, which is what the stubs owe.
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "api/support/TwoModes.h"
#include "kit/support/KitCameras.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

// Drives the colour and audio handles through gtest cases that read a value, try a setter, and
// read again to see whether it took or was refused. The fixture here keeps one handle of each
// class on the main camera, and most cases first check the refusals without control, then call
// requestControl and repeat the setters. A second fixture further down opens cameras with other
// control ranges and takes nodes that are already controlled. Both walk the same table of member
// pointers, integerControls, so a control added there is exercised by every loop over it. State
// set on a node carries on within a case, so the order of the steps matters, above all for
// exposure and its auto mode.
class ColorAudioMethods : public TwoModes
{
protected:
    void SetUp() override
    {
        TwoModes::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this check keeps
        // nodeOf from running on a half-built fixture.
        if (HasFatalFailure())
            return;
        color = nodeOf<ColorNode>();
        audio = nodeOf<AudioNode>();
    }

    // The handles go before the context and the listener.
    void TearDown() override
    {
        // The members would otherwise live until the fixture is destroyed, which gtest does after
        // TearDown. gtest also calls TearDown after a fatal failure in SetUp, so the handles may
        // already be empty here.
        color = ColorNode();
        audio = AudioNode();
        TwoModes::TearDown();
    }

    ColorNode color;
    AudioNode audio;
};

// Builds the expected list from the kit's own table, so a change of the kit needs no edit here.
// The order counts: the comparison of two vectors goes element by element.
std::vector<ColorNode::Configuration> kitColorList()
{
    std::vector<ColorNode::Configuration> list;
    for (const KitColorConfiguration& one : kitColorConfigurations)
        list.emplace_back(one.frameFormat, one.framerate, one.powerLineFrequency, one.compressionType);
    return list;
}

// The audio counterpart of kitColorList, with the same dependence on the order of the kit's table.
std::vector<AudioNode::Configuration> kitAudioList()
{
    std::vector<AudioNode::Configuration> list;
    for (const KitAudioConfiguration& one : kitAudioConfigurations)
        list.emplace_back(one.channels, one.bitsPerSample, one.sampleRate);
    return list;
}

TEST_P(ColorAudioMethods, IdentityIsTheNodesThroughEitherHandleClass)
{
    // Plain Node handles made from the typed ones. The serial numbers are compared between the two
    // handle classes, not with a literal.
    Node colorAsNode(color);
    Node audioAsNode(audio);
    EXPECT_EQ(color.getVID(), static_cast<std::int32_t>(kitVendor));
    EXPECT_EQ(color.getPID(), static_cast<std::int32_t>(mainCamera.productId));
    EXPECT_EQ(color.getRevision(), static_cast<std::int32_t>(mainCamera.revision));
    EXPECT_EQ(color.getMediaInterface(), static_cast<std::int32_t>(kitColorInterface));
    EXPECT_EQ(audio.getMediaInterface(), static_cast<std::int32_t>(kitAudioInterface));
    // Colour and audio are functions of one device, so vendor, product and revision agree while
    // the media interface differs.
    EXPECT_EQ(audio.getVID(), color.getVID());
    EXPECT_EQ(audio.getPID(), color.getPID());
    EXPECT_EQ(audio.getRevision(), color.getRevision());
    EXPECT_EQ(color.getSerialNumber(), colorAsNode.getSerialNumber());
    EXPECT_EQ(audio.getSerialNumber(), audioAsNode.getSerialNumber());
}

TEST_P(ColorAudioMethods, ConfigurationsNeedControlAndOneOfTheListedRecords)
{
    const std::vector<ColorNode::Configuration> colorList = color.getConfigurations();
    EXPECT_EQ(colorList, kitColorList());
    const std::vector<AudioNode::Configuration> audioList = audio.getConfigurations();
    EXPECT_EQ(audioList, kitAudioList());

    // The records active before any setter runs. They are kept to prove further down that a
    // refused call changed nothing.
    const ColorNode::Configuration colorActive = color.getConfiguration();
    const AudioNode::Configuration audioActive = audio.getConfiguration();
    EXPECT_NE(std::find(colorList.begin(), colorList.end(), colorActive), colorList.end());
    EXPECT_NE(std::find(audioList.begin(), audioList.end(), audioActive), audioList.end());

    // Without control: readable, read-only, and every setter refused before its argument is looked at.
    EXPECT_TRUE(color.configurationIsReadOnly());
    EXPECT_TRUE(audio.configurationIsReadOnly());
    const ColorNode::Configuration colorOther = colorList.back();
    const AudioNode::Configuration audioOther = audioList.back();
    // If the last record were already the active one, setting it could not be told from doing
    // nothing, so the case stops here rather than pass without testing.
    ASSERT_NE(colorOther, colorActive);
    ASSERT_NE(audioOther, audioActive);
    // The record asked is a listed one, so the missing control is the sole ground for this
    // refusal. The same call succeeds below once control is held.
    expectFailure<UnauthorizedAccessException>([&] { color.setConfiguration(colorOther); }, controlRefusal);
    expectFailure<UnauthorizedAccessException>([&] { audio.setConfiguration(audioOther); }, controlRefusal);
    EXPECT_EQ(color.getConfiguration(), colorActive);

    // Control is taken node by node here: one request for colour and one for audio, before either
    // setter is expected to work.
    context.requestControl(Node(color));
    context.requestControl(Node(audio));
    EXPECT_FALSE(color.configurationIsReadOnly());
    EXPECT_FALSE(audio.configurationIsReadOnly());
    color.setConfiguration(colorOther);
    audio.setConfiguration(audioOther);
    EXPECT_EQ(color.getConfiguration(), colorOther);
    EXPECT_EQ(audio.getConfiguration(), audioOther);

    // A record outside the list: refused with the record spelt out, the active one kept.
    expectFailure<ArgumentException>(
            [&] {
                // The constructor takes the power line frequency before the compression, while the
                // refusal prints the compression first: (VGA, 60, 50HZ, YUY2) reads "[VGA, 60 fps,
                // YUY2, _50Hz]".
                color.setConfiguration(ColorNode::Configuration(
                        FRAME_FORMAT_VGA, 60, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2));
            },
            argumentMessage("Configuration", "[VGA, 60 fps, YUY2, _50Hz] is not a valid configuration"),
            "Configuration");
    expectFailure<ArgumentException>(
            [&] { audio.setConfiguration(AudioNode::Configuration(2, 16, 8000)); },
            argumentMessage("Configuration",
                            "[8000Hz, 2 channels, 16 bits per sample] is not a valid configuration"),
            "Configuration");
    EXPECT_EQ(color.getConfiguration(), colorOther);
    EXPECT_EQ(audio.getConfiguration(), audioOther);
}

// The two switches belong to the asking context: no control is needed, and another context's stay off.
TEST_P(ColorAudioMethods, StreamSwitchesArePerContextAndNeedNoControl)
{
    // One row for each switch: its getter, setter and read-only query as member pointers, so that
    // both switches go through identical steps.
    struct Switch
    {
        const char* name;
        bool (ColorNode::*get)();
        void (ColorNode::*set)(bool);
        bool (ColorNode::*isReadOnly)();
    };
    const Switch switches[] = {
            {"enableColorMap", &ColorNode::getEnableColorMap, &ColorNode::setEnableColorMap,
             &ColorNode::enableColorMapIsReadOnly},
            {"enableCompressedData", &ColorNode::getEnableCompressedData, &ColorNode::setEnableCompressedData,
             &ColorNode::enableCompressedDataIsReadOnly},
    };
    // Empty in standalone mode, which has one context a process. The checks on the other context
    // are then skipped and the rest of the case still runs.
    std::optional<Context> second = secondContext();
    // Declared after the second context, so it is destroyed before it even when the ASSERT below
    // leaves the case early.
    ColorNode secondColor;
    if (second) {
        for (const Node& node : second->getDevices().at(0).getNodes()) {
            if (node.is<ColorNode>())
                secondColor = node.as<ColorNode>();
        }
        // Without this stop, a colour node that was not found would leave the handle unset, and
        // the loop below would silently skip the comparison between contexts.
        ASSERT_TRUE(secondColor.isSet());
    }
    for (const Switch& one : switches) {
        SCOPED_TRACE(one.name);
        EXPECT_FALSE((color.*one.get)());
        EXPECT_FALSE((color.*one.isReadOnly)());
        (color.*one.set)(true);
        EXPECT_TRUE((color.*one.get)());
        // Read while the first context's switch is on. Once it is off again, equal values would
        // prove nothing about separation.
        if (secondColor.isSet()) {
            EXPECT_FALSE((secondColor.*one.get)());
        }
        (color.*one.set)(false);
        EXPECT_FALSE((color.*one.get)());
    }
    secondColor = ColorNode();
}

// One integer camera control as the tests drive it, called as (node.*one.get)(). The name labels
// failures and looks up display names; the parameter is the spelling a range refusal uses. The two
// can differ in case: "whiteBalance" is refused as "WhiteBalance", and "exposure" as "Exposure".
struct IntegerControl
{
    const char* name;
    int (ColorNode::*get)();
    void (ColorNode::*set)(int);
    bool (ColorNode::*isReadOnly)();
    // The parameter of a range refusal.
    const char* parameter;
    // The value the main camera reports before anything is set. The variant cameras are not held
    // to it.
    int current;
};

// The kit's colour plug-in reports every control supported, each range -10 to 100 in steps of 5 with 50 as
// the default; gain keeps the descriptor's default.
const IntegerControl integerControls[] = {
        {"brightness", &ColorNode::getBrightness, &ColorNode::setBrightness, &ColorNode::brightnessIsReadOnly,
         "brightness", 50},
        {"contrast", &ColorNode::getContrast, &ColorNode::setContrast, &ColorNode::contrastIsReadOnly,
         "contrast", 50},
        {"saturation", &ColorNode::getSaturation, &ColorNode::setSaturation, &ColorNode::saturationIsReadOnly,
         "saturation", 50},
        {"hue", &ColorNode::getHue, &ColorNode::setHue, &ColorNode::hueIsReadOnly, "hue", 50},
        {"gamma", &ColorNode::getGamma, &ColorNode::setGamma, &ColorNode::gammaIsReadOnly, "gamma", 50},
        {"whiteBalance", &ColorNode::getWhiteBalance, &ColorNode::setWhiteBalance,
         &ColorNode::whiteBalanceIsReadOnly, "WhiteBalance", 50},
        {"sharpness", &ColorNode::getSharpness, &ColorNode::setSharpness, &ColorNode::sharpnessIsReadOnly,
         "sharpness", 50},
        {"gain", &ColorNode::getGain, &ColorNode::setGain, &ColorNode::gainIsReadOnly, "gain",
         kitDefaultCameraControls.gain},
        {"exposure", &ColorNode::getExposure, &ColorNode::setExposure, &ColorNode::exposureIsReadOnly,
         "Exposure", 50},
};

TEST_P(ColorAudioMethods, CameraControlsWithoutControlAreReadableAndRefused)
{
    for (const IntegerControl& one : integerControls) {
        SCOPED_TRACE(one.name);
        EXPECT_EQ((color.*one.get)(), one.current);
        EXPECT_TRUE((color.*one.isReadOnly)());
        // Writes back the value just read: even a call that would change nothing is refused
        // without control.
        expectFailure<UnauthorizedAccessException>([&] { (color.*one.set)(one.current); }, controlRefusal);
    }
    // Auto exposure is on from the start, which is why the next case must switch to manual before
    // it can write exposure.
    EXPECT_EQ(color.getExposureAuto(), EXPOSURE_AUTO_AUTO);
    EXPECT_TRUE(color.getWhiteBalanceAuto());
    EXPECT_FALSE(color.getExposureAutoPriority());
    EXPECT_TRUE(color.exposureAutoIsReadOnly());
    EXPECT_TRUE(color.whiteBalanceAutoIsReadOnly());
    EXPECT_TRUE(color.exposureAutoPriorityIsReadOnly());
    expectFailure<UnauthorizedAccessException>([&] { color.setExposureAuto(EXPOSURE_AUTO_MANUAL); },
                                               controlRefusal);
    expectFailure<UnauthorizedAccessException>([&] { color.setWhiteBalanceAuto(false); }, controlRefusal);
    expectFailure<UnauthorizedAccessException>([&] { color.setExposureAutoPriority(true); }, controlRefusal);
}

TEST_P(ColorAudioMethods, CameraControlsOfTheControllerTakeTheirRangeOnly)
{
    context.requestControl(Node(color));
    // Manual exposure first: in the Auto mode the node reports exposure read-only.
    EXPECT_TRUE(color.exposureIsReadOnly());
    // With control, the mode itself is writable although exposure is not, and that gives the way
    // out of the auto mode.
    EXPECT_FALSE(color.exposureAutoIsReadOnly());
    color.setExposureAuto(EXPOSURE_AUTO_MANUAL);
    EXPECT_EQ(color.getExposureAuto(), EXPOSURE_AUTO_MANUAL);
    // 4 is cast in to get a mode the setter does not accept. The refusal comes as an
    // ArgumentException naming the parameter, unlike the refusals for missing control or support.
    expectFailure<ArgumentException>([&] { color.setExposureAuto(static_cast<ExposureAuto>(4)); },
                                     argumentMessage("ExposureAuto", "invalid auto exposure value"),
                                     "ExposureAuto");

    for (const IntegerControl& one : integerControls) {
        SCOPED_TRACE(one.name);
        // This also holds for exposure, but only because manual mode was set before the loop.
        EXPECT_FALSE((color.*one.isReadOnly)());
        (color.*one.set)(55);
        // 55 is on the grid counted from the minimum: -10 + 13 * 5 = 55. It also differs from the
        // default of 50, so the write is visible.
        EXPECT_EQ((color.*one.get)(), 55);
        expectFailure<ArgumentException>(
                [&] { (color.*one.set)(101); },
                argumentMessage(one.parameter, "out of range (min: -10, max: 100, step: 5): asked 101"),
                one.parameter);
        // 12 is within the bounds but off the grid: 12 - (-10) = 22 is no multiple of 5. The text
        // is the same as for 101, which is past the maximum.
        expectFailure<ArgumentException>(
                [&] { (color.*one.set)(12); },
                argumentMessage(one.parameter, "out of range (min: -10, max: 100, step: 5): asked 12"),
                one.parameter);
        EXPECT_EQ((color.*one.get)(), 55);
    }

    EXPECT_FALSE(color.whiteBalanceAutoIsReadOnly());
    // The loop wrote white balance before this switch-off, so that control, unlike exposure, needs
    // no change of mode first.
    color.setWhiteBalanceAuto(false);
    EXPECT_FALSE(color.getWhiteBalanceAuto());
    // Holding control does not help here: the device keeps this one read-only. Without control the
    // same call fails with UnauthorizedAccessException, so the control check comes first.
    expectFailure<InvalidOperationException>([&] { color.setExposureAutoPriority(true); },
                                             "ExposureAutoPriority is read-only on this device");
}

TEST_P(ColorAudioMethods, AudioLevelAndMuteNeedControlAndTheLevelItsRange)
{
    const float level = audio.getInputMixerLevel();
    const bool mute = audio.getMute();
    EXPECT_TRUE(audio.inputMixerLevelIsReadOnly());
    EXPECT_TRUE(audio.muteIsReadOnly());
    // 0.25 has an exact binary form, so the float can be compared with plain equality after it is
    // set.
    expectFailure<UnauthorizedAccessException>([&] { audio.setInputMixerLevel(0.25F); }, controlRefusal);
    // Asking for the opposite of the current state makes the later, accepted call a real change,
    // whichever state the kit starts in.
    expectFailure<UnauthorizedAccessException>([&] { audio.setMute(!mute); }, controlRefusal);
    EXPECT_EQ(audio.getInputMixerLevel(), level);

    context.requestControl(Node(audio));
    EXPECT_FALSE(audio.inputMixerLevelIsReadOnly());
    EXPECT_FALSE(audio.muteIsReadOnly());
    audio.setInputMixerLevel(0.25F);
    audio.setMute(!mute);
    EXPECT_EQ(audio.getInputMixerLevel(), 0.25F);
    EXPECT_EQ(audio.getMute(), !mute);
    // 1.5 is above the maximum. The text prints a step of 1, yet 0.25 was taken above, so the
    // accepted levels cannot be derived from that step.
    expectFailure<ArgumentException>(
            [&] { audio.setInputMixerLevel(1.5F); },
            argumentMessage("inputMixerLevel", "out of range (min: 0.0f, max: 1.0f, step: 1): asked 1.5"),
            "inputMixerLevel");
    EXPECT_EQ(audio.getInputMixerLevel(), 0.25F);
}

// Nothing to call: refused before any path is taken, getters, setters and lists alike.
TEST_P(ColorAudioMethods, UnsetHandlesAreRefusedByName)
{
    ColorNode unsetColor;
    AudioNode unsetAudio;
    // The message carries the class of the handle that was called, hence one text for each class.
    const std::string colorUnset = "ColorNode handle is unset";
    const std::string audioUnset = "AudioNode handle is unset";
    expectFailure<InvalidOperationException>([&] { unsetColor.getBrightness(); }, colorUnset);
    expectFailure<InvalidOperationException>([&] { unsetColor.setEnableColorMap(true); }, colorUnset);
    expectFailure<InvalidOperationException>([&] { unsetColor.getConfigurations(); }, colorUnset);
    expectFailure<InvalidOperationException>([&] { unsetColor.getVID(); }, colorUnset);
    expectFailure<InvalidOperationException>([&] { unsetAudio.setMute(true); }, audioUnset);
    expectFailure<InvalidOperationException>([&] { unsetAudio.getConfiguration(); }, audioUnset);
    // A plain Node offers getSerialNumber too, but the refusal still names AudioNode.
    expectFailure<InvalidOperationException>([&] { unsetAudio.getSerialNumber(); }, audioUnset);
}

// Instantiates the suite for the two modes. A TEST_P fixture without an instantiation has no cases
// to run, so each fixture needs its own line.
KESTRAVION_TWO_MODES(ColorAudioMethods);

// The colour nodes of kit cameras whose devices report other control ranges: every control unsupported
// ("nocontrols"), 0 to 10 in steps of 2 without auto modes ("steptwo"), and 0 to 10 with a step of 0 with
// the auto modes available but off ("stepzero").
class ColorControlVariants : public TwoModes
{
protected:
    // The cameras are chosen when the fixture is constructed, before SetUp runs. The tests then
    // ask for their nodes by these same names.
    ColorControlVariants()
        : TwoModes(functionsOf({"nocontrols", "steptwo", "stepzero"}))
    {}
};

// A step of 0 takes every value of [min, max] (and nothing outside), a step of 2 only the multiples of 2
// above the minimum, and an unsupported control nothing: for every integer control, on every camera, with
// the kind, parameter name and message of the refusal the same in both modes.
TEST_P(ColorControlVariants, IntegerControlsTakeWhatTheirRangeAllows)
{
    // A value to try on one camera and the outcome expected of each integer control there. The
    // refusal text selects one of three branches below: taken, unsupported, or out of range.
    struct Case
    {
        const char* camera;
        int value;
        // Empty when the value is taken; else the range refusal's text, or the display name of an
        // unsupported control ("%" for the control's).
        std::string refusal;
    };
    // The refused rows cover both grounds. On "steptwo", 3 is within the bounds but off the grid,
    // while 12 and -2 are even but outside 0 to 10. On "stepzero", 3 and 7 are taken because there
    // is no grid.
    const Case cases[] = {
            {"stepzero", 0, ""},
            {"stepzero", 3, ""},
            {"stepzero", 7, ""},
            {"stepzero", 10, ""},
            {"stepzero", 11, "out of range (min: 0, max: 10, step: 0): asked 11"},
            {"stepzero", -1, "out of range (min: 0, max: 10, step: 0): asked -1"},
            {"steptwo", 2, ""},
            {"steptwo", 10, ""},
            {"steptwo", 0, ""},
            {"steptwo", 3, "out of range (min: 0, max: 10, step: 2): asked 3"},
            {"steptwo", 12, "out of range (min: 0, max: 10, step: 2): asked 12"},
            {"steptwo", -2, "out of range (min: 0, max: 10, step: 2): asked -2"},
            {"nocontrols", 0, "%"},
    };
    // The display names of unsupported controls, by getter's property.
    const std::pair<const char*, const char*> displayNames[] = {
            {"brightness", "Brightness"}, {"contrast", "Contrast"},
            {"saturation", "Saturation"}, {"hue", "Hue"},
            {"gamma", "Gamma"},           {"whiteBalance", "WhiteBalance"},
            {"sharpness", "Sharpness"},   {"gain", "Gain"},
            {"exposure", "Exposure"},
    };
    for (const Case& one : cases) {
        // Exposure needs no switch to manual here: "steptwo" has no auto mode and "stepzero" opens
        // with it off.
        ColorNode node = controlledNodeOf<ColorNode>(one.camera);
        for (const IntegerControl& control : integerControls) {
            SCOPED_TRACE(std::string(one.camera) + " " + control.name + " " + std::to_string(one.value));
            // Read just before the attempt, because earlier rows may have written this control, so
            // no fixed default can be assumed.
            const int before = (node.*control.get)();
            if (one.refusal.empty()) {
                (node.*control.set)(one.value);
                EXPECT_EQ((node.*control.get)(), one.value);
            } else if (one.refusal == "%") {
                std::string display;
                // Compares the text through std::string, since two const char pointers would
                // compare by address. A control missing from the table leaves the display name
                // empty, and the expected message then fails to match.
                for (const auto& [property, name] : displayNames)
                    display = std::string(property) == control.name ? name : display;
                expectFailure<InvalidOperationException>([&] { (node.*control.set)(one.value); },
                                                         display + " is not supported by this device");
                EXPECT_EQ((node.*control.get)(), before);
            } else {
                // A range refusal uses the parameter's spelling and not the display name: 3 on
                // "steptwo" is refused for "brightness", whereas an unsupported control is called
                // "Brightness".
                expectFailure<ArgumentException>([&] { (node.*control.set)(one.value); },
                                                 argumentMessage(control.parameter, one.refusal.c_str()),
                                                 control.parameter);
                EXPECT_EQ((node.*control.get)(), before);
            }
        }
    }
}

// Read-only: true for every control the device does not support, also for the controlling context; the
// auto modes follow their own support.
TEST_P(ColorControlVariants, UnsupportedControlsAndAutoModesAreReadOnlyAndRefused)
{
    ColorNode none = controlledNodeOf<ColorNode>("nocontrols");
    ColorNode manual = controlledNodeOf<ColorNode>("steptwo");
    ColorNode automatic = controlledNodeOf<ColorNode>("stepzero");
    // This loop has to run before auto exposure is switched on below, because that makes exposure
    // read-only on the "stepzero" node as well.
    for (const IntegerControl& control : integerControls) {
        SCOPED_TRACE(control.name);
        EXPECT_TRUE((none.*control.isReadOnly)());
        EXPECT_FALSE((manual.*control.isReadOnly)());
        EXPECT_FALSE((automatic.*control.isReadOnly)());
    }
    // The two cameras without auto modes. For "steptwo" the integer controls are writable all the
    // same, so support is decided control by control.
    for (ColorNode* node : {&none, &manual}) {
        EXPECT_TRUE(node->exposureAutoIsReadOnly());
        EXPECT_TRUE(node->whiteBalanceAutoIsReadOnly());
        // Refused whatever the mode asked, the current one too.
        const ExposureAuto current = node->getExposureAuto();
        // The current mode may repeat one of the two before it. That is harmless, since every
        // attempt is expected to fail alike.
        for (const ExposureAuto mode : {EXPOSURE_AUTO_MANUAL, EXPOSURE_AUTO_AUTO, current})
            expectFailure<InvalidOperationException>([&] { node->setExposureAuto(mode); },
                                                     "ExposureAuto is not supported by this device");
        expectFailure<InvalidOperationException>([&] { node->setWhiteBalanceAuto(true); },
                                                 "WhiteBalanceAuto is not supported by this device");
    }
    // The priority setting tells the two cameras apart: "nocontrols" lacks it, while "steptwo" has
    // it but does not let it be written. The exception class is the same, so the message carries
    // the difference.
    expectFailure<InvalidOperationException>([&] { none.setExposureAutoPriority(true); },
                                             "ExposureAutoPriority is not supported by this device");
    expectFailure<InvalidOperationException>([&] { manual.setExposureAutoPriority(false); },
                                             "ExposureAutoPriority is read-only on this device");

    // Auto modes available but off at the device: the node opens in manual exposure, and both switch.
    EXPECT_EQ(automatic.getExposureAuto(), EXPOSURE_AUTO_MANUAL);
    EXPECT_FALSE(automatic.getWhiteBalanceAuto());
    EXPECT_FALSE(automatic.exposureAutoIsReadOnly());
    automatic.setExposureAuto(EXPOSURE_AUTO_AUTO);
    EXPECT_EQ(automatic.getExposureAuto(), EXPOSURE_AUTO_AUTO);
    // Exposure was writable in the loop above. Switching the mode to auto is what made it
    // read-only, with control still held.
    EXPECT_TRUE(automatic.exposureIsReadOnly());
    automatic.setWhiteBalanceAuto(true);
    EXPECT_TRUE(automatic.getWhiteBalanceAuto());
    // A value below the enum's range gets the same refusal as 4 does on the main camera, even
    // though this device supports auto exposure.
    expectFailure<ArgumentException>([&] { automatic.setExposureAuto(static_cast<ExposureAuto>(-1)); },
                                     argumentMessage("ExposureAuto", "invalid auto exposure value"),
                                     "ExposureAuto");
}

// The variant fixture's own instantiation, separate from that of ColorAudioMethods.
KESTRAVION_TWO_MODES(ColorControlVariants);

} // namespace
} // namespace Kestravion::Test
