// The KV175 camera (USB 0x6D1A:0x0A26), revisions 4 to 7: its colour (interface 0), depth (interface 1) and
// audio (interface 3) functions.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"
#include "plugins/descriptor-store/tables/kv175-r1-r3.h"

#include <iterator>

// clang-format off
namespace Kestravion::Plugin::Tables::KV175R4R7 {

// What these revisions keep of revision 3 (identity, plug-ins, ROM elements, calibration defaults, sensors,
// thresholds, laser geometry and the post- and stop-common lists) is revision 3's rows themselves.
namespace Rev3 = KV175R1R3;

// Revisions 4 and 5 offer revision 3's first configuration alone, with a list of their own: command k is
// position k of revision 3's reference list up to 182 and position k + 8 after (register 191's last eight
// writes are left out), with prefix 5 in place of 4 at 21 (0x80 of register 24) and 234 (0x20 of register 204)
// and values of their own; revision 5 differs from 4 in registers 74, 75, 199, 170 and the first nine writes
// of 191.

// Revision 4's list of "ID_0A26_0F01_25FPS_AL", 235 commands.
inline constexpr CommandRow rev4Commands[] = {
    uvc(5, 24, 0xFFFF), uvc(5, 64, 0xFFFF), uvc(5, 204, 0xFFFF), uvc(5, 214, 0xFFFF), uvc(5, 234, 0xFFFF), uvc(4, 24, 0x1), uvc(5, 24, 0x1), uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), // 1-10
    uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), uvc(1, 39, 0x10), uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), uvc(1, 38, 0x4B0), // 11-20
    uvc(5, 24, 0x80), uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), uvc(5, 64, 0x10), uvc(4, 64, 0x20), uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 21-30
    uvc(4, 214, 0x2), uvc(1, 236, 0x1E), uvc(4, 24, 0x20), uvc(5, 234, 0x200), uvc(1, 237, 0x3A98), uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), uvc(5, 234, 0x80), uvc(4, 24, 0x4), uvc(1, 65, 0x4), // 31-40
    uvc(1, 66, 0x2), uvc(1, 67, 0x9040), uvc(1, 68, 0x2), uvc(1, 71, 0x6500), uvc(1, 72, 0x4), uvc(1, 69, 0x0), uvc(1, 70, 0x0), uvc(1, 77, 0x1A), uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 41-50
    uvc(1, 76, 0xD90), uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC703), uvc(1, 84, 0x49A4), uvc(1, 85, 0x8802), uvc(1, 86, 0x27E), // 51-60
    uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x97C2), uvc(1, 90, 0x377), uvc(1, 91, 0x5803), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), // 61-70
    uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0xD001), uvc(1, 104, 0x4F87), uvc(1, 105, 0x3), uvc(1, 106, 0x0), // 71-80
    uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 81-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 91-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8100), uvc(1, 136, 0x0), // 101-110
    uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 111-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), uvc(1, 176, 0x0), uvc(1, 177, 0x0), // 121-130
    uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), // 131-140
    uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), uvc(1, 184, 0x0), uvc(1, 189, 0x1), uvc(4, 64, 0x200), // 141-150
    uvc(5, 64, 0x400), uvc(4, 64, 0x2), uvc(5, 64, 0x2), uvc(1, 222, 0xED20), uvc(1, 223, 0x1), uvc(4, 64, 0x1), uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 151-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), uvc(1, 73, 0x29), uvc(1, 73, 0x0), uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), uvc(1, 73, 0x2F), uvc(1, 73, 0x0), uvc(1, 199, 0xA0), uvc(1, 170, 0x50), // 161-170
    uvc(1, 41, 0x200), uvc(1, 42, 0x200), uvc(1, 190, 0x0), uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), // 171-180
    uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(4, 64, 0x800), uvc(1, 192, 0x800), uvc(1, 220, 0x15E), uvc(1, 221, 0x0), uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), // 181-190 (reference 181-182, 191-198)
    uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), uvc(5, 214, 0x8), uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), uvc(1, 246, 0x4000), // 191-200 (reference 199-208)
    uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), uvc(4, 214, 0x1), uvc(4, 204, 0x4), uvc(9, 7, 0x0), uvc(5, 204, 0x4), uvc(5, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 7, 0x0), uvc(5, 204, 0x8), // 201-210 (reference 209-218)
    uvc(5, 204, 0x80), uvc(4, 204, 0x4), uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x4), uvc(4, 204, 0x4), uvc(9, 7, 0x1), // 211-220 (reference 219-228)
    uvc(5, 204, 0x4), uvc(4, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x8), uvc(4, 204, 0x8), // 221-230 (reference 229-238)
    uvc(9, 7, 0x1), uvc(5, 204, 0x8), uvc(4, 204, 0x80), uvc(5, 204, 0x20), uvc(4, 64, 0x8), // 231-235 (reference 239-243)
};
// The count is fixed at compile time: the first 182 commands of revision 3's reference list and
// the 53 at its positions 191 to 243 make 235. A dropped or doubled entry stops the build, but a
// wrong value or two swapped entries do not. Order matters: each run of prefix 9 writes near the
// end lies between a prefix 4 and a prefix 5 write of the same bit of register 204, as at 212 to
// 218 for bit 0x4. An entry moved out of its run would be sent under another driver selection or
// none.
static_assert(std::size(rev4Commands) == 235);

