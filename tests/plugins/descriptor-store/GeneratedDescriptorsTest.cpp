// Tests of the records the descriptor store plug-in builds: list sizes, configuration names, which objects
// the defaults are, lists that share no command, two builds that share nothing, revision twins, and the
// plug-in library every object keeps loaded.
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/ProfilesOutput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::AudioNodeDescriptor;
using Core::ColorNodeDescriptor;
using Core::DepthNodeDescriptor;
using Core::NodeDescriptor;

// The tests pass these strings to output.node to pick a descriptor, and print them on a failure to
// tell which one was being checked.
constexpr const char* kv150Depth709 = "createKV150DepthNodeDescriptorRev709";
constexpr const char* kv150Depth708 = "createKV150DepthNodeDescriptorRev708";
constexpr const char* kv150Color = "createKV150ColorNodeDescriptorRev1";
constexpr const char* kv150Audio = "createKV150AudioNodeDescriptorRev1";
constexpr const char* stereoColor0 = "createStereoLRColorNodeDescriptorRev0";
constexpr const char* stereoDepth0 = "createStereoLRDepthNodeDescriptorRev0";
constexpr const char* stereoColor101 = "createStereoLRColorNodeDescriptorRev101";
constexpr const char* stereoDepth101 = "createStereoLRDepthNodeDescriptorRev101";

// Every counted object a node descriptor holds, the descriptor first.
std::vector<const Utils::Refcounted*> objectsOf(const NodeDescriptor& descriptor)
{
    // The pointers are borrowed, so the result is good only while the descriptor lives. An object
    // reached by two paths is entered twice on purpose: callers compare the length of this vector
    // with that of a set made from it to find sharing.
    std::vector<const Utils::Refcounted*> objects{&descriptor};
    const auto commands = [&objects](const DepthBaseConfiguration::CommandList& list) {
        for (const auto& command : list)
            objects.push_back(command.get());
    };
    // The casts pick the lists to walk by the descriptor's real type. A descriptor of none of the
    // three types yields itself alone.
    if (const auto* depth = dynamic_cast<const DepthNodeDescriptor*>(&descriptor)) {
        // The default configurations of a depth descriptor are left out, because they are the
        // listed configuration objects themselves. Adding them would enter the same pointers again
        // and break the uniqueness check in NoTwoListsShareACommand.
        for (const auto* list :
             {&depth->preCommonSettings, &depth->postCommonSettings, &depth->stopCommonSettings})
            if (*list)
                commands(**list);
        if (depth->configurations) {
            // With the sizes KV150DepthListSizes expects, the result holds 1 descriptor, 16 + 5 +
            // 1 = 22 common commands and 8 * (1 + 7) = 64 configurations and commands, 87 pointers
            // in all.
            for (const auto& configuration : *depth->configurations) {
                objects.push_back(configuration.get());
                commands(configuration->getCommands());
            }
        }
    } else if (const auto* color = dynamic_cast<const ColorNodeDescriptor*>(&descriptor)) {
        for (const auto& configuration : color->configurations)
            objects.push_back(configuration.get());
        // Color and audio defaults, unlike depth ones, must be objects of their own, so they are
        // gathered too. A default that reused a listed configuration would then appear twice.
        for (const auto& entry : color->defaultConfigurations)
            objects.push_back(entry.configuration.get());
    } else if (const auto* audio = dynamic_cast<const AudioNodeDescriptor*>(&descriptor)) {
        for (const auto& configuration : audio->configurations)
            objects.push_back(configuration.get());
        for (const auto& entry : audio->defaultConfigurations)
            objects.push_back(entry.configuration.get());
    }
    return objects;
}

// (prefix, address, value) of every command of a list.
std::vector<std::tuple<int, unsigned, unsigned>> contents(const DepthBaseConfiguration::CommandList& list)
{
    std::vector<std::tuple<int, unsigned, unsigned>> result;
    for (const auto& command : list) {
        // A cast to a reference throws std::bad_cast for a command of another type, so such a
        // command fails the test instead of being skipped. The fields are copied into the tuple,
        // which keeps a result unchanged when the command is edited later.
        const auto& uvc = dynamic_cast<const IO::UVCCommandRequest&>(*command);
        result.emplace_back(uvc.prefix, uvc.address, uvc.value);
    }
    return result;
}

