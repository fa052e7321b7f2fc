// The KV170 family in its first revisions: the KV170V1, the KV170 up to revision 2014, the VR4410 up to 2020.
// The KV170V1's depth function is USB 0x6D1A:0x0A25 revision 131, its colour and audio functions
// 0x6D1A:0x8001 revision 102; the KV170 is 0x6D1A:0x0A25 but for revision 100, which enumerates as
// 0x05A9:0x0105; the VR4410 is 0x3C7E:0x4096.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

// clang-format off
namespace Kestravion::Plugin::Tables::KV170Early {

// Constant tables describing the depth, colour and audio functions of two camera products, the
// KV170 and the VR4410, one row per function and hardware revision. Small tables (memory
// addresses, sensor names, calibration defaults, register command lists) come first, then
// configuration rows that name a command list, then descriptor rows that name all of these. Many
// tables are shared, so editing one changes every descriptor that names it. A table must be
// declared above its first user. Everything is inline constexpr, so the values are fixed at
// compile time and including the header in several source files yields one object each.
inline constexpr GUID kv170Product = parseGUID("7fd15529-ca81-4ee6-82eb-e53c2afac8b1");
// The KV170V1 has a product GUID of its own although its rows carry MODEL_KV170 like the later
// KV170. The model therefore does not tell the two apart; productGUID and implType do.
inline constexpr GUID kv170V1Product = parseGUID("090256d8-f2e9-4b40-a742-d3686d13ed8b");
// Named by every VR4410 row. The VR4410 shares its node plug-ins with the KV170, so this GUID, the
// model, the implType and the USB ids are what separate its rows from KV170 rows of the same
// revision.
inline constexpr GUID vr4410Product = parseGUID("e82a9717-5a0a-44ca-9384-b3c569fa55dd");

// The node plug-ins and device back ends the descriptors name.
inline constexpr GUID kv170DepthPlugin = parseGUID("f7bd875b-0c5f-4007-86bc-ab0d350d3927");
// Named by each depth row except the KV170V1's, for both cameras. Revision 100 uses it too, even
// though that revision enumerates under another vendor id.
inline constexpr GUID kv170v2DepthPlugin = parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42");
// Named by each KV170 and VR4410 colour row from revision 100 on; the KV170V1's colour function
// goes to uvcColorPlugin instead.
inline constexpr GUID kv170v2ColorPlugin = parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae");
// Named by the KV170 and VR4410 audio rows from revision 2011 on, always together with
// alsaBackend.
inline constexpr GUID kv170v2AudioPlugin = parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266");
// Only the KV170V1 colour row names this one. Its colour function sits on a USB product id
// separate from its depth function.
inline constexpr GUID uvcColorPlugin = parseGUID("6b723241-4523-41f4-bcff-59cc7061028d");
// Only the KV170V1 audio row names this one, on the same USB product id and revision as the
// KV170V1 colour row but on interface 2.
inline constexpr GUID uvcAudioPlugin = parseGUID("1dccf3da-d795-42e7-8f9d-c5a36251ca8d");
// Back end of all depth and colour rows, whichever node plug-in they name, so plug-in and back end
// are chosen independently.
inline constexpr GUID v4l2Backend = parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c");
// Back end of the audio rows only. An audio row pairs it with either uvcAudioPlugin (KV170V1) or
// kv170v2AudioPlugin (the rest).
inline constexpr GUID alsaBackend = parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b");

// ---- Depth: revision 2011 and the descriptors that keep its calibration data (2012, 2014, VR4410 2020) ----

// Element 7 (temperature compensation) is defined and empty; ids 1, 8, 9 and 12 are not defined.
inline constexpr ROMElementRow romElements[] = {
    {0, {0xF000, 0x8}},  // phase calibration
    {2, {0xF100, 0xA0}}, // image registration calibration
    {3, {0xF600, 0xFF}}, // production id
    {4, {0xEF4C, 0xFF}}, // serial number
    {5, {0xF700, 0xC}},  // accelerometer calibration
    {6, {0xF0A0, 0x10}}, // temperature calibration
    {7, {0x0, 0x0}},     // temperature compensation
};

// Shared by each depth row except the KV170V1's, whose table is keyed by I2C addresses instead.
// The ids must stay unique, because the id is all that ties a reading to its name here.
inline constexpr SensorNameRow sensorNames[] = {
    {10, "Temperature Sensor A"},
    {11, "Temperature Sensor B"},
    {12, "Temperature Sensor C"},
    {13, "Temperature Sensor D"},
};

// The first nine values are a 3x3 matrix written row by row, the last three a translation. Each
// row of the matrix has a length of almost exactly 1, as a rotation requires: for the first,
// 0.9994² + 0.00104556² + 0.0346171² is about 1.0000. Replace the twelve values as one set, since
// changing a single matrix entry breaks that property.
inline constexpr ExtrinsicParametersInternal extrinsics{0.9994F, -0.00104556F, -0.0346171F,
                                                        0.00147481F, 0.999922F, 0.0123769F,
                                                        0.0346015F, -0.0124205F, 0.999324F,
                                                        24.4921F, 0.507992F, -0.862588F};

// The 12 is also an id in sensorNames (Temperature Sensor C). All depth rows that use sensorNames
// also carry this value; the KV170V1 row, whose sensor table has no id 12, leaves drift
// compensation out. Renumbering the sensors therefore means looking at this constant too.
inline constexpr DriftCompensation driftCompensation{12, 0.0068F};

// One entry is enough because the depth configurations in these tables all use QVGA; a
// configuration in another frame format would need an entry of its own. The order is width,
// height, fx, fy, then the image centre, here 160 and 120 as half of 320 and 240, then five
// coefficients of which the last two are 0.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

// Each centre is exactly half the frame size, for example 640 and 360 for 1280x720. The focal
// lengths are not scaled copies of each other: half of the VGA fx of 583.079 is 291.54, while the
// QVGA entry has 295.426. A new size therefore needs its own values and cannot be computed from a
// neighbour. CIF and QCIF have no entry here, unlike in the early revisions' table.
inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 963.394F, 986.95F, 640.0F, 360.0F, 0.0268254F, -0.218165F, 0.250179F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 583.079F, 596.203F, 320.0F, 240.0F, 0.0225752F, -0.162668F, 0.186138F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 295.426F, 302.333F, 160.0F, 120.0F, 0.055852F, -0.358273F, 0.495973F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 148.298F, 168.167F, 80.0F, 60.0F, -0.009089F, -0.096683F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_XGA, {1024, 768, 941.263F, 963.648F, 512.0F, 384.0F, 0.020357F, -0.139283F, 0.147668F, 0.0F, 0.0F}},
    {FRAME_FORMAT_SVGA, {800, 600, 737.57F, 755.361F, 400.0F, 300.0F, 0.033756F, -0.229915F, 0.286655F, 0.0F, 0.0F}},
    {FRAME_FORMAT_NHD, {640, 360, 485.937F, 497.384F, 320.0F, 180.0F, 0.021184F, -0.14972F, 0.15292F, 0.0F, 0.0F}},
};

