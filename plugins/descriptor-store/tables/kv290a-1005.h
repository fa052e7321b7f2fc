// The KV290A camera at revision 1005 (USB 0x6D1A:0x0B91, interface 0): its depth function, served by the
// KV290 depth node over the FX2 back end; revision 1500 shares its command lists and common rows.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <cstdint>
#include <optional>
#include <string_view>

// clang-format off
namespace Kestravion::Plugin::Tables::KV290A1005 {

// The three identifiers are parsed while compiling, since a constexpr variable needs a constant
// initializer, and no text is parsed when the program starts. All of them have the type GUID, so
// exchanging two of them in the node member of depth1005 would still compile; the designators
// there are what keeps them apart.
inline constexpr GUID productGUID = parseGUID("6df914fe-8c76-408f-b229-804ba3912879");
// This one goes into nodeImplGUID of the node row, beside the implType "KV290A". It identifies the
// implementation of the depth node and is separate from the product's identifier above.
inline constexpr GUID nodeImplGUID = parseGUID("2166c67a-4152-4c96-9d81-2b832a64a4b5");
// This names the back end through which the node reaches the camera. It differs from the one the
// KV175 tables take from revision 3, so the two cameras are served by different back ends.
inline constexpr GUID avDeviceImplGUID = parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4");

// Every command list in this namespace uploads this image as its ninth command, so one name serves
// all nine configurations and a new image is entered once. The place in the lists matters: the
// eight commands before the upload only drive pins and pause, while the writes to controller
// registers, strobe bits and sensor fields all come after it. The view refers to a string literal,
// which lives as long as the program, so the command rows can refer to it without owning a copy.
inline constexpr std::string_view firmwareImage = "kv285_3_1_build5_EP4CE15M8.pse";

// The single row is handed over whole as romElements of depth1005, so another ROM element would
// take one more row here and no change there.
inline constexpr ROMElementRow romElements[] = {
    {4, {0x133, 0xFF}}, // serial number
};

// Sensor 274 is the laser temperature in steps of 0.0625 degree, 0 the QVGA-D sensor's own; the overheating
// threshold names sensor 10, which the camera's sensor list lacks, so it is watched and never reached.
inline constexpr SensorNameRow sensorNames[] = {
    {274, "Temperature Sensor 112"},
    {0, "Temperature Sensor QVGAD"},
};

// The sensor number comes first, then three temperatures in rising order. They are given as
// temperatures and not in the raw steps of a sensor: in steps of 0.0625 degree, 65, 75 and 80
// would read 1040, 1200 and 1280.
inline constexpr OverheatingThreshold overheatingThresholds[] = {{10, 65.0F, 75.0F, 80.0F}};

// The HQVGA entry keeps the QVGA focal lengths and distortion, with (112, 80) as its principal point.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QQVGA, {160, 120, 112.263F, 112.263F, 80.0F, 60.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
    {FRAME_FORMAT_HQVGA, {240, 160, 224.502F, 230.494F, 112.0F, 80.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

// Positions count from 1. Prefix 1 writes a controller register, 4 and 5 set and clear strobe bits, 8 pauses,
// 9 writes a laser-driver register, 10 and 12 drive pins, 11 writes a QVGA-D field by its register-map id.
// The short-range lists differ in values only: 0301 at 60, 0302 at 30, 0303 at 25 and 0304 at 50 frames a second.

inline constexpr CommandRow configuration0301Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 11264), uvc(1, 3, 1), uvc(1, 4, 240), uvc(1, 5, 320), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 22528), uvc(1, 10, 2), // 17-24
    uvc(1, 11, 1280), uvc(1, 12, 222), uvc(1, 13, 240), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), // 33-40
    uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 0), uvc(11, 86, 239), uvc(11, 87, 0), uvc(11, 90, 159), uvc(11, 85, 0), // 41-48
    uvc(11, 89, 239), uvc(11, 88, 0), uvc(11, 91, 159), uvc(11, 268, 161), uvc(11, 269, 161), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 99984), // 49-56
    uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), // 57-64
    uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), // 65-72
    uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), // 73-80
    uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), // 81-88
    uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 7539), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 7539), // 89-96
    uvc(11, 270, 8499), uvc(11, 271, 47300), uvc(11, 419, 8499), uvc(11, 422, 8507), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), // 97-104
    uvc(11, 302, 1), uvc(11, 305, 47780), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), // 105-112
    uvc(11, 60, 1), uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 257), uvc(1, 24, 3), uvc(5, 6, 128), // 113-120
    uvc(4, 7, 32), uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 121-128
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 129-136
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 137-144
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 145-152
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 153-160
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 161-168
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 169-176
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 177-184
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), // 185-192
    uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 193-200
};


