// The GUIDs the test plug-ins report: the implementation registry's mock entries where it has one for the
// kind, made-up ones elsewhere.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

namespace Kestravion::Test {

// The lookup by entry name runs at compile time, so the mock plug-ins and the tests take whatever
// GUID the registry holds at the build, and a GUID changed there needs no edit here.
inline constexpr GUID mockDepthGUID = findImplTypeRegistryEntry("MOCKDEPTH_IMPL").guid;
inline constexpr GUID mockCdkGUID = findImplTypeRegistryEntry("MOCK_CDK_IMPL").guid;
inline constexpr GUID mockAudioDeviceGUID = findImplTypeRegistryEntry("MOCKAUDIODEVICE_IMPL").guid;
inline constexpr GUID mockVideoDeviceGUID = findImplTypeRegistryEntry("MOCKVIDEODEVICE_IMPL").guid;
inline constexpr GUID mockKV170VideoDeviceGUID = findImplTypeRegistryEntry("MOCKKV170VIDEODEVICE_IMPL").guid;
inline constexpr GUID mockEnumeratorGUID = findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").guid;

// The made-up GUIDs share the prefix 7e57, and the rest of the first field numbers the group:
// 7e570001 here, up to 7e570006 below. A new one must differ from all of them, and from 7e570009,
// which InterpreterScript.h uses for its two interpreters.
inline constexpr GUID testColorNodeGUID = parseGUID("7e570001-0000-4000-8000-000000000002");
inline constexpr GUID testAudioNodeGUID = parseGUID("7e570001-0000-4000-8000-000000000003");
inline constexpr GUID testDescriptorStoreGUID = parseGUID("7e570001-0000-4000-8000-000000000008");
inline constexpr GUID testParameterInterpreterGUID = parseGUID("7e570001-0000-4000-8000-000000000009");
inline constexpr GUID testThrowingGUID = parseGUID("7e570002-0000-4000-8000-000000000001");
inline constexpr GUID testDebugBuildGUID = parseGUID("7e570002-0000-4000-8000-000000000002");
inline constexpr GUID testVersionedNameGUID = parseGUID("7e570002-0000-4000-8000-000000000003");
inline constexpr GUID testDataAtConstructionGUID = parseGUID("7e570002-0000-4000-8000-000000000004");
// Libraries whose other exports reject them.
inline constexpr GUID testKind0GUID = parseGUID("7e570003-0000-4000-8000-000000000000");
// The last digits spell the kind as a decimal number for the reader of a failure message, although
// GUID text is hexadecimal: kind 10 ends in 10, which is the byte 16.
inline constexpr GUID testKind7GUID = parseGUID("7e570003-0000-4000-8000-000000000007");
inline constexpr GUID testKind10GUID = parseGUID("7e570003-0000-4000-8000-000000000010");
inline constexpr GUID testSDK1904GUID = parseGUID("7e570004-0000-4000-8000-000000001904");
inline constexpr GUID testSDK1915GUID = parseGUID("7e570004-0000-4000-8000-000000001915");
// No one can read it: its library lacks getImplGUID.
inline constexpr GUID testUnreadableGUID = parseGUID("7e570005-0000-4000-8000-000000000001");
// Leaving out an export other than getImplGUID keeps the GUID readable, so a test can still tell
// by it which library was turned down.
inline constexpr GUID testWithoutImplTypeGUID = parseGUID("7e570005-0000-4000-8000-000000000002");
inline constexpr GUID testWithoutPluginVersionGUID = parseGUID("7e570005-0000-4000-8000-000000000003");
inline constexpr GUID testWithoutSDKVersionGUID = parseGUID("7e570005-0000-4000-8000-000000000004");
// Libraries that would end or stop the process that loads them.
inline constexpr GUID testCrashingLoadGUID = parseGUID("7e570006-0000-4000-8000-000000000001");
inline constexpr GUID testBlockingLoadGUID = parseGUID("7e570006-0000-4000-8000-000000000002");
// Writing into descriptor 3 and forking both let the initialiser return, unlike blocking, so the
// load itself can complete; after a fork the child stays behind in its pause loop.
inline constexpr GUID testReportWritingLoadGUID = parseGUID("7e570006-0000-4000-8000-000000000003");
inline constexpr GUID testForkingLoadGUID = parseGUID("7e570006-0000-4000-8000-000000000004");
// The library stores the address of a libKestravion function in a variable, which the dynamic
// loader must resolve during the load, even with lazy binding. Without that symbol in the process
// the load fails before any export can be called.
inline constexpr GUID testLibrarySymbolGUID = parseGUID("7e570006-0000-4000-8000-000000000005");
inline constexpr GUID testSecondBlockingLoadGUID = parseGUID("7e570006-0000-4000-8000-000000000006");
inline constexpr GUID testDepthNodeBesideCompanionGUID = parseGUID("7e570006-0000-4000-8000-000000000007");

} // namespace Kestravion::Test