// GoogleTest constructs the fixture anew for each test, so every test works on a ProfilesOutput
// member of its own.
class GeneratedDescriptors : public testing::Test
{
protected:
    ProfilesOutput output;
};

// Every table has landed: the store makes a node descriptor at each of the 124 call-order positions, in their
// order, and all 38 device descriptors.
TEST_F(GeneratedDescriptors, EveryPositionHasItsDescriptorAndEveryDeviceItsRow)
{
    ASSERT_EQ(output.nodes().size(), 124U);
    EXPECT_EQ(output.devices().size(), 38U);
    for (const Plugin::CallOrderEntry& entry : Plugin::callOrder())
        EXPECT_TRUE(entry.row) << entry.builder;
}

TEST_F(GeneratedDescriptors, KV150DepthListSizes)
{
    for (const char* builder : {kv150Depth709, kv150Depth708}) {
        SCOPED_TRACE(builder);
        const auto& depth = output.node<DepthNodeDescriptor>(builder);
        // The lists are optional, and reading an empty optional is undefined behaviour. The
        // assertion therefore has to end the test before the size checks below dereference them.
        ASSERT_TRUE(depth.preCommonSettings && depth.configurations && depth.postCommonSettings &&
                    depth.stopCommonSettings);
        EXPECT_EQ(depth.preCommonSettings->size(), 16U);
        ASSERT_EQ(depth.configurations->size(), 8U);
        for (const auto& configuration : *depth.configurations)
            EXPECT_EQ(configuration->getCommands().size(), 7U) << configuration->getName();
        EXPECT_EQ(depth.postCommonSettings->size(), 5U);
        EXPECT_EQ(depth.stopCommonSettings->size(), 1U);
    }
}

// The table's names are set after the setters that rename a configuration; each must still be the name the
// configuration's own values give.
TEST_F(GeneratedDescriptors, ConfigurationNamesAreTheDerivedNames)
{
    for (const char* builder : {kv150Depth709, kv150Depth708, stereoDepth0, stereoDepth101}) {
        for (const auto& configuration : *output.node<DepthNodeDescriptor>(builder).configurations) {
            // The setter below runs on a clone, so the descriptor's own configuration keeps the
            // name under test. The smart pointer takes charge of the clone for the length of one
            // pass.
            const Utils::SmartPtr<DepthConfiguration> derived(
                    dynamic_cast<DepthConfiguration&>(*configuration).clone());
            // Setting the value the clone already has changes no setting but makes the setter
            // derive the name again, which gives the expected name without spelling it out here.
            derived->setDealiasing(derived->getDealiasing());
            EXPECT_EQ(configuration->getName(), derived->getName()) << builder;
        }
    }
}

TEST_F(GeneratedDescriptors, DepthDefaultsAreTheListedConfigurationItself)
{
    const struct
    {
        const char* builder;
        // Index into the descriptor's configurations, counted from zero: 5 means the sixth of the
        // eight.
        std::size_t listed;
    } cases[] = {{kv150Depth709, 5}, {kv150Depth708, 5}, {stereoDepth0, 1}, {stereoDepth101, 1}};
    for (const auto& [builder, listed] : cases) {
        SCOPED_TRACE(builder);
        const auto& depth = output.node<DepthNodeDescriptor>(builder);
        ASSERT_TRUE(depth.defaultConfigurations);
        ASSERT_EQ(depth.defaultConfigurations->size(), 3U);
        for (std::size_t profile = 0; profile < 3; ++profile) {
            // The position of an entry must equal its profile's numeric value, so the order 0, 1,
            // 2 is checked along with the contents.
            EXPECT_EQ((*depth.defaultConfigurations)[profile].profile, static_cast<Core::Profile>(profile));
            // Addresses are compared, not values: an equal copy of the listed configuration would
            // fail. All three profiles must point to the same object.
            EXPECT_EQ((*depth.defaultConfigurations)[profile].configuration.get(),
                      depth.configurations->at(listed).get());
        }
    }
}