// Nine values set this list apart from 0301. Register 0 at 36 and field 259 at 61 both go from 2
// to 4, and fields 323, 336, 270, 271, 419, 422 and 305 all fall by 1920. The distances between
// those seven therefore stay the same: 270 is 323 plus 960 (5619 and 6579), 419 repeats 270, 422
// is 8 more (6587), and 305 is 271 plus 480 (45380 and 45860). Moving one of the seven alone would
// break them. Register 0 is also written as 4 at 15 in every list; the write at 36 is the one that
// lasts.
inline constexpr CommandRow configuration0302Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 11264), uvc(1, 3, 1), uvc(1, 4, 240), uvc(1, 5, 320), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 22528), uvc(1, 10, 2), // 17-24
    uvc(1, 11, 1280), uvc(1, 12, 222), uvc(1, 13, 240), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), // 33-40
    uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 0), uvc(11, 86, 239), uvc(11, 87, 0), uvc(11, 90, 159), uvc(11, 85, 0), // 41-48
    uvc(11, 89, 239), uvc(11, 88, 0), uvc(11, 91, 159), uvc(11, 268, 161), uvc(11, 269, 161), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 99984), // 49-56
    uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 4), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), // 57-64
    uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), // 65-72
    uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), // 73-80
    uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), // 81-88
    uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 5619), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 5619), // 89-96
    uvc(11, 270, 6579), uvc(11, 271, 45380), uvc(11, 419, 6579), uvc(11, 422, 6587), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), // 97-104
    uvc(11, 302, 1), uvc(11, 305, 45860), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), // 105-112
    uvc(11, 60, 1), uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 257), uvc(1, 24, 3), uvc(5, 6, 128), // 113-120
    uvc(4, 7, 32), uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 121-128
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 129-136
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 137-144
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 145-152
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 153-160
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 161-168
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 169-176
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 177-184
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), // 185-192
    uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 193-200
};


// Two values differ from 0302: field 15 is first written as 0 at 14, and field 257 is 120000
// instead of 99984. The second one makes the frame rate. In the short-range lists the product of
// fields 257, 258 and 259 and the frames per second comes to 48 million: here 120000 x 4 x 4 x 25
// = 48000000, in 0302 99984 x 4 x 4 x 30 = 47992320, a trace less. The framerate of the
// configuration row has to be kept in step by hand. From 127 on both lists write field 15 alike.
inline constexpr CommandRow configuration0303Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 0), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 11264), uvc(1, 3, 1), uvc(1, 4, 240), uvc(1, 5, 320), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 22528), uvc(1, 10, 2), // 17-24
    uvc(1, 11, 1280), uvc(1, 12, 222), uvc(1, 13, 240), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), // 33-40
    uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 0), uvc(11, 86, 239), uvc(11, 87, 0), uvc(11, 90, 159), uvc(11, 85, 0), // 41-48
    uvc(11, 89, 239), uvc(11, 88, 0), uvc(11, 91, 159), uvc(11, 268, 161), uvc(11, 269, 161), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 120000), // 49-56
    uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 4), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), // 57-64
    uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), // 65-72
    uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), // 73-80
    uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), // 81-88
    uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 5619), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 5619), // 89-96
    uvc(11, 270, 6579), uvc(11, 271, 45380), uvc(11, 419, 6579), uvc(11, 422, 6587), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), // 97-104
    uvc(11, 302, 1), uvc(11, 305, 45860), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), // 105-112
    uvc(11, 60, 1), uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 257), uvc(1, 24, 3), uvc(5, 6, 128), // 113-120
    uvc(4, 7, 32), uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 121-128
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 129-136
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 137-144
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 145-152
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 153-160
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 161-168
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 169-176
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 177-184
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), // 185-192
    uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 193-200
};


