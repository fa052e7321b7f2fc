// The CDK board with the Molbrin sensor (USB 0x6D1A:0x0002, revision 0): its depth function on interface 0.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

// clang-format off
namespace Kestravion::Plugin::Tables::CDKBoard {

inline constexpr std::string_view firmwareImage = "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp";

// Every list has the same requests in the same blocks; only the values of B13, B17, B19 and B22 differ between
// them. Prefix 1 writes a controller register, 4 and 5 set and clear strobe bits, 8 pauses, 9 writes through the
// indirect port, 10 drives a GPIO pin.
inline constexpr CommandRow configuration0101Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1A), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x12BC), uvc(1, 77, 0x4391), uvc(1, 78, 0x30E), uvc(1, 79, 0x430C),
    uvc(1, 80, 0x103), uvc(1, 81, 0x87E5), uvc(1, 82, 0x1F42), uvc(1, 83, 0x4303), uvc(1, 84, 0x0), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x101), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x303), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x300), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0xC), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x4200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x4200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x4200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x800),
    uvc(1, 140, 0x80), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x8001), uvc(1, 148, 0x0), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x2700), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x2), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xD0C), uvc(1, 67, 0xE), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x1A), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xC8), uvc(1, 167, 0x64), uvc(1, 168, 0x0), uvc(1, 169, 0x64),
    uvc(1, 170, 0x32), uvc(1, 171, 0x32), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0101Commands) == 223);

inline constexpr CommandRow configuration0102Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x1), uvc(1, 59, 0x1A80), uvc(1, 60, 0x6), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1B), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x86E4), uvc(1, 77, 0x9112), uvc(1, 78, 0xE43), uvc(1, 79, 0xC03),
    uvc(1, 80, 0x343), uvc(1, 81, 0xE501), uvc(1, 82, 0x4287), uvc(1, 83, 0x31F), uvc(1, 84, 0x43), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x202), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x606), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x600), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0x18), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x8200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x8200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x1000),
    uvc(1, 140, 0x100), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x1), uvc(1, 148, 0x1), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x9C00), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x2), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xD0C), uvc(1, 67, 0xE), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x1A), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xC8), uvc(1, 167, 0x64), uvc(1, 168, 0x0), uvc(1, 169, 0x64),
    uvc(1, 170, 0x32), uvc(1, 171, 0x32), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0102Commands) == 223);

inline constexpr CommandRow configuration0103Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1B), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x82D1), uvc(1, 77, 0x9112), uvc(1, 78, 0xE43), uvc(1, 79, 0xC03),
    uvc(1, 80, 0x343), uvc(1, 81, 0xE501), uvc(1, 82, 0x4287), uvc(1, 83, 0x31F), uvc(1, 84, 0x43), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x202), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x606), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x600), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0x18), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x8200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x8200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x1000),
    uvc(1, 140, 0x100), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x1), uvc(1, 148, 0x1), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x4E00), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x2), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xD0C), uvc(1, 67, 0xE), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xD0C), uvc(1, 67, 0x1A), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xC8), uvc(1, 167, 0x64), uvc(1, 168, 0x0), uvc(1, 169, 0x64),
    uvc(1, 170, 0x32), uvc(1, 171, 0x32), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0103Commands) == 223);

inline constexpr CommandRow configuration0104Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1A), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x12BC), uvc(1, 77, 0x4391), uvc(1, 78, 0x30E), uvc(1, 79, 0x430C),
    uvc(1, 80, 0x103), uvc(1, 81, 0x87E5), uvc(1, 82, 0x1F42), uvc(1, 83, 0x4303), uvc(1, 84, 0x0), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x101), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x303), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x300), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0xC), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x4200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x4200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x4200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x800),
    uvc(1, 140, 0x80), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x8001), uvc(1, 148, 0x0), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x2700), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x0), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xA0A), uvc(1, 67, 0xC), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x18), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xA0), uvc(1, 167, 0x50), uvc(1, 168, 0x0), uvc(1, 169, 0x50),
    uvc(1, 170, 0x28), uvc(1, 171, 0x28), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0104Commands) == 223);

