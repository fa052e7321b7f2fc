// The legacy KV290 modes' programming as rows: the TOF controller's frame set-ups and timing sets, the QVGA-D
// sequences of both ranges and the illumination writes, each value a constant or a derived quantity.
#pragma once

#include "device-io/chips/QVGADRegisterTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace Kestravion::Plugin::LegacyModes {

// What a row writes, computed once per call (KV290LegacyTiming.h); a row adds its operand to it.
enum class Quantity : uint8_t
{
    // valueOf adds this slot to the operand of a literal row, so it has to stay 0. Anything stored
    // here would shift each constant in the tables.
    Constant,
    // setTiming casts this from int, as it does both dead times, so a negative argument would
    // arrive as a huge unsigned count.
    MicroFrameCount,
    // Both dead times default to 0 in setTiming, so a caller that omits them still gets defined
    // values in the sequence.
    MicroFrameDeadTime,
    FrameDeadTime,
    // Product of width and height. QVGA gives 320 * 240 = 76800, which is more than 16 bits hold,
    // so the set-ups send it as a low word of 11264 and a high word of 1.
    Pixels,
    // Pixels times the bytesPerPixel given to setGeometry. With 4 bytes, QVGA needs 307200, sent
    // as low word 0xB000 and high word 4.
    Bytes,
    Width,
    Height,
    // The long-range set-up puts this in register 13, where the short-range one puts the plain
    // height: 480 against 240 for QVGA.
    DoubleHeight,
    FourWidth,
    // Neither setTiming nor setGeometry fills this slot or the three register words after it. The
    // caller has to store them before it evaluates a row that names them, because an untouched
    // slot silently reads as 0.
    LineMode,
    Register6,
    Register7,
    SetOneRegister7,
    // Also left at 0 by both setters; the timing set's third row needs it stored first.
    MicroFrameWord,
    // The four window slots are filled for formats other than QQVGA. For QQVGA setTiming returns
    // before reaching them, which is why sequence B takes its window from quarterWindowByLens and
    // names none of them.
    FirstRow,
    LastRow,
    FirstColumn,
    LastColumn,
    // Half the width plus one: 161 for QVGA and 121 for HQVGA. Sequence B writes the matching
    // QQVGA number, 160 / 2 + 1 = 81, as a literal.
    LineLength,
    // Stored as the caller passes it to setTiming, so a fixed tick count and one computed by
    // quadTicks are handled alike.
    QuadTicks,
    // 48 ticks per microsecond of burst, plus 1203. A burst of 100 us gives 4800 + 1203 = 6003,
    // and both read-out quantities are built on this value.
    PhaseEnd,
    ReadoutStart,
    // Adds one line length for each row of the picture, and one more, to the read-out start. For
    // QVGA and a burst of 100 us that is 161 * 241 + 6963 = 45764.
    ReadoutEnd,
    // These six slots correspond to the three PllSetting members for each of the two PLLs.
    // setTiming does not touch them, so they must be stored before longRangeCommon is evaluated;
    // sequence A writes constants to the same fields instead.
    FeedbackDivider1,
    FeedbackDivider2,
    Decimation1,
    Decimation2,
    Fraction1,
    Fraction2,
    // Read by longRangeRelease for tg_update and filled by neither setter, so the caller supplies
    // it.
    TimingUpdate,
    // Sizes the value array of DerivedQuantities and must stay last. A quantity added after it
    // would index past the end of that array.
    Count
};

// The field id of a QVGA-D field (table index + 1): a name the table lacks does not compile.
consteval uint16_t qvgadFieldId(std::string_view name)
{
    // The scan runs during compilation and stops at the first match, so a long table costs nothing
    // at run time. Ids follow table order: inserting a field in the table renumbers the ones
    // behind it, and the rows pick that up on the next build.
    for (std::size_t i = 0; i < IO::qvgadFieldTable.size(); ++i) {
        if (std::string_view(IO::qvgadFieldTable[i].name) == name)
            return static_cast<uint16_t>(i + 1);
    }
    // Reaching a throw means the call is no constant expression, which a consteval function must
    // be. A misspelt name therefore stops the build at the row that uses it.
    throw "no such QVGA-D field";
}