// Field 257 at 56 is the one value that differs from 0301: 120000 x 4 x 2 x 50 is again 48
// million. Sizes too large for 16 bits are split over two controller registers, low half first:
// registers 2 and 3 give 11264 + 1 x 65536 = 76800, which is 320 x 240, and registers 9 and 10
// give 22528 + 2 x 65536 = 153600, twice that. Positions 127 to 186 are one block of six writes to
// fields 15, 78 and 82, sent ten times; pin 9 goes to 1 after it, and the laser-driver writes
// follow.
inline constexpr CommandRow configuration0304Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 11264), uvc(1, 3, 1), uvc(1, 4, 240), uvc(1, 5, 320), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 22528), uvc(1, 10, 2), // 17-24
    uvc(1, 11, 1280), uvc(1, 12, 222), uvc(1, 13, 240), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), uvc(11, 104, 1), // 33-40
    uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 0), uvc(11, 86, 239), uvc(11, 87, 0), uvc(11, 90, 159), uvc(11, 85, 0), // 41-48
    uvc(11, 89, 239), uvc(11, 88, 0), uvc(11, 91, 159), uvc(11, 268, 161), uvc(11, 269, 161), uvc(11, 93, 0), uvc(11, 92, 0), uvc(11, 257, 120000), // 49-56
    uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 4), uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 1), // 57-64
    uvc(11, 34, 1), uvc(11, 21, 16), uvc(11, 23, 16), uvc(11, 20, 0), uvc(11, 22, 0), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), // 65-72
    uvc(11, 335, 3), uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), // 73-80
    uvc(11, 100, 0), uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), // 81-88
    uvc(11, 315, 24), uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 7539), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 7539), // 89-96
    uvc(11, 270, 8499), uvc(11, 271, 47300), uvc(11, 419, 8499), uvc(11, 422, 8507), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), // 97-104
    uvc(11, 302, 1), uvc(11, 305, 47780), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), // 105-112
    uvc(11, 60, 1), uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 257), uvc(1, 24, 3), uvc(5, 6, 128), // 113-120
    uvc(4, 7, 32), uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 121-128
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 129-136
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 137-144
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 145-152
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 153-160
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), // 161-168
    uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), // 169-176
    uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), // 177-184
    uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(11, 15, 1), uvc(9, 6, 128), // 185-192
    uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 193-200
};


// The long-range lists: 0420 and 0424 at 10 sensor frames a second, 0421 and 0423 at 30; 0422 switches between
// the two timing sets by itself.

inline constexpr CommandRow configuration0420Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), // 17-24
    uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(1, 1, 8), uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), // 33-40
    uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), // 41-48
    uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), // 49-56
    uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), // 57-64
    uvc(11, 257, 300000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), // 65-72
    uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), // 73-80
    uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), // 81-88
    uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), // 89-96
    uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), // 97-104
    uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), // 105-112
    uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), // 113-120
    uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), // 121-128
    uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), // 129-136
    uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 15795), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 15795), uvc(11, 270, 16755), // 137-144
    uvc(11, 271, 36236), uvc(11, 419, 16755), uvc(11, 422, 16763), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 145-152
    uvc(11, 305, 36716), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 153-160
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 161-168
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 169-176
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 177-184
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 185-192
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 193-200
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 201-208
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 209-216
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 217-224
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 225-232
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), // 233-240
    uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 241-246
};


// Ten values differ from 0420: register 0 at 36, fields 257 and 259, and the seven linked timing
// fields, which all fall by 12480. The rate works out as 50000 x 8 x 4 x 30 = 48 million. Both
// lists use the HQVGA window: fields 84 and 86 span 40 to 199, the 160 lines, and 87 and 90 span
// 24 to 143, half of the 240 columns. That gives the principal point in depthIntrinsics: 120 - 40
// = 80 and 160 - 2 x 24 = 112. Configurations 0421 and 0423 share this list, so an edit changes
// both.
inline constexpr CommandRow configuration0421Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), // 17-24
    uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 4), uvc(1, 1, 8), uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), // 33-40
    uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), // 41-48
    uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), // 49-56
    uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), // 57-64
    uvc(11, 257, 50000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), uvc(11, 259, 4), uvc(11, 31, 2), uvc(11, 32, 2), // 65-72
    uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), // 73-80
    uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), // 81-88
    uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), // 89-96
    uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), // 97-104
    uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), // 105-112
    uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), // 113-120
    uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), // 121-128
    uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), // 129-136
    uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 3315), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 3315), uvc(11, 270, 4275), // 137-144
    uvc(11, 271, 23756), uvc(11, 419, 4275), uvc(11, 422, 4283), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 145-152
    uvc(11, 305, 24236), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 153-160
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 161-168
    uvc(4, 6, 256), uvc(4, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 169-176
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 177-184
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 185-192
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 193-200
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 201-208
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 209-216
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 217-224
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 225-232
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), // 233-240
    uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 241-246
};


