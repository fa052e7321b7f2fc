// The KV290B camera at revision 1006 (USB 0x6D1A:0x0B92, interface 0): its depth function, served by the
// KV290 depth node over the FX2 back end, with the records of revision 1005 and the stop list of revision 5.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/kv290b-1005.h"
#include "plugins/descriptor-store/tables/kv290b-r5-r6.h"

#include <cstdint>
#include <optional>
#include <string_view>

// clang-format off
namespace Kestravion::Plugin::Tables::KV290B1006 {

inline constexpr std::string_view firmwareImage = "kv285_3_2_build58_EP4CE15M8.pse";

// Positions count from 0. The short-range lists: start-up 0-8, strobe clear 9-11, controller set-up 12-38, first
// sensor block 39-123, controller and strobes 124-130, second sensor block 131-192, closing 193-214. 0701 at 60,
// 0702 at 30, 0703 at 25 and 0704 at 50 frames a second differ in values only.

inline constexpr CommandRow configuration0701Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(11, 253, 1), // 32-39
    uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), // 40-47
    uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), // 48-55
    uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 99984), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 2), // 56-63
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), // 64-71
    uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), // 72-79
    uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), // 80-87
    uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 8259), uvc(11, 328, 24), // 88-95
    uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 8259), uvc(11, 270, 9219), uvc(11, 271, 28700), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 9219), // 96-103
    uvc(11, 427, 9227), uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 104-111
    uvc(11, 305, 29180), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 112-119
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 120-127
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 128-135
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 136-143
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 144-151
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 152-159
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 160-167
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 168-175
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 176-183
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 184-191
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), uvc(9, 19, 128), // 192-199
    uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), // 200-207
    uvc(4, 8, 4), uvc(1, 119, 264), uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 208-214
};

inline constexpr CommandRow configuration0702Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(11, 253, 1), // 32-39
    uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), // 40-47
    uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), // 48-55
    uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 99984), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 4), // 56-63
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), // 64-71
    uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), // 72-79
    uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), // 80-87
    uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 6099), uvc(11, 328, 24), // 88-95
    uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 6099), uvc(11, 270, 7059), uvc(11, 271, 26540), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 7059), // 96-103
    uvc(11, 427, 7067), uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 104-111
    uvc(11, 305, 27020), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 112-119
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 120-127
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 128-135
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 136-143
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 144-151
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 152-159
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 160-167
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 168-175
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 176-183
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 184-191
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), uvc(9, 19, 128), // 192-199
    uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), // 200-207
    uvc(4, 8, 4), uvc(1, 119, 264), uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 208-214
};

inline constexpr CommandRow configuration0703Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 0), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(11, 253, 1), // 32-39
    uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), // 40-47
    uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), // 48-55
    uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 120000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 4), // 56-63
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), // 64-71
    uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), // 72-79
    uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), // 80-87
    uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 6099), uvc(11, 328, 24), // 88-95
    uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 6099), uvc(11, 270, 7059), uvc(11, 271, 26540), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 7059), // 96-103
    uvc(11, 427, 7067), uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 104-111
    uvc(11, 305, 27020), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 112-119
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 120-127
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 128-135
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 136-143
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 144-151
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 152-159
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 160-167
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 168-175
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 176-183
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 184-191
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), uvc(9, 19, 128), // 192-199
    uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), // 200-207
    uvc(4, 8, 4), uvc(1, 119, 264), uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 208-214
};

inline constexpr CommandRow configuration0704Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(11, 253, 1), // 32-39
    uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), // 40-47
    uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), // 48-55
    uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 120000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 2), // 56-63
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), // 64-71
    uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), // 72-79
    uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), // 80-87
    uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 8259), uvc(11, 328, 24), // 88-95
    uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 8259), uvc(11, 270, 9219), uvc(11, 271, 28700), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 9219), // 96-103
    uvc(11, 427, 9227), uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 104-111
    uvc(11, 305, 29180), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 112-119
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 120-127
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 128-135
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 136-143
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 144-151
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 152-159
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 160-167
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 168-175
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 176-183
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 184-191
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), uvc(9, 19, 128), // 192-199
    uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), // 200-207
    uvc(4, 8, 4), uvc(1, 119, 264), uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 208-214
};