// Used by revisions 210 and 2011, so an edit reaches both. The order carries meaning: register
// 0x182847 is written three times, with 0x0, 0x4 and finally 0x6, and 0x1B receives 0x100, 0x200,
// 0x400 and 0x800 one after the other, so repeated registers must not be merged or sorted.
// Registers 0x17 and 0x19 get 0xEF and 0x13F, that is 239 and 319, one less than the height and
// width of a QVGA frame.
inline constexpr CommandRow preCommonSettings2011[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(4, 0x1B, 0x200),
    uvc(4, 0x1B, 0x400),
    uvc(4, 0x1B, 0x800),
    uvc(1, 0x1C, 0x1),
    uvc(1, 0x20, 0x640),
    uvc(1, 0x27, 0x106),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xFA),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3EE, 0x0),
    uvc(1, 0x3C, 0x28),
    uvc(1, 0x3D, 0x3E7),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x0),
    uvc(1, 0x43, 0x109),
    uvc(3, 0x46, 0x8209),
    uvc(4, 0x1A, 0x80),
    uvc(1, 0x44, 0x1E),
};

// Revision 2011's list with 0x4 for register 0x1C (the DVP frame mode).
inline constexpr CommandRow preCommonSettings2012[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(4, 0x1B, 0x200),
    uvc(4, 0x1B, 0x400),
    uvc(4, 0x1B, 0x800),
    uvc(1, 0x1C, 0x4),
    uvc(1, 0x20, 0x640),
    uvc(1, 0x27, 0x106),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xFA),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3EE, 0x0),
    uvc(1, 0x3C, 0x28),
    uvc(1, 0x3D, 0x3E7),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x0),
    uvc(1, 0x43, 0x109),
    uvc(3, 0x46, 0x8209),
    uvc(4, 0x1A, 0x80),
    uvc(1, 0x44, 0x1E),
};

// Rows 38 and 39 stay two commands: each writes strobe register 0x1B.
inline constexpr CommandRow preCommonSettings2014[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(4, 0x1B, 0x200),
    uvc(4, 0x1B, 0x400),
    uvc(4, 0x1B, 0x800),
    uvc(1, 0x1C, 0x4),
    uvc(1, 0x20, 0x4B0),
    uvc(1, 0x27, 0x106),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xFA),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3EE, 0x0),
    uvc(1, 0x3C, 0x28),
    uvc(1, 0x3D, 0x3E7),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x3E8),
    uvc(1, 0x43, 0x109),
    uvc(3, 0x46, 0x8209),
    uvc(4, 0x1A, 0x80),
    uvc(1, 0x44, 0x1E),
    uvc(4, 0x1B, 0x2000),
    uvc(4, 0x1B, 0x4000),
};

// Against the 2014 list, register 0x1C gets 0x5 instead of 0x4 and 0x3C gets 0x3C instead of 0x28.
// The 0x1B commands with 0x200 and 0x2000 use prefix 5 instead of 4, and the 0x1A command with
// 0x80 is gone. Four commands are added at the end. Register 0x3EE is absent because its value
// depends on the frame rate here, so the configuration lists below write it. Register 0x46 appears
// under prefix 3 and again under prefix 1; these are two different commands, not a duplicate.
inline constexpr CommandRow preCommonSettings2020[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(5, 0x1B, 0x200),
    uvc(4, 0x1B, 0x400),
    uvc(4, 0x1B, 0x800),
    uvc(1, 0x1C, 0x5),
    uvc(1, 0x20, 0x4B0),
    uvc(1, 0x27, 0x106),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xFA),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3C, 0x3C),
    uvc(1, 0x3D, 0x3E7),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x3E8),
    uvc(1, 0x43, 0x109),
    uvc(3, 0x46, 0x8209),
    uvc(1, 0x44, 0x1E),
    uvc(5, 0x1B, 0x2000),
    uvc(4, 0x1B, 0x4000),
    uvc(1, 0x45, 0x101),
    uvc(1, 0x46, 0x2),
    uvc(1, 0x47, 0x30),
    uvc(1, 0x2F, 0x60),
};

