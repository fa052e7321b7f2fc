// The KV175 camera (USB 0x6D1A:0x0A26), revisions 1 to 3: its colour (interface 0), depth (interface 1) and
// audio (interface 3) functions.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

#include <array>
#include <cstdint>
#include <iterator>

// clang-format off
namespace Kestravion::Plugin::Tables::KV175R1R3 {

// The identity that joins the camera's functions: the depth, colour and audio rows of the three
// revisions carry this one value, while the node GUID and the interface number tell the functions
// apart. A row with another value here would no longer share its product identity with its
// siblings. Because a constexpr variable needs a constant initialiser, parseGUID runs at compile
// time and the text is not parsed again when the tables are read.
inline constexpr GUID productGUID = parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130e2");
// Goes into nodeImplGUID of the three depth rows, which sit on interface 1. The revisions differ
// in their tables and not in this value: revision 1 with its lists of 131 commands and revision 3
// with lists of up to 243 name the same node implementation, so that implementation has to work
// from the row's contents.
inline constexpr GUID depthNodeGUID = parseGUID("d25f26a0-ccc4-48ac-90f4-016f9eaa3ed2");
// The colour counterpart, for the rows on interface 0. color1 and color3 name it directly, and
// color2 is derived from color1, so a new value here concerns the three revisions together. A
// revision that needed a different colour implementation would need a GUID of its own and a row
// written out in full.
inline constexpr GUID colorNodeGUID = parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae");
// The audio counterpart, for interface 3. Only audio1 names it, since the rows of revisions 2 and
// 3 are derived from audio1.
inline constexpr GUID audioNodeGUID = parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266");
// The avDeviceImplGUID of both the depth and the colour rows. Interfaces 0 and 1 thus have
// different node implementations above one and the same back end, and a change made for the sake
// of one of the two functions also reaches the other.
inline constexpr GUID videoBackEndGUID = parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c");
// The back end of the audio rows alone. It stands in the same field as videoBackEndGUID, and both
// constants have the type GUID, so the compiler would accept one in place of the other; the
// interface number in the row (3 for audio, 0 and 1 for video) tells which of them belongs there.
inline constexpr GUID audioBackEndGUID = parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b");

// Entered in this order; 1, 10 and 11 are not defined.
inline constexpr ROMElementRow romElements[] = {
    {12, {0xF800, 2}},    // a 16-bit word read through the USB bridge
    {9, {0xFA10, 0x10}},  // diagnostic data, second block
    {8, {0xFA00, 0x10}},  // diagnostic data, first block
    {7, {0xF900, 0xFF}},  // temperature compensation
    {6, {0xF0A0, 0x10}},  // temperature calibration
    {5, {0xF700, 0xC}},   // accelerometer calibration
    {4, {0xEF4C, 0xFF}},  // serial number
    {3, {0xF600, 0xFF}},  // production id
    {2, {0xF100, 0xA0}},  // image-registration calibration
    {0, {0xF000, 8}},     // phase calibration
};

// Twelve values given by position: the first three lines are a rotation, the last line a
// translation. Each rotation line has length 1 (0.9994² + 0.00104556² + 0.0346171² is 1 to within
// rounding) and the lines are at right angles, so a single coefficient can't be edited alone
// without the matrix ceasing to be a rotation. The translation is almost wholly along the first
// axis: 24.4921 of a length of about 24.51. The three depth rows share these values.
inline constexpr ExtrinsicParametersInternal extrinsics{0.9994F, -0.00104556F, -0.0346171F,
                                                        0.00147481F, 0.999922F, 0.0123769F,
                                                        0.0346015F, -0.0124205F, 0.999324F,
                                                        24.4921F, 0.507992F, -0.862588F};

// The intrinsics for the one frame format that the depth configurations of the three revisions
// use, FRAME_FORMAT_QVGA. The values are positional: image size, two focal lengths, the image
// centre, then the distortion coefficients. The centre is exactly half the size, 320 / 2 = 160 and
// 240 / 2 = 120. A depth configuration in another format would need an entry of its own here, as
// the focal lengths and the centre are in pixels of this size.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

// One entry for each of seven colour formats, and each format occurs once. The centre is half the
// image size in every entry, for example 1280 / 2 = 640 and 720 / 2 = 360 in the first. The focal
// lengths, however, are not scaled copies of one another: twice the QVGA value 295.426 is 590.852,
// while the VGA entry has 583.079. An entry for a new format therefore can't be had by scaling a
// neighbour if it is to be as exact as these.
inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 963.394F, 986.95F, 640.0F, 360.0F, 0.0268254F, -0.218165F, 0.250179F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 583.079F, 596.203F, 320.0F, 240.0F, 0.0225752F, -0.162668F, 0.186138F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 295.426F, 302.333F, 160.0F, 120.0F, 0.055852F, -0.358273F, 0.495973F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 148.298F, 168.167F, 80.0F, 60.0F, -0.009089F, -0.096683F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_XGA, {1024, 768, 941.263F, 963.648F, 512.0F, 384.0F, 0.020357F, -0.139283F, 0.147668F, 0.0F, 0.0F}},
    {FRAME_FORMAT_SVGA, {800, 600, 737.57F, 755.361F, 400.0F, 300.0F, 0.033756F, -0.229915F, 0.286655F, 0.0F, 0.0F}},
    {FRAME_FORMAT_NHD, {640, 360, 485.937F, 497.384F, 320.0F, 180.0F, 0.021184F, -0.14972F, 0.15292F, 0.0F, 0.0F}},
};

// Entered in this order.
inline constexpr SensorNameRow rev1And2SensorNames[] = {
    {12, "Temperature Sensor C"},
    {11, "Temperature Sensor B"},
    {10, "Temperature Sensor A"},
};

// Revision 3 has the three sensors of the earlier revisions under the same numbers and names, and
// adds 13, 66 and 274. The new ones are interleaved with the old and the numbers are not sorted
// (13, 12, 66, 11, 274, 10), so the position in the list says nothing about the number, and the
// number has to be taken from the row. 12 has to stay in both lists, because the drift
// compensation and the overheating thresholds that the revisions share refer to it.
inline constexpr SensorNameRow rev3SensorNames[] = {
    {13, "Temperature Sensor D"},
    {12, "Temperature Sensor C"},
    {66, "Temperature Sensor IMU"},
    {11, "Temperature Sensor B"},
    {274, "Temperature Sensor 112"},
    {10, "Temperature Sensor A"},
};

// The 12 is the number that both sensor lists name "Temperature Sensor C", which is why one value
// serves the depth rows of the three revisions. The second value is a factor and not a
// temperature. If a revision were to take its drift from another sensor, it would need a constant
// of its own, as this one is shared.
inline constexpr DriftCompensation driftCompensation{12, 0.0068F};