// One sensor field write, or the pause (field 0, no field has that id) of operand milliseconds.
struct FieldRow
{
    // One more than the field's index in qvgadFieldTable. Subtract 1 before indexing, and test
    // isPause first, since 0 has no entry.
    uint16_t field;
    Quantity quantity;
    // Added to the quantity's value. It is the whole value in a Constant row, an offset in ticks
    // in a derived one, and the milliseconds in a pause.
    uint32_t operand;

    bool isPause() const { return field == 0; }
};

// A plain number selects this overload without ambiguity, because an integer does not convert to
// the scoped enum Quantity.
consteval FieldRow field(std::string_view name, uint32_t value)
{
    return {qvgadFieldId(name), Quantity::Constant, value};
}

// The addend expresses a fixed distance from a derived time. PhaseEnd with 968 gives 6003 + 968 =
// 6971 for a burst of 100 us, 8 ticks after ReadoutStart at 6963.
consteval FieldRow field(std::string_view name, Quantity quantity, uint32_t addend = 0)
{
    return {qvgadFieldId(name), quantity, addend};
}

// Being a Constant row, a pause yields its milliseconds through the same valueOf as a write. Its
// place in the table matters: it has to sit between the two writes it separates.
consteval FieldRow pause(uint32_t milliseconds)
{
    return {0, Quantity::Constant, milliseconds};
}

// A controller register's part of a 32-bit quantity: the whole value, its low or its high 16 bits, the high
// half with a flag added.
enum class Half : uint8_t
{
    // Passes the full 32-bit sum on without masking, so it suits quantities known to fit the
    // register.
    Whole,
    // Keeps the lower 16 bits of the sum: 99984 is 0x18690, so the low word is 0x8690.
    Low,
    // Shifts the sum down by 16 and then adds highFlag: 99984 gives 1. The other two halves ignore
    // the flag.
    High
};

// The operand is added before the value is split, so a carry reaches the high register. A
// ReadoutEnd of 65200 with operand 480 makes 65680, written as low 144 and high 1. A Low and High
// pair must therefore name the same quantity and operand.
struct ControllerRow
{
    // Absolute in the set-ups and in setOneParameters, but an offset in autoDealiasingTimingSet,
    // where the set's base still has to be added. The type does not tell the two apart.
    uint8_t address;
    Quantity quantity;
    uint32_t operand;
    Half half = Half::Whole;
    // Added, not ORed, to the high half. The result is the same as setting the bit while that half
    // stays below the flag: a PhaseEnd of 6003 has high half 0 and gives 0x80.
    uint16_t highFlag = 0;
};

constexpr ControllerRow controller(uint8_t address, uint32_t value)
{
    return {address, Quantity::Constant, value};
}

// Fixes the operand at 0. A row that needs an offset as well as a half is spelled out as
// ControllerRow{...}, as the timing set does for ReadoutEnd plus 480.
constexpr ControllerRow controller(uint8_t address, Quantity quantity, Half half = Half::Whole,
                                   uint16_t highFlag = 0)
{
    return {address, quantity, 0, half, highFlag};
}

// --- TOF controller frame set-ups ------------------------------------------------------------------------

// Row groups that several sequences share, joined into one table at compile time.
template <typename Row, std::size_t... Sizes>
consteval auto join(const std::array<Row, Sizes>&... groups)
{
    // The sum of the group sizes is the table's size, so a row added to a shared group lengthens
    // each table joined from it. The fold has no value for an empty pack, so at least one group is
    // required.
    std::array<Row, (Sizes + ...)> rows{};
    // The comma fold runs left to right, and each copy starts where the previous one ended. The
    // order of the arguments is thus the order of the rows.
    std::size_t next = 0;
    ((std::copy(groups.begin(), groups.end(), rows.begin() + next), next += Sizes), ...);
    return rows;
}

// The registers both set-ups clear, in this order.
inline constexpr std::array clearedRegisters{
        controller(29, 0), controller(27, 0), controller(28, 0), controller(30, 0), controller(31, 0),
        controller(25, 0), controller(26, 0), controller(33, 0), controller(32, 0), controller(8, 0),
};

// Joined as the last group of both set-ups, so the geometry and the cleared registers come before
// register 7, and register 7 before register 6.
inline constexpr std::array setupStrobes{
        controller(7, Quantity::Register7),
        controller(6, Quantity::Register6),
};