inline constexpr CommandRow configuration0105Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1A), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x29D), uvc(1, 77, 0x4391), uvc(1, 78, 0x30E), uvc(1, 79, 0x430C),
    uvc(1, 80, 0x103), uvc(1, 81, 0x87E5), uvc(1, 82, 0x1F42), uvc(1, 83, 0x4303), uvc(1, 84, 0x0), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x101), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x303), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x300), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0xC), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x4200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x4200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x4200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x800),
    uvc(1, 140, 0x80), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x8001), uvc(1, 148, 0x0), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x1770), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x0), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xA0A), uvc(1, 67, 0xC), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x18), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xA0), uvc(1, 167, 0x50), uvc(1, 168, 0x0), uvc(1, 169, 0x50),
    uvc(1, 170, 0x28), uvc(1, 171, 0x28), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xD8F0, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0105Commands) == 223);

inline constexpr CommandRow configuration0106Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x2), uvc(1, 59, 0xD40), uvc(1, 60, 0x3), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1C), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x83C9), uvc(1, 77, 0x1243), uvc(1, 78, 0x4391), uvc(1, 79, 0x30E),
    uvc(1, 80, 0x430C), uvc(1, 81, 0x103), uvc(1, 82, 0x87E5), uvc(1, 83, 0x1F42), uvc(1, 84, 0x4303), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x404), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0xC0C), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0xC00), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0x30), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x200), uvc(1, 128, 0x1), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x200), uvc(1, 132, 0x1), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x200), uvc(1, 136, 0x1), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x2000),
    uvc(1, 140, 0x200), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x1), uvc(1, 148, 0x2), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x2EE0), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x0), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0xA0A), uvc(1, 67, 0xC), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0xA0A), uvc(1, 67, 0x18), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0xA0), uvc(1, 167, 0x50), uvc(1, 168, 0x0), uvc(1, 169, 0x50),
    uvc(1, 170, 0x28), uvc(1, 171, 0x28), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xD8F0, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0106Commands) == 223);

inline constexpr CommandRow configuration0107Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1A), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x12BC), uvc(1, 77, 0x4391), uvc(1, 78, 0x30E), uvc(1, 79, 0x430C),
    uvc(1, 80, 0x103), uvc(1, 81, 0x87E5), uvc(1, 82, 0x1F42), uvc(1, 83, 0x4303), uvc(1, 84, 0x0), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x101), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x303), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x300), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0xC), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x4200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x4200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x4200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x800),
    uvc(1, 140, 0x80), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x8001), uvc(1, 148, 0x0), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x2700), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0x1414), uvc(1, 67, 0x0), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0x1414), uvc(1, 67, 0xC), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0x1414), uvc(1, 67, 0x18), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0x140), uvc(1, 167, 0xA0), uvc(1, 168, 0x0), uvc(1, 169, 0xA0),
    uvc(1, 170, 0x50), uvc(1, 171, 0x50), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0107Commands) == 223);