// One sensor, again number 12, with three temperatures that rise from left to right: 52, 55 and
// 65. They are positional, so a new value has to keep its place and the rising order. It is an
// array, although it has one row, because the field of the depth row takes a list; a second sensor
// could be watched by adding a row with its number.
inline constexpr OverheatingThreshold overheatingThresholds[] = {{12, 52.0F, 55.0F, 65.0F}};

// Bit 0x2 of strobe register 24 (0x18) set after the configuration's list; cleared with bit 0x8 of 64 (0x40),
// which the lists set, when streaming stops.
inline constexpr CommandRow postCommonSettings[] = {uvc(4, 24, 0x2)};
// The bits are cleared in the order in which they were set: a configuration's list sets 0x8 of
// register 64, and postCommonSettings sets 0x2 of register 24 afterwards. Only these two bits go;
// the others keep their state. For revision 3, register 24 goes from 0xA6 back to 0xA4, and
// register 64 after a list with "_AL" from 0xA29 to 0xA21. The full reset happens at the next
// start, when both registers are cleared with 0xFFFF.
inline constexpr CommandRow stopCommonSettings[] = {uvc(5, 64, 0x8), uvc(5, 24, 0x2)};

// Each configuration's calibration is read from the ROM section of its own section UID.
inline constexpr uint16_t calibrationUIDs0101[] = {0x0101};
// The 25 frames per second configuration in the table of each revision: "DEFF4FR25CM0S1D0A1" in
// revisions 1 and 2, "ID_0A26_0102_25FPS" in revision 3. The number does not follow the frame rate
// in an obvious way, as 0x0101 is the 30 frames per second one.
inline constexpr uint16_t calibrationUIDs0102[] = {0x0102};
// Stands for different modes by revision: in revision 2 for 25 frames per second with saturation
// false, in revision 3 for "ID_0A26_0103_25FPS_LoExp", whose saturation is true. Revision 1 has no
// configuration with it.
inline constexpr uint16_t calibrationUIDs0103[] = {0x0103};
// The 30 frames per second partner of 0x0103, with the same split: saturation false in revision 2,
// and "ID_0A26_0104_30FPS_LoExp" in revision 3. The mode can therefore not be told from the UID
// without the revision.
inline constexpr uint16_t calibrationUIDs0104[] = {0x0104};
// The 0x0F numbers occur in revision 3 alone, for the four configurations whose names contain
// "_AL". This one belongs to the configuration that runs referenceCommands at 25 frames per
// second.
inline constexpr uint16_t calibrationUIDs0F01[] = {0x0F01};
// For the default configuration of revision 3, at 30 frames per second. Although its command list
// has the same mode values as that of 0x0101, its calibration comes from a section of its own, so
// the two UIDs are not interchangeable.
inline constexpr uint16_t calibrationUIDs0F02[] = {0x0F02};
// For "ID_0A26_0F03_25FPS_AL_LoExp". Within the 0x0F group the odd numbers run at 25 and the even
// ones at 30 frames per second; 0x0101 and 0x0102 are the other way round.
inline constexpr uint16_t calibrationUIDs0F03[] = {0x0F03};
// For "ID_0A26_0F04_30FPS_AL_LoExp". As with its siblings, the value has to equal the sectionUID
// of the row that uses it; the compiler compares neither with the other, so a row copied for a new
// mode needs both of them changed.
inline constexpr uint16_t calibrationUIDs0F04[] = {0x0F04};

// Revisions 1 and 2, in the controller's register numbers in hexadecimal. Prefix 1 writes a controller
// register, 4 and 5 set and clear bits of a strobe register through its cached content.

// Revision 1: revision 2's list without its three settings of strobe 0xEA, and 0x1E to register 0xEC and
// 0xEF to register 0xE1.
inline constexpr CommandRow rev1PreCommonSettings[] = {
    uvc(5, 0x18, 0xFFFF), uvc(5, 0x40, 0xFFFF), uvc(5, 0xCC, 0xFFFF), uvc(5, 0xD6, 0xFFFF), uvc(5, 0xEA, 0xFFFF), uvc(4, 0x18, 0x1), // 1-6
    uvc(5, 0x18, 0x1), uvc(1, 0x1B, 0x96F0), uvc(1, 0x1C, 0x1A), uvc(1, 0x19, 0x2C00), uvc(1, 0x1A, 0x1), uvc(1, 0x1F, 0x5800), // 7-12
    uvc(1, 0x20, 0x2), uvc(1, 0x21, 0x500), uvc(1, 0x22, 0xDE), uvc(1, 0x23, 0xF0), uvc(1, 0x24, 0x5), uvc(1, 0x25, 0x2), // 13-18
    uvc(1, 0x26, 0x4B0), uvc(4, 0x18, 0x80), uvc(1, 0xA6, 0x0), uvc(1, 0xA7, 0xEF), uvc(1, 0xA8, 0x0), uvc(1, 0xA9, 0x9F), // 19-24
    uvc(5, 0x40, 0x10), uvc(4, 0x40, 0x20), uvc(1, 0xD7, 0x101), uvc(1, 0xD8, 0x2), uvc(1, 0xD9, 0x30), uvc(4, 0xD6, 0x2), // 25-30
    uvc(1, 0xEC, 0x1E), uvc(4, 0x18, 0x20), uvc(4, 0x18, 0x4), uvc(1, 0xDE, 0x4740), uvc(1, 0xDF, 0x0), uvc(1, 0xDC, 0x15E), // 31-36
    uvc(1, 0xDD, 0x0), uvc(1, 0xE0, 0x1), uvc(1, 0xE1, 0xEF), uvc(1, 0xE2, 0x1), uvc(1, 0xE3, 0x13F), uvc(1, 0xE4, 0xBB8), // 37-42
    uvc(1, 0xE5, 0x320), uvc(1, 0xE6, 0x514), uvc(1, 0xE7, 0x5DC), uvc(1, 0xE8, 0x14), // 43-46
};
// The count follows from revision 2's list: 48 commands, less the three settings of strobe 0xEA,
// plus the write to 0xEC, gives 46. The check catches a row lost or doubled in an edit, but not a
// wrong value or two swapped rows. As this list leaves 0xEA at 0 after the clear at position 5,
// and the configuration lists only clear bit 0x80 there, the register stays 0 on revision 1.
static_assert(std::size(rev1PreCommonSettings) == 46);