// The commands that belong to the one 30 fps configuration, kept apart from the common list so
// that a configuration can differ from another without repeating the rest. They write none of the
// registers in that common list except 0x1A, which both touch with different values and prefixes.
inline constexpr CommandRow configuration2011Commands[] = {
    uvc(1, 0x3ED, 0xC0C),
    uvc(1, 0x2, 0x0),
    uvc(1, 0x3E8, 0xFD20),
    uvc(1, 0x3E9, 0x5DC0),
    uvc(1, 0x3EA, 0x147570),
    uvc(1, 0x11, 0x1E0),
    uvc(1, 0x12, 0x1),
    uvc(5, 0x1A, 0x1000),
};

// Revisions 210 to 2014 of both cameras list this one configuration.
inline constexpr DepthConfigurationRow configurations2011[] = {
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2011Commands,
     .isDefault = true},
};

// The VR4410 2020 lists by frame rate; the saturated and the unsaturated configuration of a rate share one.
inline constexpr CommandRow configuration2020Rate30Commands[] = {uvc(1, 0x3ED, 0xC0C), uvc(1, 0x2, 0x0), uvc(1, 0x3E8, 0xEA60), uvc(1, 0x3E9, 0x4740), uvc(1, 0x3EA, 0x0), uvc(1, 0x11, 0x1E0), uvc(1, 0x12, 0x4), uvc(4, 0x1A, 0x1000), uvc(1, 0x3EE, 0x270F0)};
// Differs from the 30 fps list only in register 0x3EE, 0x3A980 instead of 0x270F0. Register 0x12
// stays at 0x4.
inline constexpr CommandRow configuration2020Rate25Commands[] = {uvc(1, 0x3ED, 0xC0C), uvc(1, 0x2, 0x0), uvc(1, 0x3E8, 0xEA60), uvc(1, 0x3E9, 0x4740), uvc(1, 0x3EA, 0x0), uvc(1, 0x11, 0x1E0), uvc(1, 0x12, 0x4), uvc(4, 0x1A, 0x1000), uvc(1, 0x3EE, 0x3A980)};
// Differs from the 30 fps list only in register 0x12, 0x2 instead of 0x4. Doubling the rate goes
// with halving this value, so value times rate stays the same: 4 x 30 = 120 and 2 x 60 = 120.
inline constexpr CommandRow configuration2020Rate60Commands[] = {uvc(1, 0x3ED, 0xC0C), uvc(1, 0x2, 0x0), uvc(1, 0x3E8, 0xEA60), uvc(1, 0x3E9, 0x4740), uvc(1, 0x3EA, 0x0), uvc(1, 0x11, 0x1E0), uvc(1, 0x12, 0x2), uvc(4, 0x1A, 0x1000), uvc(1, 0x3EE, 0x270F0)};
// Combines the two changes: 0x12 is 0x2 as at 60 fps, and 0x3EE is 0x3A980 as at 25 fps. Value
// times rate again matches its slower partner, 4 x 25 = 100 and 2 x 50 = 100. A correction to any
// other register in these lists has to be made in all four.
inline constexpr CommandRow configuration2020Rate50Commands[] = {uvc(1, 0x3ED, 0xC0C), uvc(1, 0x2, 0x0), uvc(1, 0x3E8, 0xEA60), uvc(1, 0x3E9, 0x4740), uvc(1, 0x3EA, 0x0), uvc(1, 0x11, 0x1E0), uvc(1, 0x12, 0x2), uvc(4, 0x1A, 0x1000), uvc(1, 0x3EE, 0x3A980)};