inline constexpr CommandRow configuration0108Commands[] = {
    uvc(10, 3, 0x0), uvc(10, 3, 0x1), // B1: GPIO pin 3 low, then high
    firmwareUpload(firmwareImage), // B2: the firmware upload
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF), // B3: all five strobe registers cleared
    uvc(4, 56, 0x400), uvc(4, 56, 0x800), // B4
    uvc(1, 24, 0x5800), uvc(1, 25, 0x2), uvc(1, 26, 0x500), uvc(1, 27, 0xDE), uvc(1, 28, 0xF0), uvc(1, 29, 0x5), uvc(1, 30, 0x2), uvc(1, 19, 0x96F0), // B5: controller registers 17 to 30
    uvc(1, 20, 0x1A), uvc(1, 17, 0x2C00), uvc(1, 18, 0x1), uvc(1, 23, 0x3E8),
    uvc(4, 16, 0x80), // B6
    uvc(1, 163, 0x0), uvc(1, 164, 0xEF), uvc(1, 165, 0x0), uvc(1, 166, 0x9F), // B7
    uvc(5, 56, 0x20), // B8
    uvc(4, 56, 0x40), // B9
    uvc(1, 217, 0x101), uvc(1, 218, 0x2), uvc(1, 219, 0x30), // B10
    uvc(4, 216, 0x2), // B11
    uvc(5, 16, 0x2000), // B12
    uvc(1, 57, 0x4), uvc(1, 58, 0x4), uvc(1, 59, 0x86A0), uvc(1, 60, 0x1), uvc(1, 63, 0x0), uvc(1, 64, 0x0), uvc(1, 61, 0x0), uvc(1, 62, 0x0), uvc(1, 69, 0x1B), uvc(1, 175, 0x0), uvc(1, 176, 0x0), uvc(1, 68, 0x6A8), // B13: the main bank: twelve named writes, then each register from 70 to 162
    uvc(1, 70, 0x600), uvc(1, 71, 0x6503), uvc(1, 72, 0x6510), uvc(1, 73, 0x9210), uvc(1, 74, 0x9243), uvc(1, 75, 0x343), uvc(1, 76, 0x82D1), uvc(1, 77, 0x9112), uvc(1, 78, 0xE43), uvc(1, 79, 0xC03),
    uvc(1, 80, 0x343), uvc(1, 81, 0xE501), uvc(1, 82, 0x4287), uvc(1, 83, 0x31F), uvc(1, 84, 0x43), uvc(1, 85, 0x0), uvc(1, 86, 0x0), uvc(1, 87, 0x0), uvc(1, 88, 0x0), uvc(1, 89, 0x0),
    uvc(1, 90, 0x0), uvc(1, 91, 0x0), uvc(1, 92, 0x0), uvc(1, 93, 0x0), uvc(1, 94, 0x0), uvc(1, 95, 0x0), uvc(1, 96, 0x0), uvc(1, 97, 0x0), uvc(1, 98, 0x0), uvc(1, 99, 0x0),
    uvc(1, 100, 0x0), uvc(1, 101, 0x0), uvc(1, 102, 0x0), uvc(1, 103, 0x101), uvc(1, 104, 0x202), uvc(1, 105, 0x0), uvc(1, 106, 0x0), uvc(1, 107, 0x0), uvc(1, 108, 0x606), uvc(1, 109, 0x0),
    uvc(1, 110, 0x0), uvc(1, 111, 0x0), uvc(1, 112, 0x600), uvc(1, 113, 0x0), uvc(1, 114, 0x0), uvc(1, 115, 0x50), uvc(1, 116, 0x0), uvc(1, 117, 0x0), uvc(1, 118, 0x0), uvc(1, 119, 0x5),
    uvc(1, 120, 0x0), uvc(1, 121, 0x0), uvc(1, 122, 0x0), uvc(1, 123, 0x0), uvc(1, 124, 0x18), uvc(1, 125, 0x0), uvc(1, 126, 0x0), uvc(1, 127, 0x8200), uvc(1, 128, 0x0), uvc(1, 129, 0x0),
    uvc(1, 130, 0x0), uvc(1, 131, 0x8200), uvc(1, 132, 0x0), uvc(1, 133, 0x0), uvc(1, 134, 0x0), uvc(1, 135, 0x8200), uvc(1, 136, 0x0), uvc(1, 137, 0x0), uvc(1, 138, 0x0), uvc(1, 139, 0x1000),
    uvc(1, 140, 0x100), uvc(1, 141, 0x0), uvc(1, 142, 0x0), uvc(1, 143, 0x1), uvc(1, 144, 0x0), uvc(1, 145, 0x0), uvc(1, 146, 0x0), uvc(1, 147, 0x1), uvc(1, 148, 0x1), uvc(1, 149, 0x0),
    uvc(1, 150, 0x0), uvc(1, 151, 0x5), uvc(1, 152, 0x5), uvc(1, 153, 0x1), uvc(1, 154, 0x1), uvc(1, 155, 0x1), uvc(1, 156, 0x1), uvc(1, 157, 0x1), uvc(1, 158, 0x1), uvc(1, 159, 0x1),
    uvc(1, 160, 0x2), uvc(1, 161, 0x1), uvc(1, 162, 0x1),
    uvc(5, 56, 0x100), uvc(5, 56, 0x200), // B14
    uvc(4, 56, 0x4), // B15
    uvc(5, 56, 0x4), // B16
    uvc(1, 222, 0x4E00), uvc(1, 223, 0x0), // B17
    uvc(4, 56, 0x2), // B18
    uvc(1, 66, 0x1414), uvc(1, 67, 0x0), uvc(1, 65, 0x29), uvc(1, 65, 0x0), uvc(1, 66, 0x1414), uvc(1, 67, 0xC), uvc(1, 65, 0x29), uvc(1, 65, 0x0), // B19: three groups of writes through 65 to 67, then 177 and 167 to 173
    uvc(1, 66, 0x1414), uvc(1, 67, 0x18), uvc(1, 65, 0x2F), uvc(1, 65, 0x0), uvc(1, 177, 0x140), uvc(1, 167, 0xA0), uvc(1, 168, 0x0), uvc(1, 169, 0xA0),
    uvc(1, 170, 0x50), uvc(1, 171, 0x50), uvc(1, 172, 0x0), uvc(1, 173, 0x2),
    uvc(4, 16, 0x40), uvc(4, 56, 0x1000), // B20
    uvc(5, 56, 0x1000), uvc(5, 196, 0x200), // B21
    i2c(39, 2, 0x0, 1, 2), i2c(39, 6, 0x0, 1, 2), i2c(39, 2, 0xDFFE, 1, 2), // B22: the I2C device at slave address 39
    uvc(4, 196, 0x4), uvc(4, 196, 0x8), uvc(4, 196, 0x10), uvc(4, 196, 0x40), // B23
    uvc(9, 6, 0x80), uvc(9, 18, 0x0), uvc(9, 22, 0x0), uvc(9, 19, 0xFF), uvc(9, 23, 0xFF), uvc(9, 34, 0x0), uvc(9, 38, 0x0), uvc(9, 35, 0xFF), // B24: the first pass through the indirect port
    uvc(9, 39, 0xFF), uvc(9, 50, 0x0), uvc(9, 54, 0x0), uvc(9, 51, 0xFF), uvc(9, 55, 0xFF), uvc(9, 7, 0x1),
    uvc(5, 196, 0x4), uvc(5, 196, 0x8), uvc(5, 196, 0x10), uvc(5, 196, 0x40), // B25
    uvc(4, 196, 0x2), uvc(4, 196, 0x20), // B26
    uvc(9, 7, 0x2), uvc(9, 6, 0x80), uvc(9, 19, 0xC8), uvc(9, 22, 0x0), uvc(9, 35, 0xC8), uvc(9, 38, 0x0), uvc(9, 51, 0xC8), uvc(9, 54, 0x0), // B27: the second pass
    uvc(9, 34, 0x6E),
    uvc(8, 0, 0xC8), // B28: a pause of 200 ms
    uvc(9, 7, 0x2), uvc(9, 7, 0x3), // B29
    uvc(5, 196, 0x2), uvc(5, 196, 0x20), // B30
    uvc(1, 206, 0x7530), uvc(1, 207, 0x7530), // B31
    uvc(4, 196, 0x100), uvc(4, 196, 0x80), // B32
    uvc(1, 202, 0x13A), uvc(1, 203, 0x0), uvc(1, 204, 0x0), uvc(1, 205, 0x13A), uvc(1, 202, 0x813A), // B33
    uvc(4, 236, 0x8), uvc(4, 216, 0x1), uvc(4, 56, 0x10), // B34
};
static_assert(std::size(configuration0108Commands) == 223);