// The long-range lists add the controller block 39-47 and the dual-frequency block 81-118; 0820 and 0824 run 10
// sensor frames a second, 0821 and 0823 30. 0822 holds the mode-switch block at 176-231 and 233-234.

inline constexpr CommandRow configuration0820Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(1, 1, 8), // 32-39
    uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), // 40-47
    uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), // 48-55
    uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), // 56-63
    uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 300000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), // 64-71
    uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), // 72-79
    uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), // 80-87
    uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), // 88-95
    uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), // 96-103
    uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), // 104-111
    uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), // 112-119
    uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), // 120-127
    uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), // 128-135
    uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 15795), uvc(11, 328, 24), uvc(11, 331, 216), // 136-143
    uvc(11, 334, 819), uvc(11, 336, 15795), uvc(11, 270, 16755), uvc(11, 271, 36236), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 16755), uvc(11, 427, 16763), // 144-151
    uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), uvc(11, 305, 36716), // 152-159
    uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), uvc(11, 141, 1), // 160-167
    uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), uvc(4, 6, 256), // 168-175
    uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 176-183
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 184-191
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 192-199
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 200-207
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 208-215
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 216-223
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 224-231
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 232-239
    uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), // 240-247
    uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), uvc(4, 8, 4), uvc(1, 119, 264), // 248-255
    uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 256-260
};

inline constexpr CommandRow configuration0821Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(1, 1, 8), // 32-39
    uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), // 40-47
    uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), // 48-55
    uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), // 56-63
    uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 50000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), // 64-71
    uvc(11, 259, 4), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), // 72-79
    uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), // 80-87
    uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), // 88-95
    uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), // 96-103
    uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), // 104-111
    uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), // 112-119
    uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), // 120-127
    uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), // 128-135
    uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 3315), uvc(11, 328, 24), uvc(11, 331, 216), // 136-143
    uvc(11, 334, 819), uvc(11, 336, 3315), uvc(11, 270, 4275), uvc(11, 271, 23756), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 4275), uvc(11, 427, 4283), // 144-151
    uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), uvc(11, 305, 24236), // 152-159
    uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), uvc(11, 141, 1), // 160-167
    uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), uvc(4, 6, 256), // 168-175
    uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 176-183
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 184-191
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 192-199
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 200-207
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 208-215
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 216-223
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 224-231
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 232-239
    uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), // 240-247
    uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), uvc(4, 8, 4), uvc(1, 119, 264), // 248-255
    uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 256-260
};

inline constexpr CommandRow configuration0822Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(1, 115, 3), uvc(1, 114, 6177), uvc(1, 117, 1), uvc(4, 6, 8192), // 8-15
    uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), // 16-23
    uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), // 24-31
    uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(1, 1, 8), // 32-39
    uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), // 40-47
    uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), // 48-55
    uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), // 56-63
    uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 300000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), // 64-71
    uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), // 72-79
    uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), // 80-87
    uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), // 88-95
    uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), // 96-103
    uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), // 104-111
    uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), // 112-119
    uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), // 120-127
    uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), // 128-135
    uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 15795), uvc(11, 328, 24), uvc(11, 331, 216), // 136-143
    uvc(11, 334, 819), uvc(11, 336, 15795), uvc(11, 270, 16755), uvc(11, 271, 36236), uvc(11, 419, 3), uvc(11, 422, 11), uvc(11, 425, 16755), uvc(11, 427, 16763), // 144-151
    uvc(11, 426, 3), uvc(11, 423, 1), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), uvc(11, 305, 36716), // 152-159
    uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), uvc(11, 141, 1), // 160-167
    uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), uvc(4, 6, 256), // 168-175
    uvc(1, 88, 32), uvc(1, 89, 1000), uvc(1, 90, 38000), uvc(1, 91, 300), uvc(1, 92, 500), uvc(1, 93, 13), uvc(4, 7, 4096), uvc(4, 7, 16384), // 176-183
    uvc(1, 49, 4), uvc(1, 50, 4), uvc(1, 51, 0), uvc(1, 52, 32), uvc(1, 53, 37856), uvc(1, 54, 4), uvc(1, 55, 40), uvc(1, 56, 17139), // 184-191
    uvc(1, 57, 0), uvc(1, 58, 36620), uvc(1, 59, 0), uvc(1, 60, 37100), uvc(1, 61, 0), uvc(1, 62, 16179), uvc(1, 63, 128), uvc(1, 64, 16179), // 192-199
    uvc(1, 65, 128), uvc(1, 66, 3), uvc(1, 67, 64), uvc(1, 68, 11), uvc(1, 69, 64), uvc(1, 126, 17139), uvc(1, 127, 192), uvc(1, 128, 17147), // 200-207
    uvc(1, 129, 128), uvc(1, 70, 50000), uvc(1, 71, 0), uvc(1, 72, 72), uvc(1, 73, 4659), uvc(1, 74, 0), uvc(1, 75, 24140), uvc(1, 76, 0), // 208-215
    uvc(1, 77, 24620), uvc(1, 78, 0), uvc(1, 79, 3699), uvc(1, 80, 128), uvc(1, 81, 3699), uvc(1, 82, 128), uvc(1, 83, 3), uvc(1, 84, 64), // 216-223
    uvc(1, 85, 11), uvc(1, 86, 64), uvc(1, 130, 4659), uvc(1, 131, 192), uvc(1, 132, 4664), uvc(1, 133, 128), uvc(1, 0, 2), uvc(1, 87, 4), // 224-231
    uvc(4, 6, 8), uvc(4, 7, 1024), uvc(4, 7, 2048), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 232-239
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 240-247
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 248-255
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 256-263
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 264-271
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 272-279
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 280-287
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 288-295
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), // 296-303
    uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), uvc(4, 8, 2), // 304-311
    uvc(4, 8, 4), uvc(1, 119, 264), uvc(1, 136, 1826), uvc(1, 137, 1826), uvc(1, 134, 894), uvc(1, 135, 512), uvc(4, 8, 1), // 312-318
};