// Strobe registers 0x18, 0x40, 0xCC, 0xD6 and 0xEA cleared, bit 0 of 0x18 set and cleared again, then the
// controller set up.
inline constexpr CommandRow rev2PreCommonSettings[] = {
    uvc(5, 0x18, 0xFFFF), uvc(5, 0x40, 0xFFFF), uvc(5, 0xCC, 0xFFFF), uvc(5, 0xD6, 0xFFFF), uvc(5, 0xEA, 0xFFFF), uvc(4, 0x18, 0x1), // 1-6
    uvc(5, 0x18, 0x1), uvc(1, 0x1B, 0x96F0), uvc(1, 0x1C, 0x1A), uvc(1, 0x19, 0x2C00), uvc(1, 0x1A, 0x1), uvc(1, 0x1F, 0x5800), // 7-12
    uvc(1, 0x20, 0x2), uvc(1, 0x21, 0x500), uvc(1, 0x22, 0xDE), uvc(1, 0x23, 0xF0), uvc(1, 0x24, 0x5), uvc(1, 0x25, 0x2), // 13-18
    uvc(1, 0x26, 0x4B0), uvc(4, 0x18, 0x80), uvc(1, 0xA6, 0x0), uvc(1, 0xA7, 0xEF), uvc(1, 0xA8, 0x0), uvc(1, 0xA9, 0x9F), // 19-24
    uvc(5, 0x40, 0x10), uvc(4, 0x40, 0x20), uvc(1, 0xD7, 0x101), uvc(1, 0xD8, 0x2), uvc(1, 0xD9, 0x30), uvc(4, 0xD6, 0x2), // 25-30
    uvc(4, 0xEA, 0x20), uvc(4, 0x18, 0x20), uvc(4, 0xEA, 0x200), uvc(4, 0x18, 0x4), uvc(1, 0xDE, 0x4740), uvc(1, 0xDF, 0x0), // 31-36
    uvc(1, 0xDC, 0x15E), uvc(1, 0xDD, 0x0), uvc(1, 0xE0, 0x1), uvc(1, 0xE1, 0xE6), uvc(1, 0xE2, 0x1), uvc(1, 0xE3, 0x13F), // 37-42
    uvc(1, 0xE4, 0xBB8), uvc(1, 0xE5, 0x320), uvc(1, 0xE6, 0x514), uvc(1, 0xE7, 0x5DC), uvc(1, 0xE8, 0x14), uvc(4, 0xEA, 0x800), // 43-48
};
// Position 31 is where the two revisions part: revision 1 has its write to 0xEC there, revision 2
// the first of the settings of 0xEA (positions 31, 33 and 48), which together leave 0x20 + 0x200 +
// 0x800 = 0xA20 in the register. The list has to run before the configuration's own list, because
// its first five commands clear strobe bits that the later list sets, among them bit 0x8 of 0x40.
static_assert(std::size(rev2PreCommonSettings) == 48);

// The six lists of the configurations of revisions 1 and 2, 131 commands each: 14 values follow the frame rate,
// 2 (0x51, 0x52) also the saturation, 8 (0x4A three times, 0xC7, 0xAA, 0xAC, 0xAD, 0xAE) the revision.

inline constexpr CommandRow rev1Fr25S1Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xEE20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9A80), uvc(1, 0x48, 0x0003), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0005), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0920), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0xC403), uvc(1, 0x52, 0x0682), uvc(1, 0x53, 0x4F88), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC901), uvc(1, 0x57, 0x4D87), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xF301), uvc(1, 0x68, 0x4B8C), uvc(1, 0x69, 0x000F), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0011), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00C0), // 119
    uvc(1, 0xAA, 0x0060), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0060), uvc(1, 0xAD, 0x0030), uvc(1, 0xAE, 0x0030), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// The lists of this group stay comparable position by position only while their lengths agree,
// which is what the repeated count of 131 protects. A command added to one list has to go to the
// same place in the other five, or the notes on which positions follow the rate, the saturation
// and the revision stop holding. The trailing numbers in the rows are kept by hand and have to be
// moved along with such an edit.
static_assert(std::size(rev1Fr25S1Commands) == 131);

// The 30 frames per second list of revision 1, and the one its default configuration runs. Against
// the 25 frames per second list it differs at positions 3, 5, 6, 10, 12, 16 to 18, 21, 22, 38 to
// 40 and 85, which are 14 values. For example, register 0x43 holds 0xDF20 instead of 0xEE20, and
// 0x96 holds 9 instead of 0x11. These values belong together: taking over some of them from the
// other list would mix two timings.
inline constexpr CommandRow rev1Fr30S1Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xDF20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9E00), uvc(1, 0x48, 0x0002), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0004), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0B60), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0x9903), uvc(1, 0x52, 0x0650), uvc(1, 0x53, 0x4F84), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC201), uvc(1, 0x57, 0x5D8B), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xC901), uvc(1, 0x68, 0x0F43), uvc(1, 0x69, 0x0000), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0009), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0C0C), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00C0), // 119
    uvc(1, 0xAA, 0x0060), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0060), uvc(1, 0xAD, 0x0030), uvc(1, 0xAE, 0x0030), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// At the end of this list strobe register 0x40 holds 0x229: the pre-common list leaves 0x20 in it,
// and positions 101 to 106 add 0x200, 0x8 and 0x1, while bit 0x2 is set and cleared again. The
// order in that passage matters, since the pulse on bit 0x2 comes before bits 0x8 and 0x1 are set
// and before the three rounds of writes to 0x4A, 0x4B and 0x49.
static_assert(std::size(rev1Fr30S1Commands) == 131);

// Revision 2 at 25 frames per second, equal to revision 1's list but for the 8 values that follow
// the revision. Those values move together: 0x4A holds one number in both bytes, 12 on revision 1
// (0x0C0C) and 10 here (0x0A0A). 0xAA and 0xAC hold 8 times that number (0x60 and 0x50), 0xC7
// holds 16 times (0xC0 and 0xA0), and 0xAD and 0xAE hold 4 times (0x30 and 0x28). If one of them
// is changed, the others have to follow to keep this proportion.
inline constexpr CommandRow rev2Fr25S1Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xEE20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9A80), uvc(1, 0x48, 0x0003), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0005), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0920), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0xC403), uvc(1, 0x52, 0x0682), uvc(1, 0x53, 0x4F88), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC901), uvc(1, 0x57, 0x4D87), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xF301), uvc(1, 0x68, 0x4B8C), uvc(1, 0x69, 0x000F), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0011), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00A0), // 119
    uvc(1, 0xAA, 0x0050), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0050), uvc(1, 0xAD, 0x0028), uvc(1, 0xAE, 0x0028), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// Positions 107 to 118 are three rounds of the same four writes. Each puts the value into 0x4A, a