// The sensor is loaded with the slow set through prefix 11, and the controller then gets both
// sets: the slow one in registers 53 to 69, the fast one from 70 on. Registers 53 and 54 hold
// 37856 + 4 x 65536 = 300000, the value of field 257 at 65; registers 70 and 71 hold the 50000 of
// 0421. Field 321 is 1203 here against 819 in 0420, and the timing moves with it by the same 384:
// 16755 becomes 17139 for field 270, and 0421's 4275 becomes 4659 in register 73. A slow timing
// changed in the fields also has to change in the registers.
inline constexpr CommandRow configuration0422Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 1-8
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 9-16
    uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), // 17-24
    uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 25-32
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 2), uvc(1, 1, 8), uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), // 33-40
    uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), // 41-48
    uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), // 49-56
    uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), // 57-64
    uvc(11, 257, 300000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), uvc(11, 259, 2), uvc(11, 31, 2), uvc(11, 32, 2), // 65-72
    uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), // 73-80
    uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), // 81-88
    uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), // 89-96
    uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), // 97-104
    uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), // 105-112
    uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), // 113-120
    uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), // 121-128
    uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), // 129-136
    uvc(11, 318, 216), uvc(11, 321, 1203), uvc(11, 323, 16179), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 1203), uvc(11, 336, 16179), uvc(11, 270, 17139), // 137-144
    uvc(11, 271, 36620), uvc(11, 419, 17139), uvc(11, 422, 17147), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 145-152
    uvc(11, 305, 37100), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 153-160
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(11, 10, 1), uvc(11, 10, 0), uvc(11, 253, 0), uvc(1, 6, 8578), // 161-168
    uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), uvc(1, 88, 32), uvc(1, 89, 1000), uvc(1, 90, 38000), uvc(1, 91, 300), // 169-176
    uvc(1, 92, 500), uvc(1, 93, 13), uvc(4, 7, 4096), uvc(4, 7, 16384), uvc(1, 49, 4), uvc(1, 50, 4), uvc(1, 51, 0), uvc(1, 52, 32), // 177-184
    uvc(1, 53, 37856), uvc(1, 54, 4), uvc(1, 55, 40), uvc(1, 56, 17139), uvc(1, 57, 0), uvc(1, 58, 36620), uvc(1, 59, 0), uvc(1, 60, 37100), // 185-192
    uvc(1, 61, 0), uvc(1, 62, 16179), uvc(1, 63, 128), uvc(1, 64, 16179), uvc(1, 65, 128), uvc(1, 66, 17139), uvc(1, 67, 64), uvc(1, 68, 17147), // 193-200
    uvc(1, 69, 0), uvc(1, 70, 50000), uvc(1, 71, 0), uvc(1, 72, 72), uvc(1, 73, 4659), uvc(1, 74, 0), uvc(1, 75, 24140), uvc(1, 76, 0), // 201-208
    uvc(1, 77, 24620), uvc(1, 78, 0), uvc(1, 79, 3699), uvc(1, 80, 128), uvc(1, 81, 3699), uvc(1, 82, 128), uvc(1, 83, 4659), uvc(1, 84, 64), // 209-216
    uvc(1, 85, 4664), uvc(1, 86, 0), uvc(1, 0, 2), uvc(1, 87, 4), uvc(5, 6, 8), uvc(4, 7, 1024), uvc(4, 7, 2048), uvc(1, 7, 23904), // 217-224
    uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 225-232
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 233-240
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 241-248
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 249-256
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 257-264
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 265-272
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 273-280
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 10, 1), // 281-288
    uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), uvc(9, 35, 128), uvc(9, 38, 128), // 289-296
    uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 1), // 297-300
};


// For the short-range configurations the calibration number is the configuration's own sectionUID,
// here 0x301. It is an array although it holds one number, because the member it fills takes a
// list: the switching configuration 0422 needs two entries.
inline constexpr uint16_t calibration0301[] = {0x301};
inline constexpr uint16_t calibration0302[] = {0x302};
// The command list of 0303 is nearly that of 0302, yet it has its own calibration number, as its
// field 257 and its frame rate differ.
inline constexpr uint16_t calibration0303[] = {0x303};
// The same holds for 0304 against 0301, whose lists differ in a single value: each frame rate has
// its own calibration.
inline constexpr uint16_t calibration0304[] = {0x304};
// Used by two configurations, 0421 and 0423, which run the same command list and so the same
// sensor timing at 30 frames a second. They differ in what is made of the frames: 0423 accumulates
// 1 and delivers 30 a second, 0421 accumulates 6 and delivers 30 / 6 = 5. Section 0x421 therefore
// has no calibration number of its own in this table.
inline constexpr uint16_t calibration0423[] = {0x423};
// The counterpart for the slow timing: 0420 and 0424 share one command list at 10 sensor frames a
// second, 0424 delivering all 10 and 0420 accumulating 2 for 10 / 2 = 5. The number belongs to the
// timing and not to the configuration, so a change to configuration0420Commands bears on both
// users of this entry.
inline constexpr uint16_t calibration0424[] = {0x424};
// Index 0 names the timing set of 0424 (as 0420), index 1 that of 0423 (as 0421).
inline constexpr uint16_t calibration0422[] = {0x424, 0x423};

