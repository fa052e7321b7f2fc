// The identity of the test descriptor store, which the tests of its rows ask the plug-in manager for.
#pragma once

#include "plugin-framework/GUID.h"

namespace Kestravion::Test {

inline constexpr GUID testRowDescriptorStoreGUID = parseGUID("7e57d500-0000-4000-8000-000000000008");

} // namespace Kestravion::Test