// Four rates, first saturated, then unsaturated. Since both halves name the same command lists,
// the saturation flag is not expressed by any command here and reaches the consumer through the
// row alone. The name repeats the fields that vary: in DEFF4FR25CM0S0D0A1, FR25 is the rate, CM0
// is close mode and S0 is unsaturated, so name and fields have to be changed together. Exactly one
// row is marked as default, and it is the same 30 fps saturated mode that the older revisions
// offer.
inline constexpr DepthConfigurationRow configurations2020[] = {
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate30Commands,
     .isDefault = true},
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate25Commands},
    {.name = "DEFF4FR60CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate60Commands},
    {.name = "DEFF4FR50CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate50Commands},
    {.name = "DEFF4FR30CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate30Commands},
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate25Commands},
    {.name = "DEFF4FR60CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate60Commands},
    {.name = "DEFF4FR50CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2020Rate50Commands},
};

// Shared by each depth row except the KV170V1's, whose own list ends with this same command. It
// targets register 0x1A, which the common and configuration lists also write with other values, so
// it is kept as a separate step and not folded into them.
inline constexpr CommandRow postCommonSettings[] = {
    uvc(4, 0x1A, 0x40),
};

// The first two commands also occur near the start of the common lists, so stopping and starting
// both issue them. Revision 202 and later add the third, on register 0x4B; revision 100 has a list
// without it.
inline constexpr CommandRow stopCommonSettings[] = {
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(5, 0x4B, 0xFFFF),
};

// ---- Depth: revisions 100, 202 and 210, with calibration data of their own ----

// Element 4 lies at 0x3FC1; the others as in revision 2011.
inline constexpr ROMElementRow romElementsEarly[] = {
    {0, {0xF000, 0x8}},
    {2, {0xF100, 0xA0}},
    {3, {0xF600, 0xFF}},
    {4, {0x3FC1, 0xFF}},
    {5, {0xF700, 0xC}},
    {6, {0xF0A0, 0x10}},
    {7, {0x0, 0x0}},
};

// Same layout as extrinsics: a matrix in three rows, then the translation. The values are not
// interchangeable with the later set; the first translation component even has the opposite sign,
// -30.0293 against 24.4921. Three KV170 revisions and the KV170V1 share this constant, so a change
// for one affects all four.
inline constexpr ExtrinsicParametersInternal extrinsicsEarly{0.998871F, -0.000328F, 0.0475F,
                                                             -0.000535F, 0.99835F, 0.01815F,
                                                             -0.047499F, -0.018155F, 0.998706F,
                                                             -30.0293F, 1.043F, -14.5504F};

// Same frame and centre as the later depthIntrinsics, but longer focal lengths: fx 232.637 against
// 224.502 and fy 258.448 against 230.494. It is used by revisions 100, 202 and 210 and belongs
// with extrinsicsEarly; a descriptor should take both from the early set or both from the later
// one.
inline constexpr CameraIntrinsics depthIntrinsicsEarly[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 232.637F, 258.448F, 160.0F, 120.0F, -0.175591F, 0.168395F, -0.028191F, 0.0F, 0.0F}},
};

// Entries 7 and 8 carry frame formats 10 and 11 with the sizes and values of entries 5 and 6.
inline constexpr CameraIntrinsics colorIntrinsicsEarly[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 789.442F, 808.756F, 640.0F, 360.0F, -0.409039F, 0.277673F, -0.128242F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 473.598F, 483.013F, 320.0F, 240.0F, -0.409722F, 0.200647F, -0.0530233F, 0.0F, 0.0F}},
    {FRAME_FORMAT_CIF, {352, 288, 316.795F, 323.182F, 176.0F, 144.0F, -0.431296F, 0.240908F, -0.0745047F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 290.28F, 296.887F, 160.0F, 120.0F, -0.375338F, 0.0711504F, 0.101335F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QCIF, {176, 144, 157.179F, 160.168F, 88.0F, 72.0F, -0.415168F, 0.158978F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 143.898F, 146.878F, 80.0F, 60.0F, -0.407523F, 0.179593F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_XGA, {176, 144, 157.179F, 160.168F, 88.0F, 72.0F, -0.415168F, 0.158978F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_SVGA, {160, 120, 143.898F, 146.878F, 80.0F, 60.0F, -0.407523F, 0.179593F, 0.0F, 0.0F, 0.0F}},
};

// Revision 210 replays revision 2011's list; revision 202 lacks its last command (register 0x44).
inline constexpr CommandRow preCommonSettings202[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(4, 0x1B, 0x200),
    uvc(4, 0x1B, 0x400),
    uvc(4, 0x1B, 0x800),
    uvc(1, 0x1C, 0x1),
    uvc(1, 0x20, 0x640),
    uvc(1, 0x27, 0x106),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xFA),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3EE, 0x0),
    uvc(1, 0x3C, 0x28),
    uvc(1, 0x3D, 0x3E7),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x0),
    uvc(1, 0x43, 0x109),
    uvc(3, 0x46, 0x8209),
    uvc(4, 0x1A, 0x80),
};

// With the FPGA sync command (prefix 7) and without register 0x13, which its configuration writes last.
inline constexpr CommandRow preCommonSettings100[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0x0),
    uvc(0, 0x182847, 0x4),
    uvc(0, 0x182863, 0xB),
    uvc(6, 0x0, 0x0),
    uvc(0, 0x182847, 0x6),
    uvc(7, 0x0, 0x0),
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(4, 0x1A, 0x400),
    uvc(4, 0x1B, 0x100),
    uvc(4, 0x1B, 0x400),
    uvc(1, 0x1C, 0x1),
    uvc(1, 0x20, 0x0),
    uvc(1, 0x27, 0xFC),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xF0),
    uvc(1, 0x2A, 0x14D),
    uvc(1, 0x3EC, 0x0),
    uvc(1, 0x32, 0x0),
    uvc(1, 0x3EE, 0x0),
    uvc(1, 0x3C, 0x0),
    uvc(1, 0x3D, 0x14D),
    uvc(1, 0x3E, 0xF),
    uvc(1, 0x3F, 0xF),
    uvc(1, 0x40, 0x0),
    uvc(1, 0x43, 0xFF),
    uvc(3, 0x46, 0x8209),
};

// The same eight registers in the same order as configuration2011Commands, with other values in
// 0x3E8, 0x3E9 and 0x3EA. Two of the changes are linked arithmetically: 0x3E8 is lower by 16800
// (48000 against 64800) and 0x3EA is higher by 67200 (1407984 against 1340784), exactly four times
// as much. Altering one of them alone breaks that relation.
inline constexpr CommandRow configuration202Commands[] = {
    uvc(1, 0x3ED, 0xC0C),
    uvc(1, 0x2, 0x0),
    uvc(1, 0x3E8, 0xBB80),
    uvc(1, 0x3E9, 0x1C20),
    uvc(1, 0x3EA, 0x157BF0),
    uvc(1, 0x11, 0x1E0),
    uvc(1, 0x12, 0x1),
    uvc(5, 0x1A, 0x1000),
};