// Revision 5's list: revision 4's with its own values at 157, 158, 161, 162, 165, 166, 169, 170 and 176-182.
inline constexpr CommandRow rev5Commands[] = {
    uvc(5, 24, 0xFFFF), uvc(5, 64, 0xFFFF), uvc(5, 204, 0xFFFF), uvc(5, 214, 0xFFFF), uvc(5, 234, 0xFFFF), uvc(4, 24, 0x1), uvc(5, 24, 0x1), uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), // 1-10
    uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), uvc(1, 39, 0x10), uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), uvc(1, 38, 0x4B0), // 11-20
    uvc(5, 24, 0x80), uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), uvc(5, 64, 0x10), uvc(4, 64, 0x20), uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 21-30
    uvc(4, 214, 0x2), uvc(1, 236, 0x1E), uvc(4, 24, 0x20), uvc(5, 234, 0x200), uvc(1, 237, 0x3A98), uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), uvc(5, 234, 0x80), uvc(4, 24, 0x4), uvc(1, 65, 0x4), // 31-40
    uvc(1, 66, 0x2), uvc(1, 67, 0x9040), uvc(1, 68, 0x2), uvc(1, 71, 0x6500), uvc(1, 72, 0x4), uvc(1, 69, 0x0), uvc(1, 70, 0x0), uvc(1, 77, 0x1A), uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 41-50
    uvc(1, 76, 0xD90), uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC703), uvc(1, 84, 0x49A4), uvc(1, 85, 0x8802), uvc(1, 86, 0x27E), // 51-60
    uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x97C2), uvc(1, 90, 0x377), uvc(1, 91, 0x5803), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), // 61-70
    uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0xD001), uvc(1, 104, 0x4F87), uvc(1, 105, 0x3), uvc(1, 106, 0x0), // 71-80
    uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 81-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 91-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8100), uvc(1, 136, 0x0), // 101-110
    uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 111-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), uvc(1, 176, 0x0), uvc(1, 177, 0x0), // 121-130
    uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), // 131-140
    uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), uvc(1, 184, 0x0), uvc(1, 189, 0x1), uvc(4, 64, 0x200), // 141-150
    uvc(5, 64, 0x400), uvc(4, 64, 0x2), uvc(5, 64, 0x2), uvc(1, 222, 0xED20), uvc(1, 223, 0x1), uvc(4, 64, 0x1), uvc(1, 74, 0xB0A), uvc(1, 75, 0x2), uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 151-160
    uvc(1, 74, 0xB0A), uvc(1, 75, 0x6), uvc(1, 73, 0x29), uvc(1, 73, 0x0), uvc(1, 74, 0xB0A), uvc(1, 75, 0xA), uvc(1, 73, 0x2F), uvc(1, 73, 0x0), uvc(1, 199, 0xA8), uvc(1, 170, 0x54), // 161-170
    uvc(1, 41, 0x200), uvc(1, 42, 0x200), uvc(1, 190, 0x0), uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x2A0), uvc(1, 191, 0x381), uvc(1, 191, 0x620), uvc(1, 191, 0x541), uvc(1, 191, 0x7E0), // 171-180
    uvc(1, 191, 0x8C1), uvc(1, 191, 0xE0), uvc(4, 64, 0x800), uvc(1, 192, 0x800), uvc(1, 220, 0x15E), uvc(1, 221, 0x0), uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), // 181-190 (reference 181-182, 191-198)
    uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), uvc(5, 214, 0x8), uvc(4, 234, 0x200), uvc(4, 234, 0x800), uvc(4, 234, 0x20), uvc(1, 246, 0x4000), // 191-200 (reference 199-208)
    uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), uvc(4, 214, 0x1), uvc(4, 204, 0x4), uvc(9, 7, 0x0), uvc(5, 204, 0x4), uvc(5, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 7, 0x0), uvc(5, 204, 0x8), // 201-210 (reference 209-218)
    uvc(5, 204, 0x80), uvc(4, 204, 0x4), uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x4), uvc(4, 204, 0x4), uvc(9, 7, 0x1), // 211-220 (reference 219-228)
    uvc(5, 204, 0x4), uvc(4, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x8), uvc(4, 204, 0x8), // 221-230 (reference 229-238)
    uvc(9, 7, 0x1), uvc(5, 204, 0x8), uvc(4, 204, 0x80), uvc(5, 204, 0x20), uvc(4, 64, 0x8), // 231-235 (reference 239-243)
};
// The 15 changed values belong together. Register 199 goes from 0xA0 to 0xA8 (168) and register
// 170 stays half of it, 0x54. Without their last hex digit, the values of register 191 at 176 to
// 182 are multiples of a twelfth of register 199: 168 / 12 = 14 gives 0x2A = 3 x 14, 0x38 = 4 x
// 14, 0x62 = 7 x 14, and so on to 0x0E = 14. Revision 4 shows the same multiples of 160 / 12,
// rounded down: 40, 53, 93. Changing register 199 alone would break that relation.
static_assert(std::size(rev5Commands) == 235);