// 0820 and 0824 carry one list, as do 0821 and 0823; the records are those of revision 1005.
inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_0B92_0701_FPS60_HQVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x701, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290B1005::calibration0701, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0701Commands},
    {.name = "ID_0B92_0702_FPS30_HQVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x702, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290B1005::calibration0702, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0702Commands},
    {.name = "ID_0B92_0703_FPS25_HQVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x703, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290B1005::calibration0703, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0703Commands},
    {.name = "ID_0B92_0704_FPS50_HQVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x704, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290B1005::calibration0704, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0704Commands},
    {.name = "ID_0B92_0820_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x820, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290B1005::calibration0824, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0820Commands},
    {.name = "ID_0B92_0821_FPS5_HQVGA_LONGRANGE_DEALIAS_ROBUST", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x821, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 6, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290B1005::calibration0823, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0821Commands},
    {.name = "ID_0B92_0822_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x822, .phaseDelayOffset = 0, .dealiasing = true, .autoswitch = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290B1005::calibration0822, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0822Commands},
    {.name = "ID_0B92_0823_FPS30_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x823, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290B1005::calibration0823, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0821Commands},
    {.name = "ID_0B92_0824_FPS10_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 10, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x824, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290B1005::calibration0824, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45_4W, .commands = configuration0820Commands},
};

inline constexpr DepthRow depth1006{
    .node = {.vendorId = 0x6D1A, .productId = 0x0B92, .revision = 1006, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_KV290B,
             .productGUID = KV290BR5R6::productGUID, .implType = "KV290B", .nodeImplGUID = KV290BR5R6::nodeImplGUID, .avDeviceImplGUID = KV290BR5R6::avDeviceImplGUID,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0xB0FC0,
    .romElements = KV290BR5R6::romElements,
    .extrinsics = ExtrinsicParametersInternal{1.0F, 0.0F, 0.0F,
                                              0.0F, 1.0F, 0.0F,
                                              0.0F, 0.0F, 1.0F,
                                              0.0F, 0.0F, 0.0F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = KV290BR5R6::sensorNames,
    .driftCompensation = std::nullopt,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = KV290BR5R6::depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = KV290B1005::overheatingThresholds,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = {},
    .configurations = configurations,
    .postCommonSettings = KV290BR5R6::postCommonSettings,
    .stopCommonSettings = KV290BR5R6::stopCommonSettings,
};

} // namespace Kestravion::Plugin::Tables::KV290B1006
// clang-format on