// The lens, sensor and illumination types of the camera ROM decide whether the node offers them; the
// calibration is empty (no corrections), the rows' default.
inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_0B91_0301_FPS60_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x301, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0301, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0301Commands},
    {.name = "ID_0B91_0302_FPS30_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x302, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0302, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0302Commands},
    {.name = "ID_0B91_0303_FPS25_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x303, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0303, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0303Commands},
    {.name = "ID_0B91_0304_FPS50_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x304, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0304, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0304Commands},
    {.name = "ID_0B91_0420_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x420, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0424, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0420Commands},
    {.name = "ID_0B91_0421_FPS5_HQVGA_LONGRANGE_DEALIAS_ROBUST", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x421, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 6, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0423, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0421Commands},
    {.name = "ID_0B91_0422_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x422, .phaseDelayOffset = 0, .dealiasing = true, .autoswitch = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0422, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0422Commands},
    {.name = "ID_0B91_0423_FPS30_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x423, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0423, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0421Commands},
    {.name = "ID_0B91_0424_FPS10_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 10, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x424, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0424, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0420Commands},
};

// Sets bit 0x1 of strobe register 6, which none of the configuration lists sets: they clear the
// whole register at 10 and then set bits such as 0x2000 and 0x2. Keeping the bit in a common list
// holds it apart from the set-up of the sensor and the laser driver and makes it the same for all
// nine configurations. The stop list clears it again, first with the whole register and once more
// by itself.
inline constexpr CommandRow postCommonSettings[] = {uvc(4, 6, 1)};

// Takes back what the configuration lists set up. Pin 9, which they raise just ahead of the
// laser-driver writes, is lowered first and followed by a pause, and only then are the strobe
// registers 6, 7 and 8 cleared and driver registers 34 and 7 written with 0 and 2 in place of
// their running values. Last, pin 10 of prefix 12 goes to 1 and pin 2 to 0, the opposite of what a
// start leaves. The start lists lower pins 2 and 9 again before raising them, so they do not rely
// on this list having run.
inline constexpr CommandRow stopCommonSettings[] = {
    uvc(10, 9, 0), uvc(8, 0, 150), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(9, 34, 0), uvc(9, 7, 2), // 1-7
    uvc(11, 10, 1), uvc(11, 0, 1), uvc(5, 6, 1), uvc(10, 1, 0), uvc(10, 1, 1), uvc(12, 10, 1), uvc(10, 2, 0), // 8-14
};

// Gathers the tables above into the one row for this camera. The extrinsics are a unit rotation in
// three rows followed by a zero translation, so a point such as (1, 2, 3) maps to itself. There is
// no drift compensation (nullopt is the absence of a value, not a correction of zero), no colour
// intrinsics and no processing points. preCommonSettings is empty too: the pin sequence and the
// firmware upload open each configuration's own list, so every list starts the camera from the
// beginning. A step added to that opening has to go into all seven lists.
inline constexpr DepthRow depth1005{
    .node = {.vendorId = 0x6D1A, .productId = 0x0B91, .revision = 1005, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_KV290A,
             .productGUID = productGUID, .implType = "KV290A", .nodeImplGUID = nodeImplGUID, .avDeviceImplGUID = avDeviceImplGUID,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0xB0FC0,
    .romElements = romElements,
    .extrinsics = ExtrinsicParametersInternal{1.0F, 0.0F, 0.0F,
                                              0.0F, 1.0F, 0.0F,
                                              0.0F, 0.0F, 1.0F,
                                              0.0F, 0.0F, 0.0F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = std::nullopt,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = overheatingThresholds,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = {},
    .configurations = configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

} // namespace Kestravion::Plugin::Tables::KV290A1005
// clang-format on