// Revision 6's list of "ID_0A26_0102_25FPS", 230 commands: the base by whose rows the lists of revision 7 and of
// the KV170B are told. Prefix 9 writes a byte to the illumination driver that bit 0x4 or 0x8 of register 204
// selects, and runs only from a configuration's own list.
inline constexpr CommandRow baseCommands[] = {
    uvc(5, 24, 0xFFFF), uvc(5, 64, 0xFFFF), uvc(5, 204, 0xFFFF), uvc(5, 214, 0xFFFF), uvc(5, 234, 0xFFFF), uvc(4, 24, 0x1), uvc(5, 24, 0x1), uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), // 1-10
    uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), uvc(1, 39, 0x10), uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), uvc(1, 38, 0x4B0), // 11-20
    uvc(5, 24, 0x80), uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), uvc(5, 64, 0x10), uvc(4, 64, 0x20), uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 21-30
    uvc(4, 214, 0x2), uvc(1, 236, 0x1E), uvc(4, 24, 0x20), uvc(5, 234, 0x200), uvc(1, 237, 0x3A98), uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), uvc(5, 234, 0x80), uvc(4, 24, 0x4), uvc(1, 65, 0x4), // 31-40
    uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), uvc(1, 69, 0x0), uvc(1, 70, 0x0), uvc(1, 77, 0x1A), uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 41-50
    uvc(1, 76, 0xB50), uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC403), uvc(1, 84, 0x4184), uvc(1, 85, 0x9102), uvc(1, 86, 0x25E), // 51-60
    uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x8FC9), uvc(1, 90, 0x357), uvc(1, 91, 0x5803), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), // 61-70
    uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), uvc(1, 106, 0x0), // 71-80
    uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 81-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 91-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8100), uvc(1, 136, 0x0), // 101-110
    uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 111-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), uvc(1, 176, 0x0), uvc(1, 177, 0x0), // 121-130
    uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), // 131-140
    uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), uvc(1, 184, 0x0), uvc(1, 189, 0x1), uvc(4, 64, 0x200), // 141-150
    uvc(5, 64, 0x400), uvc(4, 64, 0x2), uvc(5, 64, 0x2), uvc(1, 222, 0x4B00), uvc(1, 223, 0x0), uvc(4, 64, 0x1), uvc(1, 74, 0xA0A), uvc(1, 75, 0x0), uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 151-160
    uvc(1, 74, 0xA0A), uvc(1, 75, 0x4), uvc(1, 73, 0x29), uvc(1, 73, 0x0), uvc(1, 74, 0xA0A), uvc(1, 75, 0x8), uvc(1, 73, 0x2F), uvc(1, 73, 0x0), uvc(1, 199, 0xA0), uvc(1, 170, 0x50), // 161-170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), uvc(1, 190, 0x0), uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x280), uvc(1, 191, 0x351), uvc(1, 191, 0x5D0), uvc(1, 191, 0x501), uvc(1, 191, 0x780), // 171-180
    uvc(1, 191, 0x851), uvc(1, 191, 0xD0), uvc(1, 191, 0x5D1), uvc(1, 191, 0x350), uvc(1, 191, 0x281), uvc(1, 191, 0x0), uvc(1, 191, 0xD1), uvc(1, 191, 0x850), uvc(1, 191, 0x781), uvc(1, 191, 0x500), // 181-190
    uvc(4, 64, 0x800), uvc(1, 192, 0x1000), uvc(1, 220, 0x15E), uvc(1, 221, 0x0), uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), // 191-200
    uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), uvc(5, 214, 0x8), uvc(4, 234, 0x200), uvc(4, 234, 0x20), uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), uvc(4, 214, 0x1), // 201-210
    uvc(4, 204, 0x4), uvc(9, 7, 0x0), uvc(5, 204, 0x4), uvc(5, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 7, 0x0), uvc(5, 204, 0x8), uvc(5, 204, 0x80), uvc(4, 204, 0x4), uvc(9, 6, 0x80), // 211-220
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x4), uvc(4, 204, 0x4), uvc(9, 7, 0x1), uvc(5, 204, 0x4), uvc(4, 204, 0x40), uvc(4, 64, 0x8), // 221-230
};
// The 230 follow from revision 4's 235: eight more writes of register 191 come in at 183 to 190,
// the prefix 4 write of 0x800 to register 234 goes, and so do revision 4's twelve commands 223 to
// 234, which set up the driver of bit 0x8. That is 235 + 8 - 1 - 12. In this list the driver of
// bit 0x8 therefore gets a single write, 0 to its register 7 at 216, while the driver of bit 0x4
// gets its registers 6, 18, 19, 22 and 23 and then 1 in register 7 at 227.
static_assert(std::size(baseCommands) == 230);

