// The GUIDs of the config test plug-ins and the camera functions the test enumerator finds.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/descriptors/HardwareIDs.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Kestravion::Test {

inline constexpr GUID testEnumeratorGUID = findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").guid;
inline constexpr GUID testEnumeratorDescriptorsGUID = parseGUID("7e570010-0000-4000-8000-000000000008");
inline constexpr GUID testCommandSourceGUID = parseGUID("7e570010-0000-4000-8000-000000000001");
inline constexpr GUID testCameraGUID = parseGUID("7e570010-0000-4000-8000-0000000000ca");

// The descriptors of TestEnumeratorDescriptors, one of each node type, all of one test camera.
inline constexpr HardwareIDs depthFunction{0x1234, 0xA001, 2101, 0};
inline constexpr HardwareIDs colorFunction{0x1234, 0xA001, 2101, 2};
inline constexpr HardwareIDs audioFunction{0x1234, 0xA001, 2101, 3};
inline constexpr HardwareIDs unsupportedProduct{0x1234, 0xA002, 0, 0};
inline constexpr uint64_t depthFlags = 0x40001;
inline constexpr uint64_t colorFlags = 0x10000;
inline constexpr int32_t cameraModel = 2;

struct TestFunction
{
    HardwareIDs ids;
    std::string_view devicePath;
};

// What the test enumerator finds on "the system": the four functions above (the unsupported product at a
// revision of its own) and one that no descriptor knows.
inline constexpr std::array<TestFunction, 5> presentFunctions{{
        {depthFunction, "/dev/video10"},
        {colorFunction, "/dev/video11"},
        {audioFunction, "hw:3,0"},
        {{0x1234, 0xA002, 7, 0}, "/dev/video12"},
        {{0x9999, 0x0001, 1, 0}, "/dev/video13"},
}};

} // namespace Kestravion::Test