// number (0, 4, then 8) into 0x4B, and then writes 0x49 twice, first with a command value and then
// with 0. The last round uses 0x2F where the first two use 0x29. Because the same registers are
// written again in each round, the rows are a sequence and not a set: sorting them or dropping
// repeated registers would lose the first two rounds.
static_assert(std::size(rev2Fr25S1Commands) == 131);

// The list of revision 2's default configuration. It joins the two kinds of difference: the 14
// values of 30 frames per second, as in rev1Fr30S1Commands, and the 8 of revision 2, as in
// rev2Fr25S1Commands. The two groups have no position in common, so each value can be checked
// against one of those lists; at position 85, for instance, it has 9 from the rate, and at
// position 119 it has 0xA0 from the revision.
inline constexpr CommandRow rev2Fr30S1Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xDF20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9E00), uvc(1, 0x48, 0x0002), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0004), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0B60), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0x9903), uvc(1, 0x52, 0x0650), uvc(1, 0x53, 0x4F84), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC201), uvc(1, 0x57, 0x5D8B), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xC901), uvc(1, 0x68, 0x0F43), uvc(1, 0x69, 0x0000), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0009), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00A0), // 119
    uvc(1, 0xAA, 0x0050), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0050), uvc(1, 0xAD, 0x0028), uvc(1, 0xAE, 0x0028), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// After the 131 commands strobe register 0x18 holds 0x10A4: 0x80, 0x20 and 0x4 from the pre-common
// list, and 0x1000 from the last command here. postCommonSettings then adds 0x2, which makes
// 0x10A6. Position 129 clears bit 0x80 of 0xEA, which the pre-common list has already cleared with
// the whole register, so revision 2's 0xA20 in that register stays as it is.
static_assert(std::size(rev2Fr30S1Commands) == 131);

// The 25 frames per second list for the configuration with saturation false. Only positions 16 and
// 17 differ from rev2Fr25S1Commands: 0x51 holds 0x8D03 instead of 0xC403, and 0x52 holds 0x0648
// instead of 0x0682. The rest has to stay equal to that list, so a correction to a common value in
// one of them has to be made in the other too.
inline constexpr CommandRow rev2Fr25S0Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xEE20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9A80), uvc(1, 0x48, 0x0003), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0005), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0920), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0x8D03), uvc(1, 0x52, 0x0648), uvc(1, 0x53, 0x4F88), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC901), uvc(1, 0x57, 0x4D87), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xF301), uvc(1, 0x68, 0x4B8C), uvc(1, 0x69, 0x000F), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0011), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00A0), // 119
    uvc(1, 0xAA, 0x0050), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0050), uvc(1, 0xAD, 0x0028), uvc(1, 0xAE, 0x0028), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// As the saturation changes values and adds no command, the count is the same as for the lists
// with saturation. A switch between the configurations with and without it therefore replaces the
// whole list; there is no short list holding just the two values, although they are the only ones
// that differ at a given frame rate.
static_assert(std::size(rev2Fr25S0Commands) == 131);

// The 30 frames per second list with saturation false. Its two own values are 0x8603 in 0x51 and
// 0x0658 in 0x52, against 0x9903 and 0x0650 in rev2Fr30S1Commands. The change goes in different
// directions: at 25 frames per second the value in 0x52 falls from 0x0682 to 0x0648, while here it
// rises from 0x0650 to 0x0658. The pair can therefore not be worked out from the other rate and
// has to be entered for each one.
inline constexpr CommandRow rev2Fr30S0Commands[] = {
    uvc(1, 0x41, 0x0004), uvc(1, 0x42, 0x0004), uvc(1, 0x43, 0xDF20), uvc(1, 0x44, 0x0000), // 1-4
    uvc(1, 0x47, 0x9E00), uvc(1, 0x48, 0x0002), // 5-6
    uvc(1, 0x45, 0x0000), uvc(1, 0x46, 0x0000), // 7-8
    uvc(1, 0x4D, 0x0015), // 9
    uvc(1, 0xBB, 0x0004), uvc(1, 0xBC, 0x0000), // 10-11
    uvc(1, 0x4C, 0x0B60), // 12
    uvc(1, 0x4E, 0x0600), uvc(1, 0x4F, 0x4F03), uvc(1, 0x50, 0x4F4F), uvc(1, 0x51, 0x8603), uvc(1, 0x52, 0x0658), uvc(1, 0x53, 0x4F84), uvc(1, 0x54, 0x030A), uvc(1, 0x55, 0x0346), // 13-20
    uvc(1, 0x56, 0xC201), uvc(1, 0x57, 0x5D8B), uvc(1, 0x58, 0x030F), uvc(1, 0x59, 0x0046), uvc(1, 0x5A, 0x0000), uvc(1, 0x5B, 0x0000), uvc(1, 0x5C, 0x0000), uvc(1, 0x5D, 0x0000), // 21-28
    uvc(1, 0x5E, 0x0000), uvc(1, 0x5F, 0x0000), uvc(1, 0x60, 0x0000), uvc(1, 0x61, 0x0000), uvc(1, 0x62, 0x0000), uvc(1, 0x63, 0x0000), uvc(1, 0x64, 0x0000), uvc(1, 0x65, 0x0000), // 29-36
    uvc(1, 0x66, 0x0000), uvc(1, 0x67, 0xC901), uvc(1, 0x68, 0x0F43), uvc(1, 0x69, 0x0000), uvc(1, 0x6A, 0x0000), uvc(1, 0x6B, 0x0000), uvc(1, 0x6C, 0x0000), uvc(1, 0x6D, 0x0000), // 37-44
    uvc(1, 0x6E, 0x0000), uvc(1, 0x6F, 0x0009), uvc(1, 0x70, 0x0000), uvc(1, 0x71, 0x0000), uvc(1, 0x72, 0x0000), uvc(1, 0x73, 0x1803), uvc(1, 0x74, 0x0018), uvc(1, 0x75, 0x0000), // 45-52
    uvc(1, 0x76, 0x0000), uvc(1, 0x77, 0x0000), uvc(1, 0x78, 0x0018), uvc(1, 0x79, 0x0000), uvc(1, 0x7A, 0x0000), uvc(1, 0x7B, 0x0006), uvc(1, 0x7C, 0x0000), uvc(1, 0x7D, 0x0000), // 53-60
    uvc(1, 0x7E, 0x0000), uvc(1, 0x7F, 0x0003), uvc(1, 0x80, 0x0000), uvc(1, 0x81, 0x0000), uvc(1, 0x82, 0x0000), uvc(1, 0x83, 0x6000), uvc(1, 0x84, 0x0000), uvc(1, 0x85, 0x0000), // 61-68
    uvc(1, 0x86, 0x0000), uvc(1, 0x87, 0x0410), uvc(1, 0x88, 0x0000), uvc(1, 0x89, 0x0000), uvc(1, 0x8A, 0x0000), uvc(1, 0x8B, 0x0410), uvc(1, 0x8C, 0x0000), uvc(1, 0x8D, 0x0000), // 69-76
    uvc(1, 0x8E, 0x0000), uvc(1, 0x8F, 0x0410), uvc(1, 0x90, 0x0000), uvc(1, 0x91, 0x0000), uvc(1, 0x92, 0x0000), uvc(1, 0x93, 0x0080), uvc(1, 0x94, 0x0004), uvc(1, 0x95, 0x0000), // 77-84
    uvc(1, 0x96, 0x0009), uvc(1, 0x97, 0x0001), uvc(1, 0x98, 0x0000), uvc(1, 0x99, 0x0000), uvc(1, 0x9A, 0x0001), uvc(1, 0x9B, 0x0001), uvc(1, 0x9C, 0x0015), uvc(1, 0x9D, 0x0001), // 85-92
    uvc(1, 0x9E, 0x0001), uvc(1, 0x9F, 0x0001), uvc(1, 0xA0, 0x0001), uvc(1, 0xA1, 0x0001), uvc(1, 0xA2, 0x0001), uvc(1, 0xA3, 0x0001), uvc(1, 0xA4, 0x0006), uvc(1, 0xA5, 0x0001), // 93-100
    uvc(4, 0x40, 0x0200), // 101
    uvc(5, 0x40, 0x0400), // 102
    uvc(4, 0x40, 0x0002), // 103
    uvc(5, 0x40, 0x0002), // 104
    uvc(4, 0x40, 0x0008), // 105
    uvc(4, 0x40, 0x0001), // 106
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0000), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 107-110
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0004), uvc(1, 0x49, 0x0029), uvc(1, 0x49, 0x0000), // 111-114
    uvc(1, 0x4A, 0x0A0A), uvc(1, 0x4B, 0x0008), uvc(1, 0x49, 0x002F), uvc(1, 0x49, 0x0000), // 115-118
    uvc(1, 0xC7, 0x00A0), // 119
    uvc(1, 0xAA, 0x0050), uvc(1, 0xAB, 0x0000), uvc(1, 0xAC, 0x0050), uvc(1, 0xAD, 0x0028), uvc(1, 0xAE, 0x0028), uvc(1, 0xAF, 0x0000), // 120-125
    uvc(1, 0xED, 0x3A98), // 126
    uvc(1, 0xEF, 0x516A), uvc(1, 0xF0, 0x7530), // 127-128
    uvc(5, 0xEA, 0x0080), // 129
    uvc(1, 0xB9, 0x0002), // 130
    uvc(4, 0x18, 0x1000), // 131
};
// The last list written in hexadecimal register numbers. From revision 3 on they are decimal, so a
// comparison across the revisions has to convert first: 0x4A is 74, 0xC7 is 199, 0xDE is 222 and
// 0xEA is 234. The positions don't carry over either, since revision 3's lists also contain the
// setup that revisions 1 and 2 have in their pre-common lists.
static_assert(std::size(rev2Fr30S0Commands) == 131);