// Revision 7's list: the base with 22 values of registers 74, 75, 199, 170 and 191 raised (rows 157-190).
inline constexpr CommandRow rev7Commands[] = {
    uvc(5, 24, 0xFFFF), uvc(5, 64, 0xFFFF), uvc(5, 204, 0xFFFF), uvc(5, 214, 0xFFFF), uvc(5, 234, 0xFFFF), uvc(4, 24, 0x1), uvc(5, 24, 0x1), uvc(1, 31, 0x5800), uvc(1, 32, 0x2), uvc(1, 33, 0x500), // 1-10
    uvc(1, 34, 0xDE), uvc(1, 35, 0xF0), uvc(1, 36, 0x5), uvc(1, 37, 0x2), uvc(1, 27, 0x96F0), uvc(1, 28, 0x1A), uvc(1, 39, 0x10), uvc(1, 25, 0x2C00), uvc(1, 26, 0x1), uvc(1, 38, 0x4B0), // 11-20
    uvc(5, 24, 0x80), uvc(1, 166, 0x0), uvc(1, 167, 0xEF), uvc(1, 168, 0x0), uvc(1, 169, 0x9F), uvc(5, 64, 0x10), uvc(4, 64, 0x20), uvc(1, 215, 0x101), uvc(1, 216, 0x2), uvc(1, 217, 0x30), // 21-30
    uvc(4, 214, 0x2), uvc(1, 236, 0x1E), uvc(4, 24, 0x20), uvc(5, 234, 0x200), uvc(1, 237, 0x3A98), uvc(1, 239, 0x516A), uvc(1, 240, 0x7530), uvc(5, 234, 0x80), uvc(4, 24, 0x4), uvc(1, 65, 0x4), // 31-40
    uvc(1, 66, 0x4), uvc(1, 67, 0xEE20), uvc(1, 68, 0x0), uvc(1, 71, 0x9A80), uvc(1, 72, 0x3), uvc(1, 69, 0x0), uvc(1, 70, 0x0), uvc(1, 77, 0x1A), uvc(1, 187, 0x5), uvc(1, 188, 0x0), // 41-50
    uvc(1, 76, 0xB50), uvc(1, 78, 0x600), uvc(1, 79, 0x903), uvc(1, 80, 0x7B01), uvc(1, 81, 0xC03), uvc(1, 82, 0x797C), uvc(1, 83, 0xC403), uvc(1, 84, 0x4184), uvc(1, 85, 0x9102), uvc(1, 86, 0x25E), // 51-60
    uvc(1, 87, 0x5803), uvc(1, 88, 0x103), uvc(1, 89, 0x8FC9), uvc(1, 90, 0x357), uvc(1, 91, 0x5803), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), // 61-70
    uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0), uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0xF301), uvc(1, 104, 0x4F99), uvc(1, 105, 0x3), uvc(1, 106, 0x0), // 71-80
    uvc(1, 107, 0x0), uvc(1, 108, 0x0), uvc(1, 109, 0x0), uvc(1, 110, 0x0), uvc(1, 111, 0x82), uvc(1, 112, 0x0), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x12), uvc(1, 116, 0x303), // 81-90
    uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x0), uvc(1, 120, 0x300), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x60), uvc(1, 124, 0x0), uvc(1, 125, 0x0), uvc(1, 126, 0x0), // 91-100
    uvc(1, 127, 0x12), uvc(1, 128, 0x0), uvc(1, 129, 0x0), uvc(1, 130, 0x0), uvc(1, 131, 0x0), uvc(1, 132, 0xC), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8100), uvc(1, 136, 0x0), // 101-110
    uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x8100), uvc(1, 140, 0x0), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x8100), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), // 111-120
    uvc(1, 147, 0x1000), uvc(1, 148, 0x80), uvc(1, 149, 0x0), uvc(1, 150, 0x11), uvc(1, 151, 0x1), uvc(1, 152, 0x0), uvc(1, 153, 0x0), uvc(1, 154, 0x1), uvc(1, 176, 0x0), uvc(1, 177, 0x0), // 121-130
    uvc(1, 178, 0x0), uvc(1, 179, 0x0), uvc(1, 180, 0x6), uvc(1, 181, 0x0), uvc(1, 182, 0x0), uvc(1, 183, 0x0), uvc(1, 155, 0x1), uvc(1, 156, 0x15), uvc(1, 157, 0x1), uvc(1, 158, 0x1), // 131-140
    uvc(1, 159, 0x1), uvc(1, 160, 0x1), uvc(1, 161, 0x1), uvc(1, 162, 0x1), uvc(1, 163, 0x1), uvc(1, 164, 0x6), uvc(1, 165, 0x1), uvc(1, 184, 0x0), uvc(1, 189, 0x1), uvc(4, 64, 0x200), // 141-150
    uvc(5, 64, 0x400), uvc(4, 64, 0x2), uvc(5, 64, 0x2), uvc(1, 222, 0x4B00), uvc(1, 223, 0x0), uvc(4, 64, 0x1), uvc(1, 74, 0xB0A), uvc(1, 75, 0x2), uvc(1, 73, 0x29), uvc(1, 73, 0x0), // 151-160
    uvc(1, 74, 0xB0A), uvc(1, 75, 0x6), uvc(1, 73, 0x29), uvc(1, 73, 0x0), uvc(1, 74, 0xB0A), uvc(1, 75, 0xA), uvc(1, 73, 0x2F), uvc(1, 73, 0x0), uvc(1, 199, 0xA8), uvc(1, 170, 0x54), // 161-170
    uvc(1, 41, 0x200), uvc(1, 42, 0xF7), uvc(1, 190, 0x0), uvc(1, 191, 0xA), uvc(1, 191, 0x1), uvc(1, 191, 0x2A0), uvc(1, 191, 0x381), uvc(1, 191, 0x620), uvc(1, 191, 0x541), uvc(1, 191, 0x7E0), // 171-180
    uvc(1, 191, 0x8C1), uvc(1, 191, 0xE0), uvc(1, 191, 0x621), uvc(1, 191, 0x380), uvc(1, 191, 0x2A1), uvc(1, 191, 0x0), uvc(1, 191, 0xE1), uvc(1, 191, 0x8C0), uvc(1, 191, 0x7E1), uvc(1, 191, 0x540), // 181-190
    uvc(4, 64, 0x800), uvc(1, 192, 0x1000), uvc(1, 220, 0x15E), uvc(1, 221, 0x0), uvc(1, 224, 0x1), uvc(1, 225, 0xE6), uvc(1, 226, 0x1), uvc(1, 227, 0x13F), uvc(1, 228, 0xBB8), uvc(1, 229, 0x320), // 191-200
    uvc(1, 230, 0x514), uvc(1, 231, 0x5DC), uvc(1, 232, 0x14), uvc(5, 214, 0x8), uvc(4, 234, 0x200), uvc(4, 234, 0x20), uvc(1, 246, 0x4000), uvc(1, 246, 0x8000), uvc(1, 246, 0x1E0), uvc(4, 214, 0x1), // 201-210
    uvc(4, 204, 0x4), uvc(9, 7, 0x0), uvc(5, 204, 0x4), uvc(5, 204, 0x40), uvc(4, 204, 0x8), uvc(9, 7, 0x0), uvc(5, 204, 0x8), uvc(5, 204, 0x80), uvc(4, 204, 0x4), uvc(9, 6, 0x80), // 211-220
    uvc(9, 18, 0x0), uvc(9, 19, 0xFF), uvc(9, 22, 0x0), uvc(9, 23, 0xE0), uvc(5, 204, 0x4), uvc(4, 204, 0x4), uvc(9, 7, 0x1), uvc(5, 204, 0x4), uvc(4, 204, 0x40), uvc(4, 64, 0x8), // 221-230
};
// Register 191's writes at 175 to 190 are eight numbers, each sent once with last hex digit 0 and
// once with 1. The second eight repeat the first in the order 178, 177, 176, 175, 182, 181, 180,
// 179 with that digit flipped: 0x620 at 178 returns as 0x621 at 183, and 0x1 at 175 as 0x0 at 186.
// A value changed in one half keeps the pairing only if its partner changes too. Rows 174, 175 and
// 186 equal the base's, so 14 of the 17 writes differ, which with the eight values before them
// makes the 22.
static_assert(std::size(rev7Commands) == 230);

