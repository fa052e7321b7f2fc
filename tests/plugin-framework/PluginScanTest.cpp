// Tests of the plug-in scan, run in the sandbox with every test plug-in in the plug-in directory: which
// libraries are registered, in which order, which ones this process opens, and that the scan leaves none of
// them open.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"
#include "plugin-framework/support/GUIDPrinting.h"
#include "plugin-framework/support/LifecycleRecord.h"
#include "plugin-framework/support/TestPluginObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::Contains;
using testing::ElementsAreArray;
using testing::Not;
using testing::UnorderedElementsAreArray;

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";

// The names of the plug-in directory's entries in the order the system lists them, as the scan reads them.
std::vector<std::string> directoryOrder()
{
    // The list keeps each entry readdir gives, "." and ".." included. They do no harm, as callers
    // only compare the positions of two names.
    std::vector<std::string> names;
    DIR* directory = opendir(pluginDirectory.c_str());
    if (!directory) {
        // ADD_FAILURE is used because an ASSERT macro returns without a value and so cannot stand
        // in a function that returns one. The empty list sent back makes every later positionOf
        // fail too.
        ADD_FAILURE() << "no plug-in directory";
        return names;
    }
    while (const dirent* entry = readdir(directory))
        names.emplace_back(entry->d_name);
    closedir(directory);
    return names;
}

std::size_t positionOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::ranges::find(names, name);
    // A missing name is a non-fatal failure: the function goes on and returns names.size(), so the
    // caller's comparison stays defined while the test is already marked failed.
    EXPECT_NE(found, names.end()) << name << " is not in the plug-in directory";
    return static_cast<std::size_t>(found - names.begin());
}

using ManagerHolder = PluginManager::Reference;

struct KindCase
{
    ImplType kind;
    // The complete set for the kind, in no particular order; an empty one means that the kind must
    // have no plug-in at all.
    std::vector<GUID> registered;
};

TEST(PluginScan, RegistersTheLibrariesOfAcceptedKindsOnly)
{
    const KindCase cases[] = {
            // One of the two libraries reporting mockDepthGUID; the one without createInstance too.
            {IMPL_TYPE_DEPTH_NODE, {mockDepthGUID, mockCdkGUID}},
            {IMPL_TYPE_COLOR_NODE, {testColorNodeGUID}},
            {IMPL_TYPE_AUDIO_NODE, {testAudioNodeGUID}},
            {IMPL_TYPE_AUDIO_DEVICE, {mockAudioDeviceGUID}},
            // Whatever its own version, a plug-in is taken.
            {IMPL_TYPE_VIDEO_DEVICE, {mockVideoDeviceGUID, mockKV170VideoDeviceGUID}},
            {IMPL_TYPE_ENUMERATOR, {mockEnumeratorGUID}},
            {IMPL_TYPE_DESCRIPTOR_STORE, {testDescriptorStoreGUID}},
            {IMPL_TYPE_PARAMETER_INTERPRETER, {testParameterInterpreterGUID}},
            {IMPL_TYPE_NONE, {}},
            {IMPL_TYPE_DEVICE_MODEL, {}},
            {static_cast<ImplType>(10), {}},
    };
    // Holding one reference through the loop keeps the same manager alive, so all kinds are asked
    // of a single scan.
    const ManagerHolder manager;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The match is exact in both directions: an extra GUID fails as a missing one does, and so
        // would mockDepthGUID listed twice because two libraries report it.
        EXPECT_THAT(manager->getGUIDs(c.kind), UnorderedElementsAreArray(c.registered));
    }
}

TEST(PluginScan, RejectedLibrariesAreUnknownGUIDs)
{
    const GUID rejected[] = {testKind0GUID,
                             testKind7GUID,
                             testKind10GUID,
                             testSDK1904GUID,
                             testSDK1915GUID,
                             testUnreadableGUID,
                             testWithoutImplTypeGUID,
                             testWithoutPluginVersionGUID,
                             testWithoutSDKVersionGUID,
                             testDebugBuildGUID,
                             testVersionedNameGUID};
    const ManagerHolder manager;
    // Absence from the lists by kind would not show that a GUID is unknown to the manager, so each
    // one is looked up directly as well.
    for (const GUID& guid : rejected) {
        SCOPED_TRACE(GUID_toString(guid));
        EXPECT_THROW(manager->checkGUID(guid), Kestravion::Plugin::InitializationPluginException);
    }
}

TEST(PluginScan, GUIDsOfAKindAreListedInScanOrder)
{
    const std::vector<std::string> names = directoryOrder();
    // The listing order depends on the file system, so the expectation is worked out at run time
    // instead of being fixed. The directory must not change between this listing and the scan.
    const bool videoDeviceFirst =
            positionOf(names, "libTestVideoDevice.so") < positionOf(names, "libTestOtherPluginVersion.so");
    const std::vector<GUID> expected = videoDeviceFirst
                                               ? std::vector{mockVideoDeviceGUID, mockKV170VideoDeviceGUID}
                                               : std::vector{mockKV170VideoDeviceGUID, mockVideoDeviceGUID};
    const ManagerHolder manager;
    EXPECT_THAT(manager->getGUIDs(IMPL_TYPE_VIDEO_DEVICE), ElementsAreArray(expected));
}