// Two configurations, both QVGA in close mode with saturation, told apart by their frame rate. The
// name, the rate, the section UID, the calibration UIDs and the list have to agree within a row:
// FR25 goes with framerate 25, 0x0102 and rev1Fr25S1Commands. The second row, at 30 frames per
// second, is the default, and it is the only one with isDefault. The fourCC is FOURCC_I8IQ,
// whereas revisions 2 and 3 use FOURCC_M8IQ.
inline constexpr DepthConfigurationRow rev1Configurations[] = {
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0102, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0102, .commands = rev1Fr25S1Commands},
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0101, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0101, .commands = rev1Fr30S1Commands,
     .isDefault = true},
};

// The first two rows have the names and section UIDs of revision 1's configurations, but with
// FOURCC_M8IQ and revision 2's lists, so a name alone does not identify a list without the
// revision. The last two are the same rates with saturation false, marked S0 in the name. The
// default is the second row, 30 frames per second with saturation. The rows refer to command
// arrays at namespace scope, which exist for the whole run of the program.
inline constexpr DepthConfigurationRow rev2Configurations[] = {
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0102, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0102, .commands = rev2Fr25S1Commands},
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0101, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0101, .commands = rev2Fr30S1Commands,
     .isDefault = true},
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0103, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0103, .commands = rev2Fr25S0Commands},
    {.name = "DEFF4FR30CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0104, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0104, .commands = rev2Fr30S0Commands},
};

// The depth function of revision 1. It joins the shared calibration data with the parts of its
// own: the pre-common list of 46 commands and the two configurations. The command lists belong in
// a fixed order: preCommonSettings clears and sets up the registers, the chosen configuration's
// list follows, then postCommonSettings, and stopCommonSettings when streaming ends. imuLedCount
// is 0 and processingPoints is empty, since the laser positions further down are entered for
// revision 3 only.
inline constexpr DepthRow depth1{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 1, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0xC8,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = rev1And2SensorNames,
    .driftCompensation = driftCompensation,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = overheatingThresholds,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = rev1PreCommonSettings,
    .configurations = rev1Configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Differs from depth1 in five fields: the revision, depthCapabilities (0x4 instead of 0x0),
// imuLedCount (2 instead of 0), the pre-common list and the configurations. The last two belong
// together, because the setup list and the configuration lists are both written for this revision;
// with revision 1's setup list, register 0xEA would lack the 0xA20 that revision 2 sets. The other
// tables are the same objects as in depth1, so an edit to one of them changes both revisions.
inline constexpr DepthRow depth2{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 2, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4,
    .depthFlags = 0xC8,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = rev1And2SensorNames,
    .driftCompensation = driftCompensation,
    .imuLedCount = 2,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = overheatingThresholds,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = rev2PreCommonSettings,
    .configurations = rev2Configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Revision 3, in the controller's register numbers in decimal. Prefix 9 writes a byte to the illumination
// driver that bit 0x4 (driver 0) or 0x8 (driver 1) of register 204 selects. The pre-common list is empty.

// The list of "ID_0A26_0F01_25FPS_AL", 243 commands: the reference by whose positions the other lists of
// revision 3 (and those of the later revisions) are told.
inline constexpr CommandRow referenceCommands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x1A), // 48
    uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xB50), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC403), uvc(1, 84, 0x4184), uvc(1, 85, 0x9102), uvc(1, 86, 0x25E), uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x8FC9), uvc(1, 90, 0x357), uvc(1, 91, 0x5803), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x8100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x4B00), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 204, 0x8), // 231
    uvc(9, 6, 0x80), // 232
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 233-234
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 235-236
    uvc(5, 204, 0x8), // 237
    uvc(4, 204, 0x8), // 238
    uvc(9, 7, 0x1), // 239
    uvc(5, 204, 0x8), // 240
    uvc(4, 204, 0x80), uvc(4, 204, 0x20), // 241-242
    uvc(4, 64, 0x8), // 243
};
// The reference leaves these states in the strobe registers: 0xA4 in 24, 0xA29 in 64, 0xE0 in 204,
// 0x3 in 214 and 0xA20 in 234. Register 204 shows the pattern: its select bits 0x4 and 0x8 are
// each cleared after use and are never set at the same time, so a write with prefix 9 reaches one
// driver only. What remains is 0x40 from position 230 and 0x80 and 0x20 from 241 and 242.
static_assert(std::size(referenceCommands) == 243);