// The row ties three things that must agree: the section 0x0F01, which the name repeats, revision
// 3's calibration list for that section, and the command list of this revision. The frame format,
// rate and camera mode are plain data beside them; editing framerate here does not touch the
// registers that rev4Commands writes. Members not named in the initializer keep the defaults of
// DepthConfigurationRow. The designators have to stay in the order in which the struct declares
// its members, or the row does not compile.
inline constexpr DepthConfigurationRow rev4Configurations[] = {
    {.name = "ID_0A26_0F01_25FPS_AL", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F01, .phaseDelayOffset = 0, .calibrationUIDs = Rev3::calibrationUIDs0F01, .commands = rev4Commands,
     .isDefault = true},
};

// Apart from the command list this row equals revision 4's, down to the name and the calibration
// list. The name alone therefore does not tell which registers are written:
// "ID_0A26_0F01_25FPS_AL" means rev4Commands on revision 4 and rev5Commands on revision 5, and the
// depth row of the revision makes the choice.
inline constexpr DepthConfigurationRow rev5Configurations[] = {
    {.name = "ID_0A26_0F01_25FPS_AL", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0F01, .phaseDelayOffset = 0, .calibrationUIDs = Rev3::calibrationUIDs0F01, .commands = rev5Commands,
     .isDefault = true},
};

