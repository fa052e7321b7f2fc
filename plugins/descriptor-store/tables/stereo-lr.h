// The StereoLR camera of another maker (USB 0x1E4E:0x0568): a colour function on interface 0 and a depth
// function on interface 1, in revisions 0 and 101. No plug-in of the system serves it.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

// clang-format off
namespace Kestravion::Plugin::Tables::StereoLR {

// Shared by color0 and color101, so a value changed here changes the defaults of both revisions.
// The rows differ only in cameraControlsFlags beside it, 0x0 for revision 0 and 0x3 for revision
// 101.
inline constexpr CameraControls defaultCameraControls{
    .brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 1, .whiteBalance = 6500,
    .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};

// Both colour rows pass this one entry through everyProfile. It has to stay a member of both lists
// below: it is the second entry of colorConfigurations0 and the fourth of colorConfigurations101.
// Dropping that entry from either list would leave a default that the revision does not offer.
inline constexpr ColorConfigurationRow defaultColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2};

// Two frame rates by two compressions at 50 Hz only, which makes 2 x 2 = 4 entries. Revision 0
// lists no other power line setting, in keeping with the 50 Hz of the default.
inline constexpr ColorConfigurationRow colorConfigurations0[] = {
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
};

// The same frame rates and compressions with three power line settings each, 2 x 2 x 3 = 12
// entries. The four entries of revision 0 are all among them, so a configuration chosen from that
// list also exists here.
inline constexpr ColorConfigurationRow colorConfigurations101[] = {
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
};

// Interface 0 marks the colour function; the depth rows carry the same vendor and product ids with
// interface 1, so the interface number is what tells the two apart. Bit 0x10000 is clear in
// colorFlags, so CDKEnumeratorImpl, which asks for that bit, does not take the device as a board.
inline constexpr ColorRow color0{
    .node = {.vendorId = 0x1E4E, .productId = 0x0568, .revision = 0, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_STEREOLR,
             .productGUID = registryGUID("StereoLR"), .implType = "StereoLR", .nodeImplGUID = registryGUID("STEREOLRCOLOR_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration),
    .configurations = colorConfigurations0,
};

// Written out in full, not derived from color0, so a change to the shared ids or GUIDs has to be
// made in both rows. Apart from the revision, it differs in colorFlags (0x4 against 0x6, so bit
// 0x2 is clear), cameraControlsFlags and the longer configuration list.
inline constexpr ColorRow color101{
    .node = {.vendorId = 0x1E4E, .productId = 0x0568, .revision = 101, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_STEREOLR,
             .productGUID = registryGUID("StereoLR"), .implType = "StereoLR", .nodeImplGUID = registryGUID("STEREOLRCOLOR_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x4,
    .cameraControlsFlags = 0x3,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration),
    .configurations = colorConfigurations101,
};

// The centre 320, 240 is exactly half of 640 x 480 and the last five terms are zero, so the depth
// image is treated as centred and free of lens distortion. With 718.732 as focal length in pixels
// the horizontal view is 2 x atan(320 / 718.732), about 48 degrees.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_VGA, {640, 480, 718.732F, 718.732F, 320.0F, 240.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
};

// Unlike the depth entry, this one has different focal lengths for the two axes and three non-zero
// distortion terms. The depth row carries both tables, so they must be kept for the same VGA frame
// size as its configurations.
inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_VGA, {640, 480, 473.598F, 483.013F, 320.0F, 240.0F, -0.409722F, 0.200647F, -0.0530233F, 0.0F, 0.0F}},
};

// No commands: the configurations keep the empty lists they are made with.
inline constexpr DepthConfigurationRow depthConfigurations[] = {
    {.name = "DEFF7FR25CM1S0D0A1", .frameFormat = FRAME_FORMAT_VGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_STLR, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs},
    {.name = "DEFF7FR30CM1S0D0A1", .frameFormat = FRAME_FORMAT_VGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_STLR, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .isDefault = true},
};

// The first nine extrinsic numbers form a rotation, the last three a shift. The first row has
// length 1 to within rounding (0.998871, -0.000328, 0.0475), and a replacement must keep its rows
// of unit length, or it would scale points as well as turn them.
inline constexpr DepthRow depth0{
    .node = {.vendorId = 0x1E4E, .productId = 0x0568, .revision = 0, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_STEREOLR,
             .productGUID = registryGUID("StereoLR"), .implType = "StereoLR", .nodeImplGUID = registryGUID("STEREOLRDEPTH_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0x0,
    // A map without entries: every element lookup finds nothing.
    .romElements = emptyRows,
    .extrinsics = ExtrinsicParametersInternal{0.998871F, -0.000328F, 0.0475F,
                                              -0.000535F, 0.99835F, 0.01815F,
                                              -0.047499F, -0.018155F, 0.998706F,
                                              -30.0293F, 1.043F, -14.5504F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = emptyRows,
    .configurations = depthConfigurations,
    .postCommonSettings = emptyRows,
    .stopCommonSettings = emptyRows,
};

// Derived from depth0 at compile time, so each edit of depth0 reaches revision 101 too. A value
// meant for one revision only needs a row of its own, as the colour function has.
inline constexpr DepthRow depth101 = withRevision(depth0, 101);

} // namespace Kestravion::Plugin::Tables::StereoLR
// clang-format on