// Differs from the revision 202 list in more than values: the 0x1A command with 0x1000 uses prefix
// 4 instead of 5. Register 0x13 comes last because this revision's common list leaves it out;
// dropping it here would leave the register unwritten by any list that revision 100 names.
inline constexpr CommandRow configuration100Commands[] = {
    uvc(1, 0x3ED, 0x1E1E),
    uvc(1, 0x2, 0x0),
    uvc(1, 0x3E8, 0x1D4C0),
    uvc(1, 0x3E9, 0x9600),
    uvc(1, 0x3EA, 0x0),
    uvc(1, 0x11, 0x1E0),
    uvc(1, 0x12, 0x4),
    uvc(4, 0x1A, 0x1000),
    uvc(1, 0x13, 0x4),
};

// Revision 202 offers a single mode, so that row must be the default. It is saturated like the one
// in configurations2011 but runs at 25 fps instead of 30, which is why revision 210, although it
// shares the calibration data, does not share this table.
inline constexpr DepthConfigurationRow configurations202[] = {
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration202Commands,
     .isDefault = true},
};

// Also a single mode at 25 fps, but unsaturated, as the S0 in its name and the false flag both
// say. It is the only default among the tables for the newer depth plug-in that is not saturated.
inline constexpr DepthConfigurationRow configurations100[] = {
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration100Commands,
     .isDefault = true},
};

// The shared stop list without its third command: nothing is sent to register 0x4B on this
// revision. Only kv170Depth100 names it, so replacing it with stopCommonSettings would send
// revision 100 a command that none of its lists contains.
inline constexpr CommandRow stopCommonSettings100[] = {
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
};

// ---- Depth: the KV170V1, for the VC0258 bridge of the older KV170 depth plug-in ----

// Bridge memory addresses; no element 1, 5, 6 or 7.
inline constexpr ROMElementRow romElementsV1[] = {
    {0, {0x0000, 0x10}}, // phase delay data
    {2, {0x2000, 0xA0}}, // image registration calibration
    {3, {0x1000, 0xFF}}, // production id
    {4, {0x3FC1, 0xFF}}, // serial number
};

// Keyed by the sensor chips' I2C addresses.
inline constexpr SensorNameRow sensorNamesV1[] = {
    {0x48, "Laser Left Temperature"},
    {0x49, "Laser Right Temperature"},
    {0x4B, "Side temperature"},
    {0x4F, "Sensor temperature"},
};

// fy 238.448, where the early KV170 revisions have 258.448.
inline constexpr CameraIntrinsics depthIntrinsicsV1[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 232.637F, 238.448F, 160.0F, 120.0F, -0.175591F, 0.168395F, -0.028191F, 0.0F, 0.0F}},
};

// The first six entries of colorIntrinsicsEarly, value for value, without the XGA and SVGA ones.
// These six are exactly the frame formats that sixtySixColorConfigurations offers, so each KV170V1
// colour mode finds its entry. Adding a colour format there calls for an entry here.
inline constexpr CameraIntrinsics colorIntrinsicsV1[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 789.442F, 808.756F, 640.0F, 360.0F, -0.409039F, 0.277673F, -0.128242F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 473.598F, 483.013F, 320.0F, 240.0F, -0.409722F, 0.200647F, -0.0530233F, 0.0F, 0.0F}},
    {FRAME_FORMAT_CIF, {352, 288, 316.795F, 323.182F, 176.0F, 144.0F, -0.431296F, 0.240908F, -0.0745047F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 290.28F, 296.887F, 160.0F, 120.0F, -0.375338F, 0.0711504F, 0.101335F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QCIF, {176, 144, 157.179F, 160.168F, 88.0F, 72.0F, -0.415168F, 0.158978F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 143.898F, 146.878F, 80.0F, 60.0F, -0.407523F, 0.179593F, 0.0F, 0.0F, 0.0F}},
};

// Much shorter than the other common lists: it has no commands with prefix 0 or 6 and starts
// directly with the two prefix 5 commands on 0x1A and 0x1B. The split between common and
// per-configuration registers also differs. Registers 0x3EA and 0x11 are written here, while the
// later cameras write them per configuration; 0x27 and 0x3EC are left to lists A to D. Register
// 0x16 occurs under prefix 1 and under prefix 3, as two separate commands.
inline constexpr CommandRow preCommonSettingsV1[] = {
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
    uvc(1, 0x20, 0x320),
    uvc(1, 0x3EA, 0x0),
    uvc(1, 0x11, 0x1E0),
    uvc(1, 0x13, 0x4),
    uvc(1, 0x3EB, 0x12C00),
    uvc(1, 0x16, 0x0),
    uvc(1, 0x17, 0xEF),
    uvc(1, 0x18, 0x0),
    uvc(1, 0x19, 0x13F),
    uvc(1, 0x1C, 0x0),
    uvc(1, 0x28, 0x14D),
    uvc(1, 0x29, 0xC8),
    uvc(1, 0x2A, 0x14D),
    uvc(3, 0x21, 0x12),
    uvc(3, 0x14, 0x0),
    uvc(3, 0x16, 0x0),
};