// Four members change together from revision 5's row: the name, the section (0x0102 for 0x0F01),
// the calibration list and the commands. Leaving one behind would pair the values of one section
// with the calibration of the other. The command lists differ between the sections beyond the
// timing that separates revisions 4 and 5: register 192, for instance, holds 0x800 in the 0F01
// lists, which follow the first write of register 191 with eight more, and 0x1000 in the 0102
// lists, which follow it with sixteen.
inline constexpr DepthConfigurationRow rev6Configurations[] = {
    {.name = "ID_0A26_0102_25FPS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0102, .phaseDelayOffset = 0, .calibrationUIDs = Rev3::calibrationUIDs0102, .commands = baseCommands,
     .isDefault = true},
};

// The step from revision 6 to 7 is the step from 4 to 5 on the other section: registers 74, 75,
// 199 and 170 take the same new values in both, such as 0xA0A to 0xB0A and 0xA0 to 0xA8. Here too
// the row changes in its command list alone, so the name and the calibration list are shared with
// revision 6.
inline constexpr DepthConfigurationRow rev7Configurations[] = {
    {.name = "ID_0A26_0102_25FPS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0x0102, .phaseDelayOffset = 0, .calibrationUIDs = Rev3::calibrationUIDs0102, .commands = rev7Commands,
     .isDefault = true},
};

