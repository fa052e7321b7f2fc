// The QVGA-D sensor's register fields as the emulated KV290 boards know them: where each field lies and what
// it resets to.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Kestravion::CameraModel {

// One field of the sensor's 24-bit registers: bits [msb:lsb] of the register at address, and its value after
// a reset.
struct QVGADSensorField
{
    // Key that qvgadSensorField compares exactly, case included, so each name has to be unique in
    // the table. The view owns no characters; the entries point at string literals, which live as
    // long as the program.
    std::string_view name;
    // Not a key on its own, since several fields can share one register: quads and micro-frames
    // both lie in 131, in bits 0-3 and 4-7.
    uint8_t address;
    // Both bounds are inclusive, so a one-bit flag such as hd_slave_mode gives 22 twice. The
    // entries are positional with the high bit first, and msb must not be below lsb or the width
    // that mask() computes is no longer positive.
    uint8_t msb;
    uint8_t lsb;
    // Right-aligned, in the form of() returns, not in its place in the register. The whole
    // register's reset is therefore each field's reset shifted left by its lsb and combined: 131
    // starts as 4 | 4 << 4 = 0x44, and the 16 of mdiv_deci_pll1 stands in register 12 as 0x100000.
    uint32_t reset;

    // Right-aligned as well, for use after the shift: bits 21 to 16 are six bits wide and give
    // 0x3F. The width must stay below 32, because shifting a 32-bit one by 32 is undefined; the
    // widest fields here have 22 bits and give 0x3FFFFF.
    constexpr uint32_t mask() const { return (1U << (msb - lsb + 1)) - 1; }
    // The shift binds tighter than the &, so the field moves down to bit 0 first and the mask then
    // drops its upper neighbours. With 0x52 in register 131, the quads come out as 2 and the
    // micro-frames as 5. The caller must pass the value of the register at this field's own
    // address; nothing here checks that.
    constexpr uint32_t of(uint32_t registerValue) const { return registerValue >> lsb & mask(); }
};

