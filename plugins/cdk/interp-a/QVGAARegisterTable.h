// The QVGA-A sensor's register fields that the interpreter uses, as rows {field, address, msb, lsb, default}.
#pragma once

#include "plugins/cdk/interpreter/SubRegister.h"

#include <array>

namespace Kestravion {

// The sensor has 536 fields; these 38 are all that any operation reads or writes.
inline constexpr std::array<SubRegisterRow, 38> s_qvgaARegisters{{
        {72, 384, 0, 0, 0},        // stream enable
        {100, 52, 19, 11, 1},      // PLL pre-divider P
        {102, 53, 20, 20, 0},      // mixing-signals select 3
        {104, 52, 0, 0, 0},        // PLL update strobe
        {109, 53, 19, 19, 0},      // mixing-signals select 2
        {151, 81, 17, 17, 0},      // temperature compensation disable
        {178, 76, 22, 22, 0},      // cleared after each frame-period write
        {197, 287, 23, 16, 239},   // region of interest last row
        {222, 53, 18, 18, 0},      // mixing-signals select 1
        {238, 2, 23, 23, 0},       // dealiasing enable
        {241, 4, 15, 0, 0},        // raw output mask
        {243, 55, 15, 4, 0},       // first phase offset / 8
        {245, 51, 5, 0, 48},       // reference clock in MHz
        {255, 2, 13, 10, 3},       // dealiasing term b'
        {268, 53, 4, 0, 16},       // modulation divider D
        {280, 37, 11, 8, 0},       // raw output selector
        {286, 81, 7, 0, 0},        // illumination reference temperature
        {289, 3, 14, 11, 0},       // dealiasing shift s
        {290, 52, 9, 1, 18},       // PLL multiplier M
        {292, 2, 3, 0, 1},         // dealiasing inverse factor k
        {313, 53, 17, 17, 0},      // illumination mode
        {341, 2, 22, 22, 0},       // phase scaling override
        {363, 71, 16, 0, 0},       // temperature coefficient 0
        {366, 72, 16, 0, 0},       // temperature coefficient 1
        {367, 73, 16, 0, 0},       // temperature coefficient 0, second copy
        {368, 74, 16, 0, 0},       // temperature coefficient 1, second copy
        {373, 76, 5, 0, 20},       // integration duty
        {384, 81, 15, 8, 0},       // sensor reference temperature
        {386, 2, 8, 5, 4},         // modulation term a'
        {397, 81, 16, 16, 0},      // phase offset disable
        {411, 50, 2, 1, 0},        // raw output sub-mode
        {446, 56, 15, 4, 0},       // second phase offset / 8
        {447, 287, 7, 0, 0},       // region of interest first row
        {451, 288, 7, 0, 0},       // region of interest first column pair
        {453, 289, 7, 0, 159},     // region of interest last column pair
        {478, 387, 7, 4, 4},       // micro-frames per frame
        {498, 53, 9, 5, 24},       // dealiasing divider D2
        {501, 386, 21, 0, 100000}, // frame period in clock cycles
}};

static_assert(registerTableIsSound(s_qvgaARegisters));

} // namespace Kestravion