// The lists of the other seven configurations: the reference with the values of their mode at 30 positions
// (42-65, 77-79, 89-124, 154, 210); the lists without "_AL" end with position 243 alone after position 230.
inline constexpr CommandRow mode0F02Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xDF20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9DFF), uvc(1, 72, 0x2), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x4), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xD90), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xB303), uvc(1, 84, 0x241), uvc(1, 85, 0x7E88), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC201), uvc(1, 89, 0x7797), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xC901), uvc(1, 104, 0x34F), uvc(1, 105, 0x0), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x9), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x3C00), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x18F), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 204, 0x8), // 231
    uvc(9, 6, 0x80), // 232
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 233-234
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 235-236
    uvc(5, 204, 0x8), // 237
    uvc(4, 204, 0x8), // 238
    uvc(9, 7, 0x1), // 239
    uvc(5, 204, 0x8), // 240
    uvc(4, 204, 0x80), uvc(4, 204, 0x20), // 241-242
    uvc(4, 64, 0x8), // 243
};
// This list differs from the reference at each of the 30 positions, as both the frame rate and the
// mode change. Many of the values are half of the reference's: 0x180 for 0x300 at position 94, 6
// for 0xC at 106, 0x800 for 0x1000 at 121 and 0x40 for 0x80 at 122. At position 44 it has 0x9DFF,
// one less than the 0x9E00 of revisions 1 and 2 at the same frame rate, so the value can't be
// copied from their lists.
static_assert(std::size(mode0F02Commands) == 243);

// 25 frames per second with "_LoExp". It shares the rate's values with the reference, such as
// 0xEE20 at position 42, 0x9A80 at 44, 0x11 at 124 and 0x1E0 at 210, but has the halved values of
// mode0F02Commands at positions 94 to 122. It thus differs from the reference at 20 of the 30
// positions. Register 222 at position 154 holds 0x1680, which is the value of the "_LoExp" lists
// in place of 0x4B00 or 0x3C00.
inline constexpr CommandRow mode0F03Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xB50), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0x9B03), uvc(1, 84, 0x241), uvc(1, 85, 0x5E91), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC901), uvc(1, 89, 0x578F), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x1680), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 204, 0x8), // 231
    uvc(9, 6, 0x80), // 232
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 233-234
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 235-236
    uvc(5, 204, 0x8), // 237
    uvc(4, 204, 0x8), // 238
    uvc(9, 7, 0x1), // 239
    uvc(5, 204, 0x8), // 240
    uvc(4, 204, 0x80), uvc(4, 204, 0x20), // 241-242
    uvc(4, 64, 0x8), // 243
};
// Positions 174 to 190 write register 191 seventeen times in a row, first 0xA and then sixteen
// more values. Each write goes to the same register, so only their order gives them a meaning, and
// a step that kept the last value per register would send 0x500 alone. Register 246 is similar,
// with three writes at positions 208 to 210, of which only the third depends on the mode: 0x1E0 at
// 25 and 0x18F at 30 frames per second.
static_assert(std::size(mode0F03Commands) == 243);

// 30 frames per second with "_LoExp", and close to mode0F02Commands: it differs from that list at
// three positions only. Register 83 holds 0x8D03 instead of 0xB303 (position 57), register 84
// holds 0x261 instead of 0x241 (position 58), and register 222 holds 0x1680 instead of 0x3C00
// (position 154). At 25 frames per second the step to "_LoExp" changes 20 positions, because the
// reference also has larger values in registers that the other lists halve.
inline constexpr CommandRow mode0F04Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xDF20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9DFF), uvc(1, 72, 0x2), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x4), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xD90), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0x8D03), uvc(1, 84, 0x261), uvc(1, 85, 0x7E88), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC201), uvc(1, 89, 0x7797), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xC901), uvc(1, 104, 0x34F), uvc(1, 105, 0x0), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x9), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x1680), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x18F), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 204, 0x8), // 231
    uvc(9, 6, 0x80), // 232
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 233-234
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 235-236
    uvc(5, 204, 0x8), // 237
    uvc(4, 204, 0x8), // 238
    uvc(9, 7, 0x1), // 239
    uvc(5, 204, 0x8), // 240
    uvc(4, 204, 0x80), uvc(4, 204, 0x20), // 241-242
    uvc(4, 64, 0x8), // 243
};
// The last of the four lists with both drivers set up. Positions 212 to 219 first write 0 to
// register 7 of driver 0 and then of driver 1, and clear bits 0x40 and 0x80 of register 204. Each
// driver is then selected, given registers 6, 18, 19, 22 and 23, released, selected again and
// given 1 in register 7. Only after that is its bit, 0x40 or 0x80, set. The settings are thus in
// place before register 7 is written with 1.
static_assert(std::size(mode0F04Commands) == 243);

// The reference without the setup of driver 1: the first 230 commands are equal to those of
// referenceCommands, and the last is its position 243. In this list that command carries the
// number 231, so from there on the trailing number and the reference's position differ by 12. A
// change to one of the first 230 values of the reference has to be repeated here to keep the pair
// alike.
inline constexpr CommandRow mode0102Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x1A), // 48
    uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xB50), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC403), uvc(1, 84, 0x4184), uvc(1, 85, 0x9102), uvc(1, 86, 0x25E), uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x8FC9), uvc(1, 90, 0x357), uvc(1, 91, 0x5803), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x8100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x4B00), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 64, 0x8), // 231
};
// 243 less the 12 commands at positions 231 to 242 gives 231. Driver 1 is still addressed once, at
// positions 216 to 218, where its register 7 gets 0; the write of 1 is among the commands left
// out, so this list leaves it at 0. Register 204 ends at 0x40 instead of 0xE0, as bits 0x80 and
// 0x20 are not set.
static_assert(std::size(mode0102Commands) == 231);

