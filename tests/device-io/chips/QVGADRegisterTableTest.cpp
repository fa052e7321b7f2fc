// Tests of the QVGA-D field table and its lookup: the table's layout invariants, the rows other code relies
// on, ids outside the table and the field record's mask rules.
#include "device-io/chips/QVGADRegisterTable.h"
#include "device-io/chips/RegisterMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Kestravion::IO {
namespace {

Register field(int id)
{
    return QVGAD_register_map::get_register(static_cast<QVGAD_register_map::Commands>(id));
}

TEST(QVGADRegisterTable, LayoutHasItsRegistersWidthsAndNoOverlap)
{
    std::map<unsigned int, int> widths;
    std::set<unsigned int> registers;
    std::set<std::string> names;
    int recordedValues = 0;
    for (std::size_t id = 0; id < qvgadFieldTable.size(); ++id) {
        SCOPED_TRACE(id);
        const QVGADFieldRow& row = qvgadFieldTable[id];
        ASSERT_LE(row.lsb, row.msb);
        ASSERT_LE(row.msb, 23);
        const unsigned int width = row.msb - row.lsb + 1u;
        ++widths[width];
        registers.insert(row.address);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_LT(row.value, 1u << width) << "the recorded value fits its field";
        recordedValues += row.value != 0 ? 1 : 0;
        if (id > 0) {
            const QVGADFieldRow& previous = qvgadFieldTable[id - 1];
            ASSERT_LE(previous.address, row.address);
            if (previous.address == row.address) {
                EXPECT_GT(row.lsb, previous.msb) << "fields of one register ascend and never overlap";
            }
        }
    }
    EXPECT_EQ(registers.size(), 140u);
    EXPECT_EQ(*registers.rbegin(), 214u);
    EXPECT_EQ(recordedValues, 96);
    const std::map<unsigned int, int> expected{{1, 193}, {2, 45}, {3, 36}, {4, 40}, {5, 3},   {6, 4},
                                               {7, 11},  {8, 14}, {9, 2},  {12, 3}, {16, 16}, {22, 66}};
    EXPECT_EQ(widths, expected);
}

TEST(QVGADRegisterTable, RowsOtherCodeReliesOnHaveTheirNamesPlacesAndValues)
{
    struct Row
    {
        int id;
        const char* name;
        uint32_t address;
        uint8_t lsb;
        uint8_t msb;
        uint32_t mask;
        uint32_t value;
    };
    const Row rows[] = {
            {0, "REG_SOFTRESET", 0, 0, 0, 0x1, 0},
            {1, "REG_TESTSLAVESENSOR", 0, 1, 1, 0x1, 0},
            {5, "REG_GPO_SEL0", 1, 1, 3, 0x7, 0},
            {7, "REG_GPO_BUF_EN", 1, 7, 8, 0x3, 0},
            {43, "REG_PLL_0_PHASE_QUAD1", 16, 0, 2, 0x7, 0},
            {44, "REG_PLL_0_PHASE_QUAD2", 16, 3, 5, 0x7, 1},
            {105, "REG_SETCHIPID_1", 48, 9, 9, 0x1, 0},
            {150, "REG_TEMP_DOUT", 87, 0, 8, 0x1FF, 0},
            // Names that already begin with "reg_" are only put in upper case.
            {168, "REG_TLPX", 95, 20, 23, 0xF, 14},
            {197, "REG_HS_CLK_TOGGLE", 102, 0, 0, 0x1, 0},
            {217, "REG_LP_DP_OVERRIDE", 102, 20, 20, 0x1, 0},
            {236, "REG_QUAD1_DIAGNOSTIC_DATA", 109, 0, 15, 0xFFFF, 0},
            {286, "REG_TM_SENS_RST_QUAD1", 154, 0, 3, 0xF, 1},
            {287, "REG_TM_SENS_RST_QUAD2", 154, 4, 7, 0xF, 8},
            {428, "REG_TM_RDOUT_VD_PAT2", 212, 22, 23, 0x3, 2},
            {429, "REG_TM_RDOUT_VD_QUAD1", 213, 0, 3, 0xF, 1},
            {430, "REG_TM_RDOUT_VD_QUAD2", 213, 4, 7, 0xF, 8},
            {431, "REG_TM_RDOUT_VD_INIT", 213, 8, 8, 0x1, 0},
            {432, "REG_TM_FRAME_SYNC_DELAY", 214, 0, 21, 0x3FFFFF, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const Register r = field(row.id);
        EXPECT_EQ(r.name, row.name);
        EXPECT_EQ(r.address, row.address);
        EXPECT_EQ(r.lsb, row.lsb);
        EXPECT_EQ(r.msb, row.msb);
        EXPECT_EQ(r.mask, row.mask);
        EXPECT_EQ(r.value, row.value);
    }
}

TEST(QVGADRegisterTable, IdsOutsideTheTableGiveTheEmptyRecord)
{
    for (const int id : {433, 1000, -1}) {
        SCOPED_TRACE(id);
        const Register r = field(id);
        EXPECT_EQ(r.name, "");
        EXPECT_EQ(r.address, 0u);
        EXPECT_EQ(r.value, 0u);
        EXPECT_EQ(r.lsb, 0);
        EXPECT_EQ(r.msb, 0);
        EXPECT_EQ(r.mask, 1u);
    }
}

TEST(QVGADRegisterTable, AFieldWriteKeepsTheOtherFieldsOfItsRegister)
{
    // Fields 429 and 430 share register 213.
    const Register quad2 = field(430);
    EXPECT_EQ(quad2.insert(0x0000000Au, 0x3), 0x0000003Au);
    EXPECT_EQ(quad2.extract(0x0000003Au), 0x3u);
    // Only the field's own bits of the value are written.
    EXPECT_EQ(quad2.insert(0, 0x1F), 0x000000F0u);

    const Register nibble("n", 0, 0, 4, 7);
    EXPECT_EQ(nibble.insert(0x00FF, 5), 0x005Fu);
}

TEST(RegisterRecord, MaskFollowsTheBitsGiven)
{
    struct Case
    {
        uint8_t lsb;
        uint8_t msb;
        uint8_t storedMsb;
        uint32_t mask;
    };
    const Case cases[] = {
            // 255 marks a one-bit field.
            {5, 255, 5, 0x1},
            {6, 2, 2, 0x0},
            {0, 21, 21, 0x3FFFFF},
            {0, 31, 31, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.lsb) << "-" << int(c.msb));
        const Register r("f", 0, 3, c.lsb, c.msb);
        EXPECT_EQ(r.msb, c.storedMsb);
        EXPECT_EQ(r.mask, c.mask);
    }
    // A field beyond a 32-bit register leaves the register as it is.
    const Register beyond("f", 0, 3, 40, 41);
    EXPECT_EQ(beyond.insert(0x1234, 3), 0x1234u);
    EXPECT_EQ(beyond.extract(0xFFFFFFFF), 0u);
}

} // namespace
} // namespace Kestravion::IO
