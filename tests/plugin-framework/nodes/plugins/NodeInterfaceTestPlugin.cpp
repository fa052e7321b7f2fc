// A test node plug-in that implements only the pure operations of its base, so that everything else is the
// base's default. Built once per kind (TEST_NODE_KIND 1 depth, 2 colour, 3 audio); the audio node's mixer
// operations call the base's bodies, as a plug-in without a mixer does.
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugin-framework/nodes/plugins/NodeInterfaceTestPlugins.h"

namespace Kestravion::Test {
namespace {

#if TEST_NODE_KIND == 1

// Holds no logic and keeps no state. An optional operation overridden here would hide the default
// that the depth tests check, so add an override only when the base gains a pure operation.
class TestDepthNode : public Core::DepthNodeInterface
{
public:
    TestDepthNode()
        : DepthNodeInterface(testDepthNodeGUID)
    {}

    void startStreaming(ConfigurationPtr) override {}
    void stopStreaming(uint32_t) override {}
    int32_t getModeFrameCount(ConfigurationPtr) override { return 1; }
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr) override
    {
        return TemperatureCompensation();
    }
    // An empty pointer, matching the empty list below: this node offers no configurations at all.
    ConfigurationPtr getDefaultConfiguration() override { return ConfigurationPtr(); }
    std::vector<ConfigurationPtr> getConfigurations() override { return {}; }
};

#elif TEST_NODE_KIND == 2

// Leaves resetDevice alone on purpose of the test that expects the base's not-supported exception
// from it.
class TestColorNode : public Core::ColorNodeInterface
{
public:
    TestColorNode()
        : ColorNodeInterface(testColorNodeGUID)
    {}

    void startStreaming(ConfigurationPtr, CameraControls) override {}
    void stopStreaming() override {}
    ConfigurationPtr getDefaultConfiguration() override { return ConfigurationPtr(); }
    std::vector<ConfigurationPtr> getConfigurations() override { return {}; }
    void setCameraControl(IO::CameraControlsEnum, IO::CameraControlValue) override {}
    CameraControlRanges getCameraControlRanges() override { return CameraControlRanges(); }
    CameraControls getDefaultCameraControls() override { return CameraControls(); }
};

#elif TEST_NODE_KIND == 3

// Overrides both mixer operations only to hand them on, so the texts and exception kinds that the
// audio tests see are the base's.
class TestAudioNode : public Core::AudioNodeInterface
{
public:
    TestAudioNode()
        : AudioNodeInterface(testAudioNodeGUID)
    {}

    void startStreaming(ConfigurationPtr, float, bool) override {}
    void stopStreaming() override {}
    ConfigurationPtr getDefaultConfiguration() override { return ConfigurationPtr(); }
    // The qualified name calls the base's body directly. Without it the call would dispatch to
    // this override again and recurse without end.
    void setInputMixerLevel(float level) override { AudioNodeInterface::setInputMixerLevel(level); }
    void setMute(bool mute) override { AudioNodeInterface::setMute(mute); }
};

#endif

} // namespace
} // namespace Kestravion::Test

#if TEST_NODE_KIND == 1
// The exported GUID is the same constant that the constructor gives its base, and the last
// argument equals the TEST_NODE_KIND of its branch. Keep these in step when adding a kind.
KESTRAVION_PLUGIN(Kestravion::Test::TestDepthNode, Kestravion::Test::testDepthNodeGUID, 1)
#elif TEST_NODE_KIND == 2
KESTRAVION_PLUGIN(Kestravion::Test::TestColorNode, Kestravion::Test::testColorNodeGUID, 2)
#elif TEST_NODE_KIND == 3
KESTRAVION_PLUGIN(Kestravion::Test::TestAudioNode, Kestravion::Test::testAudioNodeGUID, 3)
#endif