// Lists A to D: 25 fps close mode, 25 fps long range, 30 fps close mode, 30 fps long range.
inline constexpr CommandRow configurationV1ACommands[] = {uvc(1, 0x2, 0x0), uvc(1, 0x3EC, 0x0A0A), uvc(1, 0x27, 0xD7), uvc(1, 0x3E8, 0x1D4C0), uvc(1, 0x3E9, 0x7080), uvc(1, 0x12, 0x4), uvc(5, 0x1B, 0x2), uvc(5, 0x1B, 0x4), uvc(2, 0x0, 0xE7)};
// Against list A, long range changes six values and one prefix: the command on 0x1B with 0x4 uses
// prefix 4 instead of 5. Registers 0x3E8 and 0x12 move in opposite directions, 120000 with 4 in
// list A and 240000 with 2 here, so their product is 480000 in both 25 fps lists. Change the two
// together.
inline constexpr CommandRow configurationV1BCommands[] = {uvc(1, 0x2, 0x0), uvc(1, 0x3EC, 0x1E1E), uvc(1, 0x27, 0xB9), uvc(1, 0x3E8, 0x3A980), uvc(1, 0x3E9, 0x17700), uvc(1, 0x12, 0x2), uvc(5, 0x1B, 0x2), uvc(4, 0x1B, 0x4), uvc(2, 0x0, 0x113)};
// List A with three values changed: 0x3E8, 0x3E9 and 0x12. The last is 3, and 3 x 133296 = 399888,
// against 480000 at 25 fps; the ratio is about 25 to 30, the inverse of the frame rates. The
// mode-dependent values in 0x3EC and 0x27 and the closing prefix 2 command are those of the other
// close mode list.
inline constexpr CommandRow configurationV1CCommands[] = {uvc(1, 0x2, 0x0), uvc(1, 0x3EC, 0x0A0A), uvc(1, 0x27, 0xD7), uvc(1, 0x3E8, 0x208B0), uvc(1, 0x3E9, 0x9600), uvc(1, 0x12, 0x3), uvc(5, 0x1B, 0x2), uvc(5, 0x1B, 0x4), uvc(2, 0x0, 0xE7)};
// List B with only 0x3E8 and 0x3E9 changed; 0x12 stays at 2. The product of 0x3E8 and 0x12 is 2 x
// 200016 = 400032, practically that of list C, so the relation holds per frame rate and not per
// camera mode.
inline constexpr CommandRow configurationV1DCommands[] = {uvc(1, 0x2, 0x0), uvc(1, 0x3EC, 0x1E1E), uvc(1, 0x27, 0xB9), uvc(1, 0x3E8, 0x30D50), uvc(1, 0x3E9, 0x11940), uvc(1, 0x12, 0x2), uvc(5, 0x1B, 0x2), uvc(4, 0x1B, 0x4), uvc(2, 0x0, 0x113)};