// The colour and audio functions are revision 3's under each revision's number.
inline constexpr ColorRow color4 = withRevision(Rev3::color3, 4);
// The initializer of a constexpr variable is evaluated while compiling, and Rev3::audio3 is itself
// a constant, so withRevision yields a new row and leaves revision 3's untouched. An edit to
// audio3 reaches the audio rows of revisions 4 to 7 without any change here; something meant for
// one revision alone needs a row of its own instead of this call.
inline constexpr AudioRow audio4 = withRevision(Rev3::audio3, 4);
// The number given here has to match the one that the depth row writes out in its node member.
// Each revision is thus numbered in three places, in its colour, audio and depth rows, and nothing
// in these declarations compares them: color5 with a 4 would still compile.
inline constexpr ColorRow color5 = withRevision(Rev3::color3, 5);
inline constexpr AudioRow audio5 = withRevision(Rev3::audio3, 5);
// The change of section between revisions 5 and 6 concerns the depth function alone. The colour
// row still starts from color3, so apart from what withRevision sets it matches those of revisions
// 4 and 5.
inline constexpr ColorRow color6 = withRevision(Rev3::color3, 6);
inline constexpr AudioRow audio6 = withRevision(Rev3::audio3, 6);
inline constexpr ColorRow color7 = withRevision(Rev3::color3, 7);
// All the derived rows start from revision 3's row and not from one another, so a change made to
// audio6 would not carry over to this one.
inline constexpr AudioRow audio7 = withRevision(Rev3::audio3, 7);

// The depth functions: revision 3's descriptor with one configuration, its only default.
inline constexpr DepthRow depth4{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 4, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = Rev3::productGUID, .implType = "KV175", .nodeImplGUID = Rev3::depthNodeGUID, .avDeviceImplGUID = Rev3::videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4, .depthFlags = 0xF0C8, .romElements = Rev3::romElements, .extrinsics = Rev3::extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = Rev3::rev3SensorNames, .driftCompensation = Rev3::driftCompensation, .imuLedCount = 3, .firmwareFileName = "", .depthIntrinsics = Rev3::depthIntrinsics,
    .colorIntrinsics = Rev3::colorIntrinsics, .overheatingThresholds = Rev3::overheatingThresholds, .processingFactor = 1.5e-05F, .processingPoints = Rev3::laserPositions,
    .preCommonSettings = emptyRows, .configurations = rev4Configurations, .postCommonSettings = Rev3::postCommonSettings, .stopCommonSettings = Rev3::stopCommonSettings};

