// The identifiers and values of the test descriptor-store plug-ins' descriptors, shared by the plug-ins that
// build them and the tests that look them up.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <cstdint>

namespace Kestravion::Test::Descriptors {

inline constexpr GUID storeGUID = parseGUID("7e570010-0000-4000-8000-000000000008");
inline constexpr GUID throwingStoreGUID = parseGUID("7e570010-0000-4000-8000-000000000009");
// Named by the descriptors; no plug-in implements them.
inline constexpr GUID nodeGUID = parseGUID("7e570011-0000-4000-8000-000000000001");
inline constexpr GUID deviceGUID = parseGUID("7e570011-0000-4000-8000-000000000005");
inline constexpr GUID productGUID = parseGUID("7e570011-0000-4000-8000-000000000007");

// While this environment variable is set, the throwing store throws from getNodeDescriptors after appending
// its descriptor, or, when its value is "device", from getDeviceDescriptors.
inline constexpr const char* throwVariable = "KESTRAVION_TEST_DESCRIPTOR_STORE_THROWS";

inline constexpr uint32_t vendor = 0x7E57;

// Products of the lookup rows, one per group of lookup rules.
// Depth descriptors at 2015, 2020, 2022, 2100, 2101 and 2108 and a placeholder, all on interface 0.
inline constexpr uint32_t revisionSeriesProduct = 0x1001;
// Depth descriptors at 2100 (backward compatible) and 2101 (not).
inline constexpr uint32_t notBackwardCompatibleProduct = 0x1002;
// Depth descriptors at 1005: granularity 1000 on interface 0, 100 on interface 1.
inline constexpr uint32_t granularityProduct = 0x1003;
// One depth descriptor at 2100, no placeholder.
inline constexpr uint32_t laterOnlyProduct = 0x1004;
// A placeholder at revision 7.
inline constexpr uint32_t placeholderProduct = 0x1006;
// Keys defined twice: revision 1 (depth of model 1, then depth of model 2) and revision 2 (depth, then a
// placeholder).
inline constexpr uint32_t duplicateProduct = 0x1007;
// A backward-compatible depth descriptor at 300 whose granularity is 0.
inline constexpr uint32_t zeroGranularityProduct = 0x1008;
// The descriptors with contents, for the queries.
inline constexpr uint32_t queryProduct = 0x100A;
// Found by no descriptor.
inline constexpr uint32_t unknownProduct = 0xFFFF;

// The one descriptor of the throwing store.
inline constexpr HardwareIDs throwingStoreKey{vendor, 0x2000, 1, 0};

// The keys of the query descriptors.
// Every optional member present and filled.
inline constexpr HardwareIDs fullDepth{vendor, queryProduct, 1, 0};
// Every optional member absent.
inline constexpr HardwareIDs bareDepth{vendor, queryProduct, 2, 0};
// Every optional member present and empty.
inline constexpr HardwareIDs emptyDepth{vendor, queryProduct, 3, 0};
inline constexpr HardwareIDs colorNode{vendor, queryProduct, 1, 1};
inline constexpr HardwareIDs audioNode{vendor, queryProduct, 1, 2};
inline constexpr HardwareIDs placeholderNode{vendor, placeholderProduct, 7, 0};

inline constexpr int32_t queryModel = 10;
inline constexpr int32_t placeholderModel = 3;

// The registers of the full depth descriptor's command lists, and the values they receive.
//   pre-common:        40 = 100, 41 = 1, a prefix-5 strobe command, the meta command 1005 = 19200
//   configuration 1:   40 = 200, 44 = 44
//   configuration 2:   41 = 7, 40 = 300, 40 = 301
//   post-common:       41 = 9, 42 = 1; then writes of 40 that are no controller-register commands: a
//                      prefix-0 command, an I2C write and a firmware upload
inline constexpr unsigned int preOnlyRegister = 40;
inline constexpr unsigned int postRegister = 41;
inline constexpr unsigned int postOnlyRegister = 42;
inline constexpr unsigned int configurationOnlyRegister = 44;
inline constexpr unsigned int unwrittenRegister = 43;

// The two configurations of the full depth descriptor: QQVGA, saturation on.
inline constexpr uint16_t firstSectionUID = 0x10;
inline constexpr uint16_t secondSectionUID = 0x11;
inline constexpr int16_t firstPhaseDelayOffset = 5;
inline constexpr int16_t secondPhaseDelayOffset = -3;

inline constexpr Core::ROMElement serialNumberElement{528, 255};
inline constexpr Core::ROMElement registrationElement{3840, 160};
inline constexpr uint64_t serialNumberElementId = 4;
inline constexpr uint64_t registrationElementId = 2;

inline constexpr DriftCompensation driftCompensation{12, 0.0068F};
inline constexpr OverheatingThreshold overheatingThreshold{12, 52.0F, 55.0F, 65.0F};
inline constexpr ExtrinsicParametersInternal extrinsics{0.999608F, 0.00158188F, 0.0279543F,  0.000265331F,
                                                        0.997823F, -0.0659527F, -0.0279977F, 0.0659342F,
                                                        0.997431F, 17.4576F,    0.572615F,   204.308F};
inline constexpr CameraIntrinsics depthIntrinsics{
        FRAME_FORMAT_QQVGA,
        {160, 120, 166.53F, 166.146F, 80.0F, 60.0F, -0.434847F, 0.113637F, 0.22369F, 0, 0}};
inline constexpr CameraIntrinsics colorIntrinsics{
        FRAME_FORMAT_VGA,
        {640, 480, 780.857F, 771.206F, 320.0F, 240.0F, 0.240843F, -1.06988F, 1.98313F, 0, 0}};
inline constexpr ConfidenceThresholdRange confidenceRange{0, 32767, 1, 50};

// The colour descriptor offers brightness, contrast, saturation, hue and power-line frequency.
inline constexpr uint64_t colorFlags = 6;
inline constexpr uint64_t cameraControlsFlags = 0x2F;
inline constexpr CameraControls cameraControls{0, 16, 10, 0, 150, 1, 6500, 10, 512, 2, true, false, 0};

} // namespace Kestravion::Test::Descriptors
