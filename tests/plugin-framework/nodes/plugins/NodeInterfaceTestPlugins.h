// The GUIDs of the test node plug-ins, which implement only the pure operations of the node plug-in bases.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

namespace Kestravion::Test {

inline constexpr GUID testDepthNodeGUID = findImplTypeRegistryEntry("MOCKDEPTH_IMPL").guid;
inline constexpr GUID testColorNodeGUID = parseGUID("7e570030-0000-4000-8000-000000000002");
inline constexpr GUID testAudioNodeGUID = parseGUID("7e570030-0000-4000-8000-000000000003");

} // namespace Kestravion::Test