// Every field that resets to a value other than 0, and the PLL and timing fields the boards decode frames
// from. A field left out resets to 0 and is not decoded.
inline constexpr QVGADSensorField qvgadSensorFields[] = {
        {"mdiv_frac_deci_pll1", 12, 15, 0, 0},
        {"mdiv_deci_pll1", 12, 21, 16, 16},
        {"mdiv_frac_deci_pll2", 13, 15, 0, 0},
        {"mdiv_deci_pll2", 13, 21, 16, 16},
        {"mdiv_pll_1_in", 15, 1, 0, 2},
        {"mdiv_pll_2_in", 15, 3, 2, 2},
        {"mdiv_ff_pll1", 15, 6, 4, 1},
        {"mdiv_ff_pll2", 15, 9, 7, 1},
        {"quad_number", 15, 11, 10, 1},
        {"pll_0_phase_quad2", 16, 5, 3, 1},
        {"pll_0_phase_quad3", 16, 8, 6, 2},
        {"pll_0_phase_quad4", 16, 11, 9, 3},
        {"pll_0_phase_quad5", 16, 14, 12, 4},
        {"pll_0_phase_quad6", 16, 17, 15, 5},
        {"pll_0_phase_quad7", 16, 20, 18, 6},
        {"pll_0_phase_quad8", 16, 23, 21, 7},
        {"pll_1_phase_quad2", 17, 5, 3, 2},
        {"pll_1_phase_quad3", 17, 8, 6, 4},
        {"pll_1_phase_quad5", 17, 14, 12, 2},
        {"pll_1_phase_quad6", 17, 17, 15, 4},
        {"row_addr1_end", 31, 23, 16, 239},
        {"col_addr1_end", 33, 7, 0, 159},
        {"hd_slave_mode", 33, 22, 22, 1},
        {"vd_delay_offset", 34, 7, 0, 32},
        {"hd_delay_offset", 34, 15, 8, 32},
        {"data_format", 94, 1, 0, 2},
        {"afe_num_ch", 94, 2, 2, 1},
        {"num_lane", 94, 10, 9, 3},
        {"num_line", 95, 15, 0, 240},
        {"auto_tclk_enz", 95, 16, 16, 1},
        {"auto_ths_enz", 95, 17, 17, 1},
        {"clock_lane_all_on", 95, 19, 19, 1},
        {"reg_tlpx", 95, 23, 20, 14},
        {"vd_offset", 96, 11, 0, 16},
        {"hd_offset", 96, 23, 12, 32},
        {"reg_data_start", 97, 15, 0, 84},
        {"reg_tclk_prepare", 97, 19, 16, 12},
        {"reg_tclk_trail", 97, 23, 20, 10},
        {"reg_data_end", 98, 15, 0, 244},
        {"reg_tclk_zero", 98, 21, 16, 41},
        {"adc_phase", 98, 23, 22, 1},
        {"reg_ths_prepare", 99, 3, 0, 12},
        {"reg_ths_zero", 99, 8, 4, 20},
        {"reg_ths_exit", 99, 13, 9, 13},
        {"reg_ths_trail", 99, 17, 14, 14},
        {"reg_tclk_post", 99, 23, 18, 35},
        {"float_gain_mode", 107, 17, 16, 1},
        {"float_gain_coeff", 108, 11, 0, 1092},
        {"tg_en", 128, 0, 0, 1},
        {"tg_update", 129, 7, 7, 1},
        {"tm_pix_cnt_max", 130, 21, 0, 100000},
        {"tm_quad_cnt_max", 131, 3, 0, 4},
        {"tm_uframe_cnt_max", 131, 7, 4, 4},
        {"tm_dead_time_uframe", 132, 21, 0, 0},
        {"tm_dead_time_frame", 133, 21, 0, 0},
        {"tm_quad_vd_end_pix", 135, 21, 0, 8},
        {"tm_uframe_vd_start_pix", 136, 21, 0, 1},
        {"tm_uframe_vd_end_pix", 137, 21, 0, 9},
        {"tm_frame_vd_start_pix", 138, 21, 0, 1},
        {"tm_frame_vd_end_pix", 139, 21, 0, 9},
        {"tm_rdout_hd_cnt_max1", 140, 21, 0, 161},
        {"tm_rdout_hd_cnt_start_pix1", 142, 21, 0, 10323},
        {"tm_rdout_hd_cnt_end_pix1", 143, 21, 0, 49160},
        {"tm_rdout_hd_width1", 146, 21, 0, 8},
        {"tm_sens_rst_pix1", 150, 21, 0, 3},
        {"tm_sens_rst_pol1", 150, 22, 22, 1},
        {"tm_sens_rst_pix2", 151, 21, 0, 720},
        {"tm_sens_rst_pat1", 152, 23, 22, 1},
        {"tm_sens_rst_pat2", 153, 23, 22, 2},
        {"tm_sens_rst_quad1", 154, 3, 0, 1},
        {"tm_sens_rst_quad2", 154, 7, 4, 8},
        {"tm_flush_rst_pix1", 157, 21, 0, 3},
        {"tm_flush_rst_pol1", 157, 22, 22, 1},
        {"tm_flush_rst_pix2", 158, 21, 0, 240},
        {"tm_flush_rst_pat1", 159, 23, 22, 1},
        {"tm_flush_rst_pat2", 160, 23, 22, 2},
        {"tm_flush_rst_quad1", 161, 3, 0, 1},
        {"tm_flush_rst_quad2", 161, 7, 4, 8},
        {"tm_illum_phase_pix1", 169, 21, 0, 722},
        {"tm_illum_phase_pol1", 169, 22, 22, 1},
        {"tm_illum_phase_pix2", 170, 21, 0, 10322},
        {"tm_illum_phase_pat1", 171, 23, 22, 1},
        {"tm_illum_phase_pat2", 172, 23, 22, 2},
        {"tm_illum_phase_quad1", 173, 3, 0, 1},
        {"tm_illum_phase_quad2", 173, 7, 4, 8},
        {"tm_intg_phase_pix1", 174, 21, 0, 722},
        {"tm_intg_phase_pol1", 174, 22, 22, 1},
        {"tm_intg_phase_pix2", 175, 21, 0, 10322},
        {"tm_intg_phase_pat1", 176, 23, 22, 1},
        {"tm_intg_phase_pat2", 177, 23, 22, 2},
        {"tm_intg_phase_quad1", 178, 3, 0, 1},
        {"tm_intg_phase_quad2", 178, 7, 4, 8},
        {"tm_rdout_vd_pix1", 209, 21, 0, 10323},
        {"tm_rdout_vd_pol1", 209, 22, 22, 1},
        {"tm_rdout_vd_pix2", 210, 21, 0, 10331},
        {"tm_rdout_vd_pat1", 211, 23, 22, 1},
        {"tm_rdout_vd_pat2", 212, 23, 22, 2},
        {"tm_rdout_vd_quad1", 213, 3, 0, 1},
        {"tm_rdout_vd_quad2", 213, 7, 4, 8},
        {"tm_frame_sync_delay", 214, 21, 0, 1},
};

// The field of that name; a name the table lacks fails the build where it is a constant expression.
constexpr const QVGADSensorField& qvgadSensorField(std::string_view name)
{
    // A linear scan in which the first match wins, so a second entry of the same name would never
    // be found. The result refers to the table element itself, whose static storage lets callers
    // bind constexpr references to it.
    for (const QVGADSensorField& field : qvgadSensorFields)
        if (field.name == name)
            return field;
    // A lookup made at run time gets this exception instead of a build error.
    throw std::invalid_argument("no QVGA-D field of that name");
}

} // namespace Kestravion::CameraModel