// Two members separate this row from depth4: the revision in the node and the configuration list.
// Everything taken through Rev3 is shared, so editing, say, Rev3::laserPositions or
// Rev3::depthIntrinsics changes the depth functions of revisions 4 to 7 together with whatever
// else uses those rows. The members written out here (capabilities, flags, the threshold range,
// the LED count and the processing factor) are repeated in each of the four depth rows, so a
// change to one of them has to be made four times to keep the revisions alike.
inline constexpr DepthRow depth5{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 5, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = Rev3::productGUID, .implType = "KV175", .nodeImplGUID = Rev3::depthNodeGUID, .avDeviceImplGUID = Rev3::videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4, .depthFlags = 0xF0C8, .romElements = Rev3::romElements, .extrinsics = Rev3::extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = Rev3::rev3SensorNames, .driftCompensation = Rev3::driftCompensation, .imuLedCount = 3, .firmwareFileName = "", .depthIntrinsics = Rev3::depthIntrinsics,
    .colorIntrinsics = Rev3::colorIntrinsics, .overheatingThresholds = Rev3::overheatingThresholds, .processingFactor = 1.5e-05F, .processingPoints = Rev3::laserPositions,
    .preCommonSettings = emptyRows, .configurations = rev5Configurations, .postCommonSettings = Rev3::postCommonSettings, .stopCommonSettings = Rev3::stopCommonSettings};

// Revisions 6 and 7 carry the same fixed data as revision 3; their one configuration is "ID_0A26_0102_25FPS".
inline constexpr DepthRow depth6{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 6, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = Rev3::productGUID, .implType = "KV175", .nodeImplGUID = Rev3::depthNodeGUID, .avDeviceImplGUID = Rev3::videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4, .depthFlags = 0xF0C8, .romElements = Rev3::romElements, .extrinsics = Rev3::extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = Rev3::rev3SensorNames, .driftCompensation = Rev3::driftCompensation, .imuLedCount = 3, .firmwareFileName = "", .depthIntrinsics = Rev3::depthIntrinsics,
    .colorIntrinsics = Rev3::colorIntrinsics, .overheatingThresholds = Rev3::overheatingThresholds, .processingFactor = 0.000015F, .processingPoints = Rev3::laserPositions,
    .preCommonSettings = emptyRows, .configurations = rev6Configurations, .postCommonSettings = Rev3::postCommonSettings, .stopCommonSettings = Rev3::stopCommonSettings};

// As with 4 and 5, this row and depth6 differ in the revision and the configuration list alone.
// The factor 0.000015F is the same float as the 1.5e-05F of depth4 and depth5, merely written out.
// With preCommonSettings empty, the set-up commands of the camera stand in the configuration's own
// list, which is also where the prefix 9 writes to the illumination driver have to be. The post-
// and stop-common lists are revision 3's, so a change to them affects how these revisions start
// and stop as well.
inline constexpr DepthRow depth7{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A26, .revision = 7, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV175,
             .productGUID = Rev3::productGUID, .implType = "KV175", .nodeImplGUID = Rev3::depthNodeGUID, .avDeviceImplGUID = Rev3::videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x4, .depthFlags = 0xF0C8, .romElements = Rev3::romElements, .extrinsics = Rev3::extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = Rev3::rev3SensorNames, .driftCompensation = Rev3::driftCompensation, .imuLedCount = 3, .firmwareFileName = "", .depthIntrinsics = Rev3::depthIntrinsics,
    .colorIntrinsics = Rev3::colorIntrinsics, .overheatingThresholds = Rev3::overheatingThresholds, .processingFactor = 0.000015F, .processingPoints = Rev3::laserPositions,
    .preCommonSettings = emptyRows, .configurations = rev7Configurations, .postCommonSettings = Rev3::postCommonSettings, .stopCommonSettings = Rev3::stopCommonSettings};

} // namespace Kestravion::Plugin::Tables::KV175R4R7
// clang-format on