TEST_F(GeneratedDescriptors, ColorAndAudioDefaultsAreObjectsOfTheirOwn)
{
    for (const char* builder : {kv150Color, stereoColor0, stereoColor101, kv150Audio}) {
        SCOPED_TRACE(builder);
        const NodeDescriptor& descriptor = output.node(builder);
        const std::vector<const Utils::Refcounted*> objects = objectsOf(descriptor);
        // A set drops repeated pointers, so the sizes agree only if no object occurs twice. Were
        // one default also a listed configuration, the set would be one shorter than the vector.
        EXPECT_EQ(std::set(objects.begin(), objects.end()).size(), objects.size());
    }
    // Equal in value to a listed configuration all the same.
    const auto& color = output.node<ColorNodeDescriptor>(kv150Color);
    // Every color default must equal the second listed configuration, index 1, while the audio
    // defaults below must equal the first, index 0.
    for (const auto& entry : color.defaultConfigurations)
        EXPECT_TRUE(entry.configuration->isEqual(color.configurations.at(1).get()));
    const auto& audio = output.node<AudioNodeDescriptor>(kv150Audio);
    for (const auto& entry : audio.defaultConfigurations)
        EXPECT_TRUE(entry.configuration->isEqual(audio.configurations.at(0).get()));
}

TEST_F(GeneratedDescriptors, NoTwoListsShareACommand)
{
    auto& depth = output.node<DepthNodeDescriptor>(kv150Depth709);
    const std::vector<const Utils::Refcounted*> objects = objectsOf(depth);
    EXPECT_EQ(std::set(objects.begin(), objects.end()).size(), objects.size());

    // Changing the first configuration's list and one of its commands leaves every other list as it was.
    const auto others = [&depth] {
        // Takes a snapshot by value of every command list except that of configuration 0, which
        // the test is about to change. With eight configurations that makes 3 common lists and 7
        // others, 10 in all.
        std::vector<std::vector<std::tuple<int, unsigned, unsigned>>> lists{
                contents(*depth.preCommonSettings), contents(*depth.postCommonSettings),
                contents(*depth.stopCommonSettings)};
        for (std::size_t i = 1; i < depth.configurations->size(); ++i)
            lists.push_back(contents((*depth.configurations)[i]->getCommands()));
        return lists;
    };
    // This snapshot must be taken before the edits below, or both sides of the final comparison
    // would already contain them.
    const auto before = others();
    DepthBaseConfiguration::CommandList& first = (*depth.configurations)[0]->getCommands();
    // If another list held this same command object, its snapshot would now show 0xBAD. The edit
    // is made at index 1, so the pop_back that follows, which drops the last of seven, leaves the
    // edited command in place.
    dynamic_cast<IO::UVCCommandRequest&>(*first.at(1)).value = 0xBAD;
    first.pop_back();
    EXPECT_EQ(others(), before);
}

// A second call appends to the list it is given: equal records, none of whose objects the first holds.
TEST_F(GeneratedDescriptors, ASecondCallAppendsEqualRecordsOfDistinctObjects)
{
    const std::size_t count = output.nodes().size();
    // Copying the list copies its pointers, not the descriptors. The first half of both therefore
    // names the very objects output holds, and the loop below checks that the second call left
    // them there.
    NodeList both = output.nodes();
    output.store().getNodeDescriptors(both);
    ASSERT_EQ(both.size(), 2 * count);
    std::set<const Utils::Refcounted*> firstObjects;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(both[i].get(), output.nodes()[i].get());
        const auto objects = objectsOf(*both[i]);
        firstObjects.insert(objects.begin(), objects.end());
    }
    // This needs a loop of its own, after firstObjects is complete: an object shared between
    // different positions, say the second build's descriptor 0 and the first build's descriptor
    // 90, would otherwise be missed. With 124 descriptors, entry 124 + i is the counterpart of
    // entry i.
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(ProfilesOutput::text(*both[count + i]), ProfilesOutput::text(*both[i]))
                << "descriptor " << i;
        for (const Utils::Refcounted* object : objectsOf(*both[count + i]))
            EXPECT_FALSE(firstObjects.contains(object)) << "descriptor " << i;
    }

    DeviceList devices = output.devices();
    output.store().getDeviceDescriptors(devices);
    ASSERT_EQ(devices.size(), 2 * output.devices().size());
    for (std::size_t i = 0; i < output.devices().size(); ++i) {
        const Core::DeviceDescriptor& first = *devices[i];
        // The second build follows the first in the same order, so with 38 devices entry 0 is
        // paired with entry 38. The addresses must differ while the fields agree.
        const Core::DeviceDescriptor& second = *devices[output.devices().size() + i];
        EXPECT_NE(&first, &second);
        EXPECT_EQ(second.hardwareIDs, first.hardwareIDs);
        EXPECT_EQ(second.deviceFlags, first.deviceFlags);
        EXPECT_EQ(second.deviceCapabilities, first.deviceCapabilities);
        EXPECT_EQ(second.backwardCompatible, first.backwardCompatible);
        EXPECT_EQ(second.revisionGranularity, first.revisionGranularity);
    }
}