// Each configuration's calibration is found by its section UID, the one entry of its list.
inline constexpr uint16_t configuration0101CalibrationUIDs[] = {0x101};
inline constexpr uint16_t configuration0102CalibrationUIDs[] = {0x102};
inline constexpr uint16_t configuration0103CalibrationUIDs[] = {0x103};
inline constexpr uint16_t configuration0104CalibrationUIDs[] = {0x104};
inline constexpr uint16_t configuration0105CalibrationUIDs[] = {0x105};
inline constexpr uint16_t configuration0106CalibrationUIDs[] = {0x106};
inline constexpr uint16_t configuration0107CalibrationUIDs[] = {0x107};
inline constexpr uint16_t configuration0108CalibrationUIDs[] = {0x108};

inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_0002_0101_DEFAULT", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x101, .phaseDelayOffset = 0, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0101CalibrationUIDs, .commands = configuration0101Commands, .isDefault = true},
    {.name = "ID_0002_0102_SENS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x102, .phaseDelayOffset = 0, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0102CalibrationUIDs, .commands = configuration0102Commands},
    {.name = "ID_0002_0103_HP", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x103, .phaseDelayOffset = 0, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0103CalibrationUIDs, .commands = configuration0103Commands},
    {.name = "ID_0002_0104_SHORT", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x104, .phaseDelayOffset = 0, .modulationFrequency1 = 60.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0104CalibrationUIDs, .commands = configuration0104Commands},
    {.name = "ID_0002_0105_SHORT_LP_2lasers", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x105, .phaseDelayOffset = 0, .modulationFrequency1 = 60.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0105CalibrationUIDs, .commands = configuration0105Commands},
    {.name = "ID_0002_0106_SHORT_SENS_LP_2lasers", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x106, .phaseDelayOffset = 0, .modulationFrequency1 = 60.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0106CalibrationUIDs, .commands = configuration0106Commands},
    {.name = "ID_0002_0107_LONG_LP", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x107, .phaseDelayOffset = 0, .modulationFrequency1 = 30.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0107CalibrationUIDs, .commands = configuration0107Commands},
    {.name = "ID_0002_0108_LONG_HP", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x108, .phaseDelayOffset = 0, .modulationFrequency1 = 30.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = configuration0108CalibrationUIDs, .commands = configuration0108Commands},
};

inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

// Run after the configuration's list: every configuration leaves strobe register 16 at 0xC0, so this writes 0xC2.
inline constexpr CommandRow postCommonSettings[] = {uvc(4, 16, 0x2)};

// The I2C device's register 2 to 0, the five strobe registers to 0, a pulse of bit 0x1 of register 16, then GPIO
// pin 1 low and high.
inline constexpr CommandRow stopCommonSettings[] = {
    i2c(39, 2, 0x0, 1, 2),
    uvc(5, 16, 0xFFFF), uvc(5, 56, 0xFFFF), uvc(5, 196, 0xFFFF), uvc(5, 216, 0xFFFF), uvc(5, 236, 0xFFFF),
    uvc(4, 16, 0x1), uvc(5, 16, 0x1),
    uvc(10, 1, 0x0), uvc(10, 1, 0x1),
};

// Not backward compatible: it serves revision 0 alone. No pre-common list, ROM map, sensor names, drift
// compensation or overheating thresholds; the colour intrinsics are present and empty.
inline constexpr DepthRow depth0{
    .node = {.vendorId = 0x6D1A, .productId = 0x0002, .revision = 0, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_ZQCDK,
             .productGUID = parseGUID("9389eee3-8f75-44ad-ba93-21c2ccdca28d"), .implType = "ZQCDK",
             .nodeImplGUID = parseGUID("340c6b5e-643d-451e-823e-be395ce17e0b"), .avDeviceImplGUID = parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0x90BC8,
    .romElements = {},
    .extrinsics = ExtrinsicParametersInternal{1.0F, 0.0F, 0.0F,
                                              0.0F, 1.0F, 0.0F,
                                              0.0F, 0.0F, 1.0F,
                                              0.0F, 0.0F, 0.0F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = {},
    .driftCompensation = std::nullopt,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = {},
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = {},
    .configurations = configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

} // namespace Kestravion::Plugin::Tables::CDKBoard
// clang-format on