TEST(PluginScan, FirstListedOfTwoLibrariesWithOneGUIDWins)
{
    const std::vector<std::string> names = directoryOrder();
    const bool originalFirst =
            positionOf(names, "libTestDepthNode.so") < positionOf(names, "libTestDepthNodeDuplicate.so");
    // If libTestDepthNodeDuplicate.so is listed first, the object must come from
    // "TestDepthNodeDuplicate" and the record must hold "unload TestDepthNode"; in the other order
    // the two names swap.
    const std::string winner = originalFirst ? "TestDepthNode" : "TestDepthNodeDuplicate";
    const std::string loser = originalFirst ? "TestDepthNodeDuplicate" : "TestDepthNode";

    // No manager is held here: creating the object by its GUID has to bring about the scan by
    // itself.
    const PluginImplPtr<TestPluginObject> object(mockDepthGUID);
    // Fatal, because the next check dereferences the pointer.
    ASSERT_TRUE(object);
    EXPECT_EQ(object->libraryName(), winner);
    // The other was opened to read its GUID and forgotten.
    EXPECT_THAT(LifecycleRecord::events(), Contains("unload " + loser));
}

TEST(PluginScan, OpensEveryCandidateOnceAndLeavesNoneOpen)
{
    // Libraries that end up rejected, such as TestKind0 or TestSDK1904, belong here too, since
    // being opened is not the same as being registered.
    const std::vector<std::string> probed = {"TestDepthNode",
                                             "TestColorNode",
                                             "TestAudioNode",
                                             "TestAudioDevice",
                                             "TestVideoDevice",
                                             "TestEnumerator",
                                             "TestDescriptorStore",
                                             "TestParameterInterpreter",
                                             "TestOtherPluginVersion",
                                             "TestWithoutCreateInstance",
                                             "TestKind0",
                                             "TestKind7",
                                             "TestKind10",
                                             "TestSDK1904",
                                             "TestSDK1915",
                                             "TestDepthNodeDuplicate"};
    const ManagerHolder manager;
    // Read while the manager is still alive, so the unloads must have happened during the scan and
    // not when the manager goes away.
    const std::vector<std::string> events = LifecycleRecord::events();

    // One load and one unload for each of the 16 names gives 32 events; a library opened twice
    // would add events and break the exact match.
    std::vector<std::string> expected;
    for (const std::string& name : probed) {
        expected.push_back("load " + name);
        expected.push_back("unload " + name);
    }
    // "-d.so" debug builds and names whose extension is not "so" are not even opened, nor are the libraries
    // the plug-in scanner found an entry point of the scan missing in.
    EXPECT_THAT(events, UnorderedElementsAreArray(expected));
    // The match above ignores order, so this loop checks that each load precedes its unload. A
    // missing load is found at the end and fails here; a missing unload would pass here but has
    // already failed above.
    for (const std::string& name : probed) {
        const auto load = std::ranges::find(events, "load " + name);
        const auto unload = std::ranges::find(events, "unload " + name);
        EXPECT_LT(load, unload) << name;
    }
}

TEST(PluginScan, ScansOncePerManagerAndAgainForTheNextOne)
{
    {
        const ManagerHolder first;
        const std::size_t afterScan = LifecycleRecord::events().size();
        // Without any event the equalities below would hold trivially, as 0 equals 0 and twice 0.
        ASSERT_GT(afterScan, 0u);
        const ManagerHolder second;
        // A second reference beside a live one must share its manager, so no event is added.
        EXPECT_EQ(LifecycleRecord::events().size(), afterScan);
    }
    // Counted again after both references are gone, so that anything recorded while the manager is
    // torn down is included.
    const std::size_t afterFirstManager = LifecycleRecord::events().size();
    const ManagerHolder next;
    // With 32 events from the first manager, the next scan must bring the total to 64. This holds
    // only if the record was empty when the test began, so no earlier scan may have left events in
    // it.
    EXPECT_EQ(LifecycleRecord::events().size(), 2 * afterFirstManager);
    EXPECT_THAT(next->getGUIDs(IMPL_TYPE_ENUMERATOR), ElementsAreArray({mockEnumeratorGUID}));
}

TEST(PluginScan, UnknownGUIDFailsEveryLookupWithItsName)
{
    const ManagerHolder manager;
    // Written out in full, so a change in how GUIDs are printed shows up here as well.
    const std::string message = "couldn't find GUID {7e570004,0,4000,{80,0,0,0,0,0,19,4}}";
    const std::function<void()> lookups[] = {
            [&] { manager->checkGUID(testSDK1904GUID); },
            [&] { manager->getSharedLibrary(testSDK1904GUID); },
            [&] { manager->incref(testSDK1904GUID); },
            [&] { manager->decref(testSDK1904GUID); },
    };
    for (const auto& lookup : lookups) {
        // The exception is caught by hand because its message is compared, which EXPECT_THROW
        // alone does not do. An exception of another type leaves the loop and fails the test.
        try {
            lookup();
            ADD_FAILURE() << "no exception";
        } catch (const Kestravion::Plugin::InitializationPluginException& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
    // The failed calls, incref and decref among them, must not have entered the GUID as a side
    // effect.
    EXPECT_THAT(manager->getGUIDs(IMPL_TYPE_DEPTH_NODE), Not(Contains(testSDK1904GUID)));
}

} // namespace
} // namespace Kestravion::Core