TEST_F(GeneratedDescriptors, RevisionTwinsDifferOnlyInTheRevision)
{
    const struct
    {
        const char* builder;
        const char* twin;
        std::string revision;
        std::string twinRevision;
    } cases[] = {{kv150Depth709, kv150Depth708, "709", "708"}, {stereoDepth0, stereoDepth101, "0", "101"}};
    for (const auto& [builder, twin, revision, twinRevision] : cases) {
        std::string text = ProfilesOutput::text(output.node(builder));
        const std::string twinText = ProfilesOutput::text(output.node(twin));
        // The words on both sides make the key match a whole number: a search for revision 0
        // cannot stop inside 10 or 101.
        const std::string key = " revision " + revision + " interface ";
        ASSERT_NE(text.find(key), std::string::npos) << builder;
        // Only the first occurrence is replaced. Any other difference between the twins, a further
        // mention of the revision included, still makes the texts unequal.
        text.replace(text.find(key), key.size(), " revision " + twinRevision + " interface ");
        EXPECT_EQ(text, twinText) << builder;
    }
}

// Made with the plug-in's makeCounted, every object keeps the plug-in's code loaded while it lives.
TEST_F(GeneratedDescriptors, EveryObjectHoldsThePluginLibrary)
{
    Core::SharedLibrary* const library = ProfilesOutput::library();
    // A generic lambda, because descriptors, configurations, commands and devices are held by
    // pointers of different types; it needs only their owner().
    const auto holds = [library](const auto& pointer, const std::string& what) {
        EXPECT_EQ(pointer.owner(), library) << what;
    };
    for (const auto& descriptor : output.nodes()) {
        // A label for failure messages, made of the implementation type, the revision and the
        // interface.
        const std::string name = descriptor->implementationID.implType + " " +
                                 std::to_string(descriptor->hardwareIDs.revision) + "/" +
                                 std::to_string(descriptor->hardwareIDs.interface);
        holds(descriptor, name);
        if (const auto* depth = dynamic_cast<const DepthNodeDescriptor*>(descriptor.get())) {
            for (const auto* list :
                 {&depth->preCommonSettings, &depth->postCommonSettings, &depth->stopCommonSettings})
                for (const auto& command : list->value_or(DepthNodeDescriptor::CommandList{}))
                    holds(command, name + " common command");
            // An absent list becomes an empty one, so the loop body does not run. The temporary
            // value_or returns lives until the loop ends.
            for (const auto& configuration :
                 depth->configurations.value_or(DepthNodeDescriptor::ConfigurationList{})) {
                holds(configuration, name + " " + configuration->getName());
                for (const auto& command : configuration->getCommands())
                    holds(command, name + " " + configuration->getName() + " command");
            }
        } else if (const auto* color = dynamic_cast<const ColorNodeDescriptor*>(descriptor.get())) {
            for (const auto& configuration : color->configurations)
                holds(configuration, name + " " + configuration->getName());
            // The defaults are objects apart from the listed configurations, so checking the list
            // above says nothing about their owner.
            for (const auto& entry : color->defaultConfigurations)
                holds(entry.configuration, name + " default");
        } else if (const auto* audio = dynamic_cast<const AudioNodeDescriptor*>(descriptor.get())) {
            for (const auto& configuration : audio->configurations)
                holds(configuration, name + " " + configuration->getName());
            for (const auto& entry : audio->defaultConfigurations)
                holds(entry.configuration, name + " default");
        }
    }
    for (const auto& device : output.devices())
        holds(device, "device");
}

} // namespace
} // namespace Kestravion::Test