// Register 1 holds 4, the number sequence A also writes to tm_quad_cnt_max. Evaluating the table
// needs setGeometry for the picture words, plus MicroFrameCount, LineMode, Register6 and Register7
// stored separately.
inline constexpr auto shortRangeFrameSetup = join(
        std::array{
                controller(0, Quantity::MicroFrameCount),
                controller(1, 4),
                controller(2, Quantity::Pixels, Half::Low),
                controller(3, Quantity::Pixels, Half::High),
                controller(4, Quantity::Height),
                controller(5, Quantity::Width),
                controller(9, Quantity::Bytes, Half::Low),
                controller(10, Quantity::Bytes, Half::High),
                controller(11, Quantity::FourWidth),
                controller(12, Quantity::LineMode),
                controller(13, Quantity::Height),
                controller(14, 5),
                controller(15, 2),
                controller(22, 0x0101),
                controller(23, 2),
                controller(24, 3),
        },
        clearedRegisters, setupStrobes);

// Differs from the short-range table in four registers: 1 holds 8, like tm_quad_cnt_max in
// longRangeCommon, 12 is the constant 222 instead of LineMode, 13 takes the doubled height, and 22
// is 0x1010. A change to any other row probably belongs in both tables.
inline constexpr auto longRangeFrameSetup = join(
        std::array{
                controller(0, Quantity::MicroFrameCount),
                controller(1, 8),
                controller(2, Quantity::Pixels, Half::Low),
                controller(3, Quantity::Pixels, Half::High),
                controller(4, Quantity::Height),
                controller(5, Quantity::Width),
                controller(9, Quantity::Bytes, Half::Low),
                controller(10, Quantity::Bytes, Half::High),
                controller(11, Quantity::FourWidth),
                controller(12, 222),
                controller(13, Quantity::DoubleHeight),
                controller(14, 5),
                controller(15, 2),
                controller(22, 0x1010),
                controller(23, 2),
                controller(24, 3),
        },
        clearedRegisters, setupStrobes);

// The register the capability bit adds to both set-ups, and its value when the descriptor has none.
inline constexpr uint8_t accelerometerScaleRegister = 48;
inline constexpr uint32_t defaultAccelerometerScale = 60;

// --- The auto-dealiasing mode's timing sets --------------------------------------------------------------

// Addresses relative to the set's base.
inline constexpr std::array autoDealiasingTimingSet{
        controller(0, Quantity::QuadTicks, Half::Low),
        controller(1, Quantity::QuadTicks, Half::High),
        controller(2, Quantity::MicroFrameWord),
        controller(3, Quantity::ReadoutStart, Half::Low),
        controller(4, Quantity::ReadoutStart, Half::High),
        controller(5, Quantity::ReadoutEnd, Half::Low),
        controller(6, Quantity::ReadoutEnd, Half::High),
        ControllerRow{7, Quantity::ReadoutEnd, 480, Half::Low},
        ControllerRow{8, Quantity::ReadoutEnd, 480, Half::High},
        controller(9, Quantity::PhaseEnd, Half::Low),
        controller(10, Quantity::PhaseEnd, Half::High, 0x80),
        controller(11, Quantity::PhaseEnd, Half::Low),
        controller(12, Quantity::PhaseEnd, Half::High, 0x80),
        controller(13, Quantity::ReadoutStart, Half::Low),
        controller(14, Quantity::ReadoutStart, Half::High, 0x40),
        ControllerRow{15, Quantity::PhaseEnd, 968, Half::Low},
        ControllerRow{16, Quantity::PhaseEnd, 968, Half::High},
};

// The offsets run from 0 to 16, so set 0 covers registers 53 to 69 and ends just below the second
// base.
inline constexpr uint8_t firstTimingSetBase = 53;
// Set 1 covers 70 to 86, and setOneParameters continues at 87. An eighteenth row in the timing set
// would make set 0 run into set 1, and set 1 into those parameters.
inline constexpr uint8_t secondTimingSetBase = 70;

// Written after set 1 only.
inline constexpr std::array setOneParameters{
        controller(49, 4),
        controller(50, 4),
        controller(51, 0),
        controller(52, 32),
        controller(87, Quantity::MicroFrameCount),
        controller(88, 32),
        controller(89, 1000),
        controller(90, 38000),
        controller(91, 300),
        controller(92, 500),
        controller(93, 13),
        controller(7, Quantity::SetOneRegister7),
};

// --- Short-range QVGA-D sequences ------------------------------------------------------------------------