// The short form of mode0F02Commands, the default's list, with the same values at the 30 mode
// positions. Revision 3's default is the long form, so choosing section 0x0101 by its UID does not
// give the default here, whereas in revisions 1 and 2 the same UID does.
inline constexpr CommandRow mode0101Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xDF20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9DFF), uvc(1, 72, 0x2), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x4), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xD90), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xB303), uvc(1, 84, 0x241), uvc(1, 85, 0x7E88), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC201), uvc(1, 89, 0x7797), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xC901), uvc(1, 104, 0x34F), uvc(1, 105, 0x0), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x9), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x3C00), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x18F), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 64, 0x8), // 231
};
// The last command, bit 0x8 of register 64, has to remain at the end of the short lists too. It is
// the bit that stopCommonSettings clears, and in revision 3 it comes after the sensor and the
// drivers have been set up; in the lists of revisions 1 and 2 it stands at position 105, before
// the rounds on registers 0x4A, 0x4B and 0x49. Register 64 ends at 0xA29 here, just as after the
// long lists.
static_assert(std::size(mode0101Commands) == 231);

// The short form of mode0F03Commands: 25 frames per second with 0x1680 in register 222 and driver
// 1 left at 0 in its register 7. The values at the mode positions are those of the long form, so
// the pair has to be edited together. Compared with mode0102Commands, the other short list at this
// rate, it differs at the same 20 positions as the long forms do.
inline constexpr CommandRow mode0103Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xB50), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0x9B03), uvc(1, 84, 0x241), uvc(1, 85, 0x5E91), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC901), uvc(1, 89, 0x578F), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x1680), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 64, 0x8), // 231
};
// The first seven commands do what revisions 1 and 2 have at the head of their pre-common lists:
// they clear registers 24, 64, 204, 214 and 234 (0x18, 0x40, 0xCC, 0xD6 and 0xEA) and then set and
// clear bit 0x1 of 24. They have to stay in front, because a clear with 0xFFFF further down would
// undo the bits set before it. Since each list of revision 3 begins this way, a change of
// configuration starts from cleared registers.
static_assert(std::size(mode0103Commands) == 231);

// The short form of mode0F04Commands. It can be checked against mode0101Commands, the short list
// of the same rate, from which it differs at positions 57, 58 and 154 only: 0x8D03 for 0xB303,
// 0x261 for 0x241 and 0x1680 for 0x3C00. Any further difference between the two would point to a
// value entered in one list and not in the other.
inline constexpr CommandRow mode0104Commands[] = {
    uvc(5, 24, 0xFFFF), // 1
    uvc(5, 64, 0xFFFF), // 2
    uvc(5, 204, 0xFFFF), // 3
    uvc(5, 214, 0xFFFF), // 4
    uvc(5, 234, 0xFFFF), // 5
    uvc(4, 24, 0x1), // 6
    uvc(5, 24, 0x1), // 7
    uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), // 8-14
    uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), // 15-16
    uvc(1, 39, 0x10), // 17
    uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), // 18-19
    uvc(1, 38, 0x4B0), // 20
    uvc(4, 24, 0x80), // 21
    uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), // 22-25
    uvc(5, 64, 0x10), // 26
    uvc(4, 64, 0x20), // 27
    uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 28-30
    uvc(4, 214, 0x2), // 31
    uvc(1, 236, 0x1E), // 32
    uvc(4, 24, 0x20), // 33
    uvc(5, 234, 0x200), // 34
    uvc(1, 237, 0x3A98), // 35
    uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), // 36-37
    uvc(5, 234, 0x80), // 38
    uvc(4, 24, 0x4), // 39
    uvc(1, 65, 0x4), uvc(1, 66, 0x4), uvc(1, 67, 0xDF20), uvc(1, 68, 0x0), // 40-43
    uvc(1, 71, 0x9DFF), uvc(1, 72, 0x2), // 44-45
    uvc(1, 69, 0x0), uvc(1, 70, 0x0), // 46-47
    uvc(1, 77, 0x19), // 48
    uvc(1, 187, 0x4), uvc(1, 188, 0x0), // 49-50
    uvc(1, 76, 0xD90), // 51
    uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0x8D03), uvc(1, 84, 0x261), uvc(1, 85, 0x7E88), uvc(1, 86, 0x302), uvc(1, 87, 0x358), uvc(1, 88, 0xC201), uvc(1, 89, 0x7797), uvc(1, 90, 0x303), uvc(1, 91, 0x58), // 52-65
    uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), // 66-76
    uvc(1, 103, 0xC901), uvc(1, 104, 0x34F), uvc(1, 105, 0x0), // 77-79
    uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), // 80-84
    uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), // 85-88
    uvc(1, 115, 0x8012), uvc(1, 116, 0x181), // 89-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), // 91-93
    uvc(1, 120, 0x180), uvc(1, 121, 0x0), uvc(1, 122, 0x0), // 94-96
    uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 97-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), // 101-105
    uvc(1, 132, 0x6), uvc(1, 133, 0x0), uvc(1, 134, 0x0), // 106-108
    uvc(1, 135, 0x4100), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), // 109-112
    uvc(1, 139, 0x4100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), // 113-116
    uvc(1, 143, 0x4100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 117-120
    uvc(1, 147, 0x800), uvc(1, 148, 0x40), uvc(1, 149, 0x0), uvc(1, 150, 0x9), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), // 121-128
    uvc(1, 176, 0x0), uvc(1, 177, 0x0), uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), // 129-136
    uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), // 137-147
    uvc(1, 184, 0x0), // 148
    uvc(1, 189, 0x1), // 149
    uvc(4, 64, 0x200), // 150
    uvc(5, 64, 0x400), // 151
    uvc(4, 64, 0x2), // 152
    uvc(5, 64, 0x2), // 153
    uvc(1, 222, 0x1680), uvc(1, 223, 0x0), // 154-155
    uvc(4, 64, 0x1), // 156
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), // 157-158
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 159-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), // 161-162
    uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 163-164
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), // 165-166
    uvc(1, 73, 0x2F), uvc(1, 73, 0x0), // 167-168
    uvc(1, 199, 0xA0), // 169
    uvc(1, 170, 0x50), // 170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), // 171-172
    uvc(1, 190, 0x0), // 173
    uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 174-190
    uvc(4, 64, 0x800), // 191
    uvc(1, 192, 0x1000), // 192
    uvc(1, 220, 0x15E), uvc(1, 221, 0x0), // 193-194
    uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), // 195-203
    uvc(5, 214, 0x8), // 204
    uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), // 205-207
    uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x18F), // 208-210
    uvc(4, 214, 0x1), // 211
    uvc(4, 204, 0x4), // 212
    uvc(9, 7, 0x0), // 213
    uvc(5, 204, 0x4), // 214
    uvc(5, 204, 0x40), // 215
    uvc(4, 204, 0x8), // 216
    uvc(9, 7, 0x0), // 217
    uvc(5, 204, 0x8), // 218
    uvc(5, 204, 0x80), // 219
    uvc(4, 204, 0x4), // 220
    uvc(9, 6, 0x80), // 221
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), // 222-223
    uvc(9, 22, 0x0), uvc(9, 23, 0xE0), // 224-225
    uvc(5, 204, 0x4), // 226
    uvc(4, 204, 0x4), // 227
    uvc(9, 7, 0x1), // 228
    uvc(5, 204, 0x4), // 229
    uvc(4, 204, 0x40), // 230
    uvc(4, 64, 0x8), // 231
};
// With this list the eight of revision 3 are complete: four of 243 and four of 231 commands. The
// registers are not in rising order in any of them; 176 to 183, for example, stand between 154 and
// 155 at positions 129 to 136, and 222 comes well before 220. The lists are therefore to be kept
// as sequences, and a new register goes to a chosen position and not to its place by number.
static_assert(std::size(mode0104Commands) == 231);

