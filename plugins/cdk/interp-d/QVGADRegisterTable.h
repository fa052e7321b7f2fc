// The QVGA-D sensor's register fields that the interpreter uses, as rows {field, address, msb, lsb, default}.
#pragma once

#include "plugins/cdk/interpreter/SubRegister.h"

#include <array>

namespace Kestravion {

// The sensor has 221 fields; these 45 are all that any operation reads or writes.
inline constexpr std::array<SubRegisterRow, 45> s_qvgaDRegisters{{
        {1, 387, 7, 4, 4},       // micro-frames per frame
        {2, 387, 3, 0, 4},       // sub-frame count of the modulation read
        {3, 386, 21, 0, 100000}, // frame period in clock cycles
        {6, 296, 20, 20, 0},     // raw output flag Q, third copy
        {7, 296, 18, 18, 0},     // raw output flag Q, second copy
        {8, 287, 23, 16, 239},   // region of interest last row
        {10, 271, 20, 20, 0},    // cleared by the illumination mode
        {11, 271, 18, 18, 0},    // illumination and mixing-signals enable
        {12, 296, 19, 19, 0},    // raw output flag P, third copy
        {13, 271, 3, 2, 0},      // dealiasing PLL pre-divider
        {19, 258, 2, 2, 0},      // PLL update strobe
        {22, 384, 0, 0, 0},      // stream enable
        {23, 287, 7, 0, 0},      // region of interest first row
        {36, 269, 21, 16, 0},    // dealiasing PLL multiplier
        {37, 51, 5, 0, 48},      // reference clock in MHz
        {45, 289, 7, 0, 159},    // region of interest last column pair
        {46, 81, 15, 8, 0},      // sensor reference temperature
        {49, 74, 16, 0, 0},      // temperature coefficient 1, second copy
        {52, 37, 11, 8, 0},      // raw output selector
        {57, 56, 15, 4, 0},      // second phase offset / 8
        {75, 2, 3, 0, 1},        // dealiasing inverse factor k
        {77, 3, 14, 11, 0},      // phase scaling shift s
        {89, 2, 8, 5, 4},        // modulation term q
        {96, 2, 13, 10, 3},      // dealiasing term r
        {102, 296, 17, 17, 0},   // raw output flag P, second copy
        {105, 71, 16, 0, 0},     // temperature coefficient 0
        {108, 2, 23, 23, 0},     // dealiasing enable
        {109, 268, 21, 16, 0},   // modulation PLL multiplier
        {127, 288, 7, 0, 0},     // region of interest first column pair
        {144, 72, 16, 0, 0},     // temperature coefficient 1
        {145, 73, 16, 0, 0},     // temperature coefficient 0, second copy
        {146, 271, 1, 0, 0},     // modulation PLL pre-divider
        {153, 81, 16, 16, 0},    // phase offset disable
        {167, 81, 7, 0, 0},      // illumination reference temperature
        {179, 271, 6, 4, 0},     // modulation PLL post-divider
        {184, 76, 5, 0, 20},     // integration duty
        {188, 271, 19, 19, 0},   // mixing-signals mode 2 select
        {190, 81, 17, 17, 0},    // temperature compensation disable
        {196, 76, 22, 22, 0},    // cleared after each frame-period write
        {199, 2, 22, 22, 0},     // phase scaling off
        {213, 271, 9, 7, 0},     // dealiasing PLL post-divider
        {215, 55, 15, 4, 0},     // first phase offset / 8
        {217, 264, 0, 0, 0},     // raw output flag P, first copy
        {218, 264, 1, 1, 0},     // raw output flag Q, first copy
        {220, 264, 2, 2, 0},     // set by every raw output mode write
}};

static_assert(registerTableIsSound(s_qvgaDRegisters));

} // namespace Kestravion