// All eight combinations of two rates, two camera modes and two saturation settings. The saturated
// half repeats lists A to D of the unsaturated half, so an edit to one list changes two modes. The
// default is the third row, not the first, which means it has to be found by its flag and not by
// position. The format is FOURCC_PIQ, where the other depth tables use FOURCC_I8IQ, so rows cannot
// be moved between the tables unchanged.
inline constexpr DepthConfigurationRow configurationsV1[] = {
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1ACommands},
    {.name = "DEFF4FR25CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1BCommands},
    {.name = "DEFF4FR30CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1CCommands,
     .isDefault = true},
    {.name = "DEFF4FR30CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1DCommands},
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1ACommands},
    {.name = "DEFF4FR25CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1BCommands},
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1CCommands},
    {.name = "DEFF4FR30CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configurationV1DCommands},
};

// Register 0x8 under prefix 3 is written with 0x3 and then with 0x0, so it ends at 0x0 and the
// pair only has an effect in this order. Two commands on 0x1B follow. The last command is the one
// that makes up postCommonSettings for the other cameras.
inline constexpr CommandRow postCommonSettingsV1[] = {
    uvc(3, 0x8, 0x3),
    uvc(3, 0x8, 0x0),
    uvc(4, 0x1B, 0x8),
    uvc(4, 0x1B, 0x10),
    uvc(4, 0x1A, 0x40),
};

// Has the same two commands as stopCommonSettings100 but is a table of its own, so the KV170V1 and
// KV170 revision 100 can be changed without affecting each other.
inline constexpr CommandRow stopCommonSettingsV1[] = {
    uvc(5, 0x1A, 0xFFFF),
    uvc(5, 0x1B, 0xFFFF),
};

// ---- The depth descriptors ----

// No drift compensation; its extrinsics are those of the early KV170 revisions.
inline constexpr DepthRow kv170V1Depth131{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 131, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170V1Product, .implType = "KV170V1", .nodeImplGUID = kv170DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x1,
    .depthFlags = 0x3,
    .romElements = romElementsV1,
    .extrinsics = extrinsicsEarly,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesV1,
    .depthIntrinsics = depthIntrinsicsV1,
    .colorIntrinsics = colorIntrinsicsV1,
    .preCommonSettings = preCommonSettingsV1,
    .configurations = configurationsV1,
    .postCommonSettings = postCommonSettingsV1,
    .stopCommonSettings = stopCommonSettingsV1,
};

// Enumerates under 0x05A9:0x0105, for which the device table has no row.
inline constexpr DepthRow kv170Depth100{
    .node = {.vendorId = 0x05A9, .productId = 0x0105, .revision = 100, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x5,
    .depthFlags = 0x2,
    .romElements = romElementsEarly,
    .extrinsics = extrinsicsEarly,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsicsEarly,
    .colorIntrinsics = colorIntrinsicsEarly,
    .preCommonSettings = preCommonSettings100,
    .configurations = configurations100,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings100,
};

// Shares memory addresses, calibration and sensor names with revision 100, but enumerates under
// the regular ids, reports depthCapabilities 0x6 instead of 0x5 and has its own common and
// configuration lists. The stop list is the full one with register 0x4B. The depth function is
// interface 1; the colour row of the same revision is interface 0 of the same USB product, so only
// the interface number separates the two.
inline constexpr DepthRow kv170Depth202{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 202, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElementsEarly,
    .extrinsics = extrinsicsEarly,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsicsEarly,
    .colorIntrinsics = colorIntrinsicsEarly,
    .preCommonSettings = preCommonSettings202,
    .configurations = configurations202,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// A mixture: calibration and memory addresses of revisions 100 and 202, but the common commands
// and the configuration of revision 2011. It differs from revision 202 only in those two lists and
// the revision number. This is why edits to the 2011 lists also reach a camera with early
// calibration data.
inline constexpr DepthRow kv170Depth210{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 210, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElementsEarly,
    .extrinsics = extrinsicsEarly,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsicsEarly,
    .colorIntrinsics = colorIntrinsicsEarly,
    .preCommonSettings = preCommonSettings2011,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Sends the same commands as revision 210, but switches to the later calibration set and to
// romElements, in which the serial number is at 0xEF4C instead of 0x3FC1. It is also the first
// KV170 depth row with backwardCompatible set to true; all later depth rows keep both the
// calibration set and the flag.
inline constexpr DepthRow kv170Depth2011{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2011, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2011,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// The earliest VR4410 depth row. Apart from USB ids, model, product GUID and implType it equals
// kv170Depth2012, including the calibration data, so a change to the shared tables applies to both
// cameras.
inline constexpr DepthRow vr4410Depth2012{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2012, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410Product, .implType = "VR4410", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2012,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Equals kv170Depth2011 except for the revision and the common command list, where only register
// 0x1C differs. The configuration table is still the one of revision 2011.
inline constexpr DepthRow kv170Depth2012{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2012, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2012,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Equals vr4410Depth2012 except for the revision and the common command list. That list changes
// registers 0x20 and 0x40 and adds two commands on 0x1B at its end.
inline constexpr DepthRow vr4410Depth2014{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2014, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410Product, .implType = "VR4410", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2014,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// The last KV170 depth row here, with the same common command list as the VR4410 of this revision.
// It is written out in full and not derived with withRevision as the colour rows are, because a
// new depth revision also replaces its command list.
inline constexpr DepthRow kv170Depth2014{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2014, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2014,
    .configurations = configurations2011,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// The only row with both a common list and a configuration table of its own. The two belong
// together: the common list leaves out register 0x3EE and each list in configurations2020 supplies
// it. Pairing this common list with configurations2011 would leave that register unwritten.
// Calibration, memory addresses and the post and stop lists are still those of the earlier VR4410
// revisions.
inline constexpr DepthRow vr4410Depth2020{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2020, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410Product, .implType = "VR4410", .nodeImplGUID = kv170v2DepthPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = driftCompensation,
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings2020,
    .configurations = configurations2020,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};


// ---- Colour ----

// The small shape (revisions 100 and 202): 30 fps at 50 Hz only.
inline constexpr ColorConfigurationRow smallShapeConfigurations[] = {
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_XGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_SVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
};

// The powerLineFrequency of 1 goes with the 50 Hz modes, the only ones smallShapeConfigurations
// has, and with the 50 Hz default in the two rows that use it. Apart from that field the values
// equal largeShapeCameraControls. A white balance of 6500 is given even though automatic white
// balance is on.
inline constexpr CameraControls smallShapeCameraControls{.brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 1, .whiteBalance = 6500,
                                                         .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};
// Has powerLineFrequency 2, matching the 60 Hz default configuration of the rows that use it. If
// such a row's default moves to 50 Hz, this field has to become 1 as in smallShapeCameraControls,
// or the two defaults contradict each other.
inline constexpr CameraControls largeShapeCameraControls{.brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 2, .whiteBalance = 6500,
                                                         .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};
// The same values as largeShapeCameraControls, held separately for the KV170V1 colour row. Here
// too the 2 agrees with the 60 Hz of the default configurations in that row.
inline constexpr CameraControls cameraControlsV1{.brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 2, .whiteBalance = 6500,
                                                 .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};

// 25, then 30 fps; for each rate QQVGA, QCIF, QVGA, CIF and VGA at 50 Hz, 60 Hz and with the power-line
// filter off, each in YUY2 and MJPEG; then WXGA_H in MJPEG only, 25 then 30 fps, at the same three.
inline constexpr ColorConfigurationRow sixtySixColorConfigurations[] = {
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QQVGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QCIF, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_CIF, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
    {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
};

// The one colour row whose defaults differ by profile: QVGA in YUY2, then VGA and WXGA_H in MJPEG,
// each at 30 fps and 60 Hz. All three occur in sixtySixColorConfigurations; WXGA_H exists there
// only in MJPEG, so its default cannot be YUY2. The flags are also unlike the other colour rows,
// 0x0 and 0xFFF instead of 0x6 and 0x0. The maxParentLevel of 2 is common to the three KV170V1
// rows, whereas all others use 1.
inline constexpr ColorRow kv170V1Color102{
    .node = {.vendorId = 0x6D1A, .productId = 0x8001, .revision = 102, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170V1Product, .implType = "KV170V1", .nodeImplGUID = uvcColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x0,
    .cameraControlsFlags = 0xFFF,
    .defaultCameraControls = cameraControlsV1,
    .defaultConfigurations = {{{FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
                               {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
                               {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG}}},
    .configurations = sixtySixColorConfigurations,
};

// Has to use the same vendor and product ids as kv170Depth100, since both describe one USB device
// and differ by interface, 0 here and 1 there. The default, VGA at 30 fps and 50 Hz in YUY2, is
// one of the eight modes in smallShapeConfigurations. everyProfile takes one configuration and
// fills the defaults of all profiles with it.
inline constexpr ColorRow kv170Color100{
    .node = {.vendorId = 0x05A9, .productId = 0x0105, .revision = 100, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2ColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = smallShapeCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = smallShapeConfigurations,
};

// Equals kv170Color100 except for the USB ids and the revision. Both rows name the small shape
// tables, so a mode added there appears on both revisions.
inline constexpr ColorRow kv170Color202{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 202, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2ColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = smallShapeCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = smallShapeConfigurations,
};

// The first revision with the large shape: the configuration list comes from the common tables,
// and the camera controls and the default configuration move together from 50 Hz to 60 Hz. Its
// depth row still uses early calibration data, so the colour and depth sides do not change at the
// same revision.
inline constexpr ColorRow kv170Color210{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 210, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2ColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = largeShapeCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

// Differs from revision 210 only in the revision number and in backwardCompatible. The rows for
// 2012 and 2014 are derived from this one, so any edit here carries over to them.
inline constexpr ColorRow kv170Color2011{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2011, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2ColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = largeShapeCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

// The VR4410 starts at revision 2012, so this row and not a 2011 one is the base for its later
// revisions. Apart from ids, model, product GUID, implType and revision it equals kv170Color2011.
inline constexpr ColorRow vr4410Color2012{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2012, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410Product, .implType = "VR4410", .nodeImplGUID = kv170v2ColorPlugin, .avDeviceImplGUID = v4l2Backend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = largeShapeCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

// The later revisions of each camera differ from its first in the revision alone.
inline constexpr ColorRow kv170Color2012 = withRevision(kv170Color2011, 2012);
// Built from the 2011 row and not from the 2012 one, so a later special case for 2012 would not
// spread to this revision.
inline constexpr ColorRow kv170Color2014 = withRevision(kv170Color2011, 2014);
// Pairs with vr4410Depth2014. Each depth revision of the VR4410 has a colour row with the same
// revision number and USB ids.
inline constexpr ColorRow vr4410Color2014 = withRevision(vr4410Color2012, 2014);
// The colour modes do not change at this revision, although the depth side gains new rates and
// command lists.
inline constexpr ColorRow vr4410Color2020 = withRevision(vr4410Color2012, 2020);


// ---- Audio ----

inline constexpr AudioRow kv170V1Audio102{
    .node = {.vendorId = 0x6D1A, .productId = 0x8001, .revision = 102, .interface = 2, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170V1Product, .implType = "KV170V1", .nodeImplGUID = uvcAudioPlugin, .avDeviceImplGUID = alsaBackend,
             .backwardCompatible = false, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

// The audio function is interface 3 of the device whose colour and depth functions are interfaces
// 0 and 1. The default of 2 channels, 16 bits and 44100 Hz applies to every profile. Among the
// KV170 rows, audio begins with this revision; 100, 202 and 210 have depth and colour rows only.
// The 2012 and 2014 rows copy this one.
inline constexpr AudioRow kv170Audio2011{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2011, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170Product, .implType = "KV170", .nodeImplGUID = kv170v2AudioPlugin, .avDeviceImplGUID = alsaBackend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

// Has the same interface, plug-in, back end and configurations as kv170Audio2011 under the
// VR4410's ids. It is the base of the 2014 and 2020 rows, so edits here reach all three revisions.
inline constexpr AudioRow vr4410Audio2012{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2012, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410Product, .implType = "VR4410", .nodeImplGUID = kv170v2AudioPlugin, .avDeviceImplGUID = alsaBackend,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

// The later revisions of each camera differ from its first in the revision alone.
inline constexpr AudioRow kv170Audio2012 = withRevision(kv170Audio2011, 2012);
// Completes the set of depth, colour and audio rows for KV170 revision 2014; the three must keep
// the same revision number.
inline constexpr AudioRow kv170Audio2014 = withRevision(kv170Audio2011, 2014);
// Derived from the VR4410 row and not from the KV170 one, because withRevision changes the
// revision but neither the USB ids nor the product GUID.
inline constexpr AudioRow vr4410Audio2014 = withRevision(vr4410Audio2012, 2014);
// Audio counterpart of vr4410Depth2020. A further VR4410 revision with unchanged audio needs just
// one more line of this form, while its depth row has to be written out.
inline constexpr AudioRow vr4410Audio2020 = withRevision(vr4410Audio2012, 2020);


} // namespace Kestravion::Plugin::Tables::KV170Early
// clang-format on