// 0102 before 0101, so that the frame rates alternate 25, 30 through the list.
inline constexpr DepthConfigurationRow rev3Configurations[] = {
    {.name = "ID_0A26_0F01_25FPS_AL", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F01, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0F01, .commands = referenceCommands},
    {.name = "ID_0A26_0F02_30FPS_AL", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F02, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0F02, .commands = mode0F02Commands,
     .isDefault = true},
    {.name = "ID_0A26_0F03_25FPS_AL_LoExp", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F03, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0F03, .commands = mode0F03Commands},
    {.name = "ID_0A26_0F04_30FPS_AL_LoExp", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F04, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0F04, .commands = mode0F04Commands},
    {.name = "ID_0A26_0102_25FPS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0102, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0102, .commands = mode0102Commands},
    {.name = "ID_0A26_0101_30FPS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0101, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0101, .commands = mode0101Commands},
    {.name = "ID_0A26_0103_25FPS_LoExp", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0103, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0103, .commands = mode0103Commands},
    {.name = "ID_0A26_0104_30FPS_LoExp", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0104, .phaseDelayOffset = 0, .calibrationUIDs = calibrationUIDs0104, .commands = mode0104Commands},
};

// The two lasers (x, y, z in metres), the first one first, for the depth processor's laser-position correction.
inline constexpr std::array<float, 3> laserPositions[] = {{0.0135F, 0.0F, 0.01124F}, {-0.0135F, 0.0F, 0.01124F}};

// Unlike in the earlier revisions, preCommonSettings is empty, as each configuration's list brings
// the clears and the setup itself; with a shared list in front, the clears at its positions 1 to 5
// would wipe that list's strobe bits. depthFlags is 0xC8 of the earlier revisions with the four
// bits 0xF000 added. processingFactor and processingPoints are filled only here: a pitch of 15
// micrometres, and two lasers at 13.5 millimetres to either side, so 27 millimetres apart.
inline constexpr DepthRow depth3{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 3, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4,
    .depthFlags = 0xF0C8,
    .romElements = romElements,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = rev3SensorNames,
    .driftCompensation = driftCompensation,
    .imuLedCount = 3,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = overheatingThresholds,
    // The pixel pitch in metres.
    .processingFactor = 1.5e-05F,
    .processingPoints = laserPositions,
    .preCommonSettings = emptyRows,
    .configurations = rev3Configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

// Power-line frequency 50 Hz and gain 1, while the default configurations hold 60 Hz.
inline constexpr CameraControls defaultCameraControls{
    .brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 1, .whiteBalance = 6500,
    .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 1};

// The colour default: 640 x 480 at 30 frames per second as MJPEG. One constant serves the three
// revisions, through color1 and color3, which pass it to everyProfile, so the rows can't drift
// apart in their default. The format has an entry in colorIntrinsics; if the default is changed,
// the new format should be one that has an entry there as well, since the depth rows carry the
// intrinsics by format.
inline constexpr ColorConfigurationRow defaultColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG};

// Revisions 1 and 2 offer neither exposure nor auto exposure (bits 8 and 9); revision 3 offers every control.
inline constexpr ColorRow color1{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 1, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4,
    .cameraControlsFlags = 0x1CFF,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration),
    .configurations = Common::ninetyColorConfigurations,
};

// Revision 2's colour function is revision 1's under another revision number, so it too lacks
// exposure and auto exposure in its control flags. Deriving the row keeps the two equal: an edit
// to color1 also takes effect here. If revision 2 ever had to differ in another field, it would
// need a row written out in full, as revision 3 has.
inline constexpr ColorRow color2 = withRevision(color1, 2);

// Written out and not derived from color1, because cameraControlsFlags differs as well as the
// revision. 0x1FFF has 13 bits set, one for each of the 13 fields of defaultCameraControls; 0x1CFF
// in color1 lacks 0x300, which is bits 8 and 9. Counted from 0, these are the fields exposure and
// exposureAuto, so the bits follow the order of the fields. The remaining fields equal those of
// color1, and a change meant for all revisions has to be made in both rows.
inline constexpr ColorRow color3{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 3, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4,
    .cameraControlsFlags = 0x1FFF,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration),
    .configurations = Common::ninetyColorConfigurations,
};

// The audio function, on interface 3 and with the audio back end, but with the product GUID of the
// video rows. The default is two channels of 16 bits at 44100 Hz, which makes 2 x 2 x 44100 =
// 176400 bytes per second. It is passed to everyProfile as a single row, and the list to choose
// from is the common one of twelve. A changed default should remain one of those twelve.
inline constexpr AudioRow audio1{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 1, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = productGUID, .implType = "KV175", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::twelveAudioConfigurations,
};

// The audio function is the same in the three revisions, so this row and the next are derived from
// audio1 with only the number given anew. The interface number 3, the GUIDs and the configurations
// are thus entered once, in audio1.
inline constexpr AudioRow audio2 = withRevision(audio1, 2);
// Taken from audio1 directly and not from audio2, so revision 3 does not depend on what might
// later be changed for revision 2 alone. Revision 3's colour and depth rows are written out in
// full, since those functions do differ from the earlier revisions; for audio the revision number
// is the only difference.
inline constexpr AudioRow audio3 = withRevision(audio1, 3);

} // namespace Kestravion::Plugin::Tables::KV175R1R3
// clang-format on