// The sensor's registers held while the sequence writes them.
inline constexpr std::array sensorHold{
        field("en_global_pdn_reg", 1),
        field("reg_write_on", 1),
        field("update_sel", 2),
        field("tg_en", 0),
};

// The sensor clock of both ranges, after the hold.
inline constexpr std::array sensorClock{
        field("tm_dis_ovl_comb", 1),
        field("freq_cust", 48),
        field("clk_div_ratio_i", 0),
        field("mclk_mul_ratio_i", 0),
};

// The quad phases, sense buffers, read-out and release of both ranges.
inline constexpr std::array quadPhases{
        field("en_temp_conv", 1),
        field("tm_intg_phase_pat1", 3),
        field("tm_illum_phase_pat1", 3),
        field("tm_intg_phase_pol3", 1),
        field("tm_illum_phase_pol3", 1),
        field("tm_spare1_pol1", 0),
        field("tm_spare1_pat1", 0),
        field("tm_spare1_pat2", 0),
        field("tm_spare1_quad1", 0),
        field("tm_spare1_quad2", 0),
        field("pd_sensbuf_a", 1),
        field("pd_sensbuf_b", 1),
        field("gnd_in_a_ch1", 0),
        field("gnd_in_b_ch1", 0),
        field("gnd_in_a_ch2", 0),
        field("gnd_in_b_ch2", 0),
        field("pd_sensbuf_a", 0),
        field("pd_sensbuf_b", 0),
        field("tm_sens_rst_pix1", 3),
        field("tm_sens_rst_pix2", 723),
        field("tm_flush_rst_pix1", 240),
        field("tm_flush_rst_pix2", 456),
        field("tm_illum_phase_pix1", 24),
        field("tm_illum_phase_pix2", 216),
        field("tm_illum_phase_pix3", 1203),
        field("tm_illum_phase_pix4", Quantity::PhaseEnd),
        field("tm_intg_phase_pix1", 24),
        field("tm_intg_phase_pix2", 216),
        field("tm_intg_phase_pix3", 1203),
        field("tm_intg_phase_pix4", Quantity::PhaseEnd),
        field("tm_rdout_hd_cnt_start_pix1", Quantity::ReadoutStart),
        field("tm_rdout_hd_cnt_end_pix1", Quantity::ReadoutEnd),
        field("tm_rdout_vd_pix1", Quantity::ReadoutStart),
        field("tm_rdout_vd_pix2", Quantity::PhaseEnd, 968),
        field("flicker_cancel_offset1", 2),
        field("flicker_cancel_offset2", 2),
        field("flicker_cancel_mode", 1),
        field("tg_en", 1),
        field("reg_write_on", 0),
};

// Sequence A: QVGA and HQVGA.
inline constexpr auto shortRangeWindowed =
        join(sensorHold, sensorClock,
             std::array{
                     field("row_addr1_start", Quantity::FirstRow),
                     field("row_addr1_end", Quantity::LastRow),
                     field("col_addr1_start", Quantity::FirstColumn),
                     field("col_addr1_end", Quantity::LastColumn),
                     field("tm_rdout_hd_cnt_max1", Quantity::LineLength),
                     field("tm_rdout_hd_cnt_max2", Quantity::LineLength),
                     field("col_increment_mode", 0),
                     field("row_increment_mode", 0),
                     field("tm_pix_cnt_max", Quantity::QuadTicks),
                     field("tm_dead_time_uframe", Quantity::MicroFrameDeadTime),
                     field("tm_dead_time_frame", Quantity::FrameDeadTime),
                     field("quad_number", 1),
                     field("tm_quad_cnt_max", 4),
                     field("tm_uframe_cnt_max", Quantity::MicroFrameCount),
                     field("mdiv_pll_1_in", 2),
                     field("mdiv_pll_2_in", 2),
                     field("mdiv_ff_pll1", 1),
                     field("mdiv_ff_pll2", 1),
                     field("mdiv_deci_pll1", 16),
                     field("mdiv_deci_pll2", 16),
                     field("mdiv_frac_deci_pll1", 0),
                     field("mdiv_frac_deci_pll2", 0),
                     field("mclk_freq_pll_timing", 0),
                     field("clk_freq", 0),
             },
             quadPhases);

// Sequence B (QQVGA) up to the window, which the lens type chooses.
inline constexpr auto quarterHold =
        join(sensorHold, std::array{
                                 field("tm_uframe_cnt_max", Quantity::MicroFrameCount),
                                 field("gpo_buf_en", 3),
                                 field("freq_cust", 48),
                                 field("en_temp_conv", 1),
                                 field("tm_pix_cnt_max", Quantity::QuadTicks),
                                 field("mdiv_ff_pll1", 1),
                                 field("mdiv_ff_pll2", 1),
                                 field("tm_dis_ovl_comb", 1),
                         });

// The QQVGA window of lens type 0 (the whole array) and lens type 1 (its centre).
inline constexpr std::array<std::array<FieldRow, 6>, 2> quarterWindowByLens{{
        {field("row_addr1_start", 0), field("row_addr1_end", 239), field("col_addr1_start", 0),
         field("col_addr1_end", 159), field("row_increment_mode", 1), field("col_increment_mode", 1)},
        {field("row_addr1_start", 60), field("row_addr1_end", 179), field("col_addr1_start", 40),
         field("col_addr1_end", 119), field("row_increment_mode", 0), field("col_increment_mode", 0)},
}};

// Sequence B after the window.
inline constexpr std::array quarterPhases{
        field("tm_rdout_hd_cnt_max1", 81),
        field("tm_rdout_hd_cnt_start_pix1", Quantity::ReadoutStart),
        field("tm_rdout_hd_cnt_end_pix1", Quantity::ReadoutEnd),
        field("tm_flush_rst_pix1", 240),
        field("tm_flush_rst_pix2", 456),
        field("tm_illum_phase_pat1", 3),
        field("tm_illum_phase_pix1", 24),
        field("tm_illum_phase_pix2", 216),
        field("tm_illum_phase_pol3", 1),
        field("tm_illum_phase_pix3", 960),
        field("tm_illum_phase_pix4", Quantity::PhaseEnd),
        field("tm_intg_phase_pat1", 3),
        field("tm_intg_phase_pix1", 24),
        field("tm_intg_phase_pix2", 216),
        field("tm_intg_phase_pol3", 1),
        field("tm_intg_phase_pix3", 960),
        field("tm_intg_phase_pix4", Quantity::PhaseEnd),
        field("tm_rdout_vd_pix1", Quantity::ReadoutStart),
        field("tm_rdout_vd_pix2", Quantity::PhaseEnd, 968),
        field("flicker_cancel_offset1", 2),
        field("flicker_cancel_offset2", 2),
        field("flicker_cancel_mode", 1),
        field("tg_en", 1),
        field("reg_write_on", 0),
};

// Sequence C's first writes, before the sensor type is known.
inline constexpr std::array illuminationPhaseEnable{
        field("illum_phase_en", 1),
        field("tm_illum_phase_pol1", 0),
};

// Sequence D.
inline constexpr std::array shortRangeRelease{
        field("dpd_pd_sensortop", 1),
        field("dpd_pd_adctop", 1),
        field("tm_dyn_pdn_init", 1),
        field("tm_dyn_pdn_sens_pix1", 1),
        field("tm_dyn_pdn_sens_pix2", Quantity::ReadoutEnd, 480),
        field("tm_dyn_pdn_sens_pol1", 0),
        field("tm_dyn_pdn_sens_pol2", 1),
        field("tm_dyn_pdn_pat1", 1),
        field("tm_dyn_pdn_quad1", 1),
        field("reset_pll_reg", 1),
        pause(100),
        field("reset_pll_reg", 0),
};

// --- The sensor types' part, the same in both ranges -----------------------------------------------------

// Sensor type 0: the clock start, then its pulse block repeated.
inline constexpr std::array clockStart{
        field("mclk_mul_ratio_i", 0),
        field("mclk_freq_pll_timing", 0),
};

// Each pass drops and restores en_global_pdn_reg, then raises and clears both clock fields. It
// ends with those fields at 0, as clockStart leaves them, so every repetition begins from the same
// state.
inline constexpr std::array clockPulse{
        field("en_global_pdn_reg", 0), field("en_global_pdn_reg", 1),    field("mclk_mul_ratio_i", 3),
        field("mclk_mul_ratio_i", 0),  field("mclk_freq_pll_timing", 2), field("mclk_freq_pll_timing", 0),
};

// Ten passes of the six rows make 60 writes, besides the two of clockStart.
inline constexpr int clockPulseRepeats = 10;

// Sensor type 1: the PLL reset, the spare-3 output (a level or a pulse), the power-down release.
inline constexpr std::array pllReset{
        field("tg_en", 0),
        field("init_timing_pll_reset", 2),
        field("init_timing_pll_reset", 1),
};

// An alternative to spare3Pulse, not a prelude to it: both write tm_spare3_init, here with 1 and
// there with 0.
inline constexpr std::array spare3Level{
        field("tm_spare3_init", 1),
};

// The one derived row follows the burst: 100 us puts tm_spare3_pix2 at 6003 + 240 = 6243. PhaseEnd
// must therefore be set before this table is evaluated, although the other rows are constants.
inline constexpr std::array spare3Pulse{
        field("tm_spare3_init", 0),   field("tm_spare3_pat1", 1),
        field("tm_spare3_quad1", 1),  field("tm_spare3_quad2", 9),
        field("tm_spare3_pix1", 240), field("tm_spare3_pix2", Quantity::PhaseEnd, 240),
        field("tm_spare3_pix3", 0),   field("tm_spare3_pix4", 0),
        field("tm_spare3_pol1", 1),   field("tm_spare3_pol2", 0),
        field("tm_spare3_pol3", 0),   field("tm_spare3_pol4", 0),
};

// Kept apart from the spare-3 tables because it is needed after either form of that output.
inline constexpr std::array powerDownRelease{
        field("en_global_pdn_reg", 1),
};

// --- Long-range QVGA-D sequences -------------------------------------------------------------------------

inline constexpr auto longRangeCommon =
        join(sensorHold, sensorClock,
             std::array{
                     field("row_addr1_start", Quantity::FirstRow),
                     field("row_addr1_end", Quantity::LastRow),
                     field("col_addr1_start", Quantity::FirstColumn),
                     field("col_addr1_end", Quantity::LastColumn),
                     field("tm_rdout_hd_cnt_max1", Quantity::LineLength),
                     field("col_increment_mode", 0),
                     field("row_increment_mode", 0),
                     field("tm_pix_cnt_max", Quantity::QuadTicks),
                     field("tm_dead_time_uframe", Quantity::MicroFrameDeadTime),
                     field("tm_dead_time_frame", Quantity::FrameDeadTime),
                     field("quad_number", 1),
                     field("tm_quad_cnt_max", 8),
                     field("tm_uframe_cnt_max", Quantity::MicroFrameCount),
                     field("mdiv_pll_1_in", 2),
                     field("mdiv_pll_2_in", 2),
                     field("mdiv_ff_pll1", Quantity::FeedbackDivider1),
                     field("mdiv_ff_pll2", Quantity::FeedbackDivider2),
                     field("mdiv_deci_pll1", Quantity::Decimation1),
                     field("mdiv_deci_pll2", Quantity::Decimation2),
                     field("mdiv_frac_deci_pll1", Quantity::Fraction1),
                     field("mdiv_frac_deci_pll2", Quantity::Fraction2),
                     field("mclk_freq_pll_timing", 0),
                     field("clk_freq", 0),
                     field("tm_dual_freq_sw_init", 0),
                     field("tm_dual_freq_sw_pix1", 2),
                     field("tm_dual_freq_sw_pix2", 2),
                     field("tm_dual_freq_sw_pix3", 2),
                     field("tm_dual_freq_sw_pix4", 2),
                     field("tm_dual_freq_sw_pol1", 0),
                     field("tm_dual_freq_sw_pol2", 0),
                     field("tm_dual_freq_sw_pol3", 1),
                     field("tm_dual_freq_sw_pol4", 1),
                     field("tm_dual_freq_sw_pat1", 1),
                     field("tm_dual_freq_sw_pat2", 2),
                     field("tm_dual_freq_sw_quad1", 1),
                     field("tm_dual_freq_sw_quad2", 5),
                     field("override_default_qmax", 1),
                     field("pll_0_phase_quad1", 0),
                     field("pll_0_phase_quad2", 1),
                     field("pll_0_phase_quad3", 2),
                     field("pll_0_phase_quad4", 3),
                     field("pll_0_phase_quad5", 0),
                     field("pll_0_phase_quad6", 0),
                     field("pll_0_phase_quad7", 0),
                     field("pll_0_phase_quad8", 0),
                     field("pll_1_phase_quad1", 0),
                     field("pll_1_phase_quad2", 0),
                     field("pll_1_phase_quad3", 0),
                     field("pll_1_phase_quad4", 0),
                     field("pll_1_phase_quad5", 0),
                     field("pll_1_phase_quad6", 1),
                     field("pll_1_phase_quad7", 2),
                     field("pll_1_phase_quad8", 3),
                     field("tm_flush_rst_quad2", 9),
                     field("tm_illum_phase_quad2", 9),
                     field("tm_intg_phase_quad2", 9),
                     field("tm_rdout_vd_quad2", 9),
                     field("tm_sens_rst_quad2", 9),
             },
             quadPhases, illuminationPhaseEnable);

// Extends the short-range release with a second set of tm_dyn_pdn fields, whose quad 5 matches
// tm_dual_freq_sw_quad2 in longRangeCommon, and with tg_update. Both read-out ends carry the same
// 480 ticks, so change them together. The pause must stay between the two reset_pll_reg writes, or
// the reset would be lifted at once.
inline constexpr std::array longRangeRelease{
        field("dpd_pd_sensortop", 1),
        field("dpd_pd_adctop", 1),
        field("tm_dyn_pdn_init", 1),
        field("tm_dyn_pdn_sens_pix1", 1),
        field("tm_dyn_pdn_sens_pix2", Quantity::ReadoutEnd, 480),
        field("tm_dyn_pdn_sens_pix3", 1),
        field("tm_dyn_pdn_sens_pix4", Quantity::ReadoutEnd, 480),
        field("tm_dyn_pdn_sens_pol1", 0),
        field("tm_dyn_pdn_sens_pol2", 1),
        field("tm_dyn_pdn_sens_pol3", 0),
        field("tm_dyn_pdn_sens_pol4", 1),
        field("tm_dyn_pdn_pat1", 1),
        field("tm_dyn_pdn_pat2", 2),
        field("tm_dyn_pdn_quad1", 1),
        field("tm_dyn_pdn_quad2", 5),
        field("tg_update", Quantity::TimingUpdate),
        field("reset_pll_reg", 1),
        pause(100),
        field("reset_pll_reg", 0),
};

// --- Illumination writes (the auxiliary device, one-byte registers) --------------------------------------

struct AuxiliaryRow
{
    uint8_t address;
    uint8_t value;
};

// The size is written out, so it has to follow the rows. Removing a row without lowering it would
// leave a trailing {0, 0}, a write of 0 to register 0.
inline constexpr std::array<AuxiliaryRow, 5> standardIllumination{{
        {0x06, 0x80},
        {0x12, 0x00},
        {0x13, 0xFF},
        {0x16, 0x00},
        {0x17, 0xE0},
}};

// Starts with the same four rows as the standard table, then writes 0xFF instead of 0xE0 to 0x17.
// The remaining eight rows repeat the values of 0x12, 0x13, 0x16 and 0x17 at 0x22 to 0x27 and at
// 0x32 to 0x37.
inline constexpr std::array<AuxiliaryRow, 13> highPowerIllumination{{
        {0x06, 0x80},
        {0x12, 0x00},
        {0x13, 0xFF},
        {0x16, 0x00},
        {0x17, 0xFF},
        {0x22, 0x00},
        {0x23, 0xFF},
        {0x26, 0x00},
        {0x27, 0xFF},
        {0x32, 0x00},
        {0x33, 0xFF},
        {0x36, 0x00},
        {0x37, 0xFF},
}};

// 16 rows of its own, 10 cleared registers and 2 strobes in each set-up. These assertions catch a
// lost or extra row, but not a wrong value or a swapped order.
static_assert(shortRangeFrameSetup.size() == 28 && longRangeFrameSetup.size() == 28);
// 17 is also the distance between the two timing set bases, 70 - 53, so raising this number means
// moving the second base too.
static_assert(autoDealiasingTimingSet.size() == 17 && setOneParameters.size() == 12);
// Sequence A is 4 + 4 + 24 + 39 rows. The 6 stands for the single lens window that goes between
// the two parts of sequence B.
static_assert(shortRangeWindowed.size() == 71 && quarterHold.size() + 6 + quarterPhases.size() == 42);
// The 107 include the two illuminationPhaseEnable rows, which the short range keeps outside its
// own sequences A and B. The 19 count the pause as a row.
static_assert(longRangeCommon.size() == 107 && longRangeRelease.size() == 19);

} // namespace Kestravion::Plugin::LegacyModes
