// Tests of the register maps: the strobe cache, the strobe tables of the camera models and enum_cast.
#include "device-io/chips/RegisterMaps.h"
#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::IO {
namespace {

TEST(RegisterMapTest, StrobesSharingARegisterKeepEachOthersBits)
{
    KV290_register_map map;
    ASSERT_EQ(map.getStrobeAddress(10), 7u);
    ASSERT_EQ(map.getStrobeAddress(14), 7u);

    EXPECT_EQ(map.setStrobeCache(7, map.getStrobeValue(10)), 0x0001);
    EXPECT_EQ(map.setStrobeCache(7, map.getStrobeValue(14)), 0x0003);
    EXPECT_EQ(map.resetStrobeCache(7, map.getStrobeValue(10)), 0x0002);
    EXPECT_EQ(map.getStrobeCachedValue(14), 0x0002);
    EXPECT_EQ(map.getStrobeCachedValue(10), 0x0000);
}

TEST(RegisterMapTest, AllBitsStrobeSetsTheWholeRegisterAndZeroStrobeKeepsIt)
{
    KV170V2_register_map map;
    ASSERT_EQ(map.getStrobeValue(2), 0xFFFF);
    EXPECT_EQ(map.setStrobeCache(map.getStrobeAddress(2), map.getStrobeValue(2)), 0xFFFF);
    EXPECT_EQ(map.getStrobeCachedValue(0), 0x0002);

    ASSERT_EQ(map.getStrobeValue(3), 0x0000);
    EXPECT_EQ(map.resetStrobeCache(map.getStrobeAddress(3), map.getStrobeValue(3)), 0xFFFF);
    EXPECT_EQ(map.resetStrobeCache(map.getStrobeAddress(2), map.getStrobeValue(2)), 0x0000);
}

TEST(RegisterMapTest, RegisterNeverWrittenReadsZeroAndEntersTheCache)
{
    KV160_register_map map;
    EXPECT_EQ(map.getStrobeCachedValue(3), 0);
    // The register entered the cache at 0: setting one strobe gives only its bits.
    EXPECT_EQ(map.setStrobeCache(75, 0x0100), 0x0100);
}

TEST(RegisterMapTest, AddStrobeGrowsTheTableWithEmptyEntries)
{
    RegisterMap map;
    map.addStrobe(5, 27, 0x0040);
    ASSERT_EQ(map.strobeCount(), 6);
    for (int strobe = 0; strobe < 5; ++strobe) {
        EXPECT_EQ(map.getStrobeAddress(strobe), 0u);
        EXPECT_EQ(map.getStrobeValue(strobe), 0);
    }
    EXPECT_EQ(map.getStrobeAddress(5), 27u);
    EXPECT_EQ(map.getStrobeValue(5), 0x0040);

    map.addStrobe(2, 26, 0x8000);
    EXPECT_EQ(map.strobeCount(), 6);
    EXPECT_EQ(map.getStrobeAddress(2), 26u);
}

TEST(RegisterMapTest, StrobeOutsideTheTableIsAnArgumentFailure)
{
    KV170_register_map map;
    EXPECT_THROW(map.getStrobeAddress(24), Plugin::ArgumentPluginException);
    EXPECT_THROW(map.getStrobeValue(-1), Plugin::ArgumentPluginException);
    EXPECT_THROW(map.getStrobeCachedValue(100), Plugin::ArgumentPluginException);
    EXPECT_THROW(map.addStrobe(-1, 0, 0), Plugin::ArgumentPluginException);
    EXPECT_THROW(FX2_register_map().getStrobeAddress(0), Plugin::ArgumentPluginException);
}

// Each model's whole table: per register, the patterns of its strobes in the order the constructor adds
// them, numbered on from 0 across the registers; the table holds nothing more.
struct StrobeTableCase
{
    std::string name;
    std::function<std::unique_ptr<RegisterMap>()> make;
    struct Register
    {
        uint32_t address;
        std::vector<uint16_t> patterns;
    };
    std::vector<Register> registers;

    friend void PrintTo(const StrobeTableCase& table, std::ostream* stream) { *stream << table.name; }
};

class StrobeTableTest : public testing::TestWithParam<StrobeTableCase>
{};

TEST_P(StrobeTableTest, HoldsEveryStrobeOfTheModel)
{
    const StrobeTableCase& table = GetParam();
    const std::unique_ptr<RegisterMap> map = table.make();
    int strobe = 0;
    for (const auto& reg : table.registers) {
        for (const uint16_t pattern : reg.patterns) {
            EXPECT_EQ(map->getStrobeAddress(strobe), reg.address) << "strobe " << strobe;
            EXPECT_EQ(map->getStrobeValue(strobe), pattern) << "strobe " << strobe;
            ++strobe;
        }
    }
    EXPECT_EQ(map->strobeCount(), strobe);
}

template <typename Map>
std::function<std::unique_ptr<RegisterMap>()> maker()
{
    return [] { return std::make_unique<Map>(); };
}

INSTANTIATE_TEST_SUITE_P(
        Models, StrobeTableTest,
        testing::Values(
                StrobeTableCase{
                        "KV290",
                        maker<KV290_register_map>(),
                        {
                                {8, {0x0004, 0x0001, 0xFFFF, 0x0002, 0x0000}},
                                {7,
                                 {0x2000, 0x0800, 0x0400, 0x0200, 0x0000, 0x0001, 0xFFFF, 0x4000, 0x0020,
                                  0x0002, 0x0010, 0x8000, 0x0040, 0x0100, 0x1000, 0x0004, 0x0080}},
                                {6,
                                 {0x8000, 0x4000, 0x2000, 0x0800, 0x0400, 0xFFFF, 0x0004, 0x0001, 0x0002,
                                  0x0008, 0x1000, 0x0010, 0x0200, 0x0020, 0x0000, 0x0040, 0x0100, 0x0080}},
                        }},
                StrobeTableCase{
                        "KV160",
                        maker<KV160_register_map>(),
                        {
                                {75, {0x0100, 0x0002, 0x0001, 0xFFFF, 0x0000}},
                                {27,
                                 {0x4000, 0x0200, 0x0000, 0x2000, 0xFFFF, 0x0400, 0x0001, 0x0002, 0x1000,
                                  0x0004, 0x0008, 0x0800, 0x0010, 0x0100, 0x0020, 0x0040}},
                                {26,
                                 {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0xFFFF,
                                  0x0002, 0x0001, 0x0000, 0x0004, 0x0010, 0x0080, 0x0020, 0x0008, 0x0040}},
                        }},
                StrobeTableCase{
                        "MOLBRIN",
                        maker<MOLBRIN_register_map>(),
                        {
                                {216, {0x0002, 0x0001, 0xFFFF, 0x0000}},
                                {196,
                                 {0x0400, 0x0200, 0x0100, 0x0000, 0x0004, 0x0008, 0x0080, 0xFFFF, 0x0001,
                                  0x0002, 0x0020, 0x0010, 0x0040}},
                                {56,
                                 {0x1000, 0x0800, 0x0200, 0x0400, 0x0100, 0x0000, 0xFFFF, 0x0008, 0x0020,
                                  0x0001, 0x0002, 0x0010, 0x0004, 0x0040, 0x0080}},
                                {236,
                                 {0x0040, 0x0020, 0x0008, 0x0010, 0x0004, 0x0002, 0x0001, 0xFFFF, 0x0000}},
                                {16,
                                 {0x4000, 0x2000, 0x1000, 0x0800, 0x0200, 0x0010, 0x0001, 0x0000, 0x0002,
                                  0x0400, 0x0004, 0x0100, 0x0008, 0x0040, 0x0020, 0xFFFF, 0x0080}},
                        }},
                StrobeTableCase{
                        "KV170V3",
                        maker<KV170V3_register_map>(),
                        {
                                {234,
                                 {0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0000, 0x0008, 0x0001, 0x0080,
                                  0x0002, 0x0004, 0xFFFF, 0x0020, 0x0100, 0x0010, 0x0200, 0x0040}},
                                {214, {0x0008, 0x0004, 0x0002, 0x0001, 0xFFFF, 0x0000}},
                                {204,
                                 {0x0020, 0x0080, 0x0010, 0x0040, 0x0008, 0x0004, 0x0001, 0xFFFF, 0x0002,
                                  0x0000}},
                                {64,
                                 {0x0800, 0x0400, 0x0200, 0x0100, 0x0000, 0xFFFF, 0x0004, 0x0010, 0x0080,
                                  0x0001, 0x0008, 0x0002, 0x0020, 0x0040}},
                                {24,
                                 {0x2000, 0x1000, 0x0800, 0x0400, 0x0100, 0x0040, 0x0001, 0x0004, 0x0000,
                                  0x0002, 0x0008, 0x0200, 0x0010, 0x0020, 0xFFFF, 0x0080}},
                        }},
                StrobeTableCase{
                        "KV170V2",
                        maker<KV170V2_register_map>(),
                        {
                                {75, {0x0002, 0x0001, 0xFFFF, 0x0000}},
                                {27,
                                 {0x4000, 0x0200, 0x0000, 0x2000, 0xFFFF, 0x0400, 0x0001, 0x0002, 0x1000,
                                  0x0004, 0x0008, 0x0800, 0x0010, 0x0100, 0x0020, 0x0040}},
                                {26,
                                 {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0xFFFF,
                                  0x0002, 0x0001, 0x0000, 0x0004, 0x0010, 0x0080, 0x0020, 0x0008, 0x0040}},
                        }},
                StrobeTableCase{
                        "KV170",
                        maker<KV170_register_map>(),
                        {
                                {27, {0x0010, 0x0008, 0x0004, 0x0002, 0xFFFF, 0x0000}},
                                {26,
                                 {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0xFFFF,
                                  0x0002, 0x0001, 0x0000, 0x0004, 0x0010, 0x0080, 0x0020, 0x0008, 0x0040}},
                        }},
                StrobeTableCase{"KV150",
                                maker<KV150_register_map>(),
                                {
                                        {13, {0x0078, 0x0022, 0x0020, 0x001E, 0x001C, 0x001A, 0x0016, 0x0014,
                                              0x0000, 0x0018, 0x0002, 0x0004, 0x0012, 0x0024, 0x000C, 0x0006,
                                              0x000A, 0x000E, 0x002C, 0x002A, 0x0008, 0x0010}},
                                }},
                StrobeTableCase{"FX2", maker<FX2_register_map>(), {}},
                StrobeTableCase{"QVGAD", maker<QVGAD_register_map>(), {}},
                StrobeTableCase{"StereoLR", maker<StereoLR_register_map>(), {}}),
        [](const testing::TestParamInfo<StrobeTableCase>& info) { return info.param.name; });

// Every register of a bit-field table has one strobe for all its bits and one for none, and its other
// strobes are distinct single bits.
TEST(RegisterMapTest, BitFieldTablesHaveAllAndNoneStrobesPerRegister)
{
    const std::unique_ptr<RegisterMap> maps[] = {
            std::make_unique<KV290_register_map>(),   std::make_unique<KV160_register_map>(),
            std::make_unique<MOLBRIN_register_map>(), std::make_unique<KV170V3_register_map>(),
            std::make_unique<KV170V2_register_map>(), std::make_unique<KV170_register_map>()};
    for (const auto& map : maps) {
        std::map<uint32_t, std::vector<uint16_t>> registers;
        for (int strobe = 0; strobe < map->strobeCount(); ++strobe)
            registers[map->getStrobeAddress(strobe)].push_back(map->getStrobeValue(strobe));
        for (const auto& [address, values] : registers) {
            uint32_t bits = 0;
            int all = 0;
            int none = 0;
            for (const uint16_t value : values) {
                if (value == 0xFFFF) {
                    ++all;
                } else if (value == 0) {
                    ++none;
                } else {
                    EXPECT_EQ(value & (value - 1), 0) << "register " << address;
                    EXPECT_EQ(bits & value, 0u) << "register " << address;
                    bits |= value;
                }
            }
            EXPECT_EQ(all, 1) << "register " << address;
            EXPECT_EQ(none, 1) << "register " << address;
        }
    }
}

TEST(RegisterMapTest, EnumCastKeepsOnlyTheEnumerationsNumbers)
{
    EXPECT_EQ((enum_cast<KV290_register_map::Commands, int>(18)), -1);
    EXPECT_EQ((enum_cast<KV290_register_map::Commands, int>(17)), 17);
    EXPECT_EQ((enum_cast<KV290_register_map::Commands, int>(137)), 137);
    EXPECT_EQ((enum_cast<KV290_register_map::Commands, int>(138)), -1);
    EXPECT_EQ((enum_cast<FX2_register_map::GpioPin, int>(4)), -1);
    EXPECT_EQ((enum_cast<FX2_register_map::GpioPin, int>(11)), 11);
    EXPECT_EQ((enum_cast<FX2_register_map::GpioPin, int>(0)), -1);
    EXPECT_EQ((enum_cast<KV170_register_map::Commands, int>(1006)), -1);
    EXPECT_EQ((enum_cast<KV170_register_map::Commands, int>(1004)), 1004);
    EXPECT_EQ((enum_cast<KV170_register_map::Commands, int>(47)), 47);
    EXPECT_EQ((enum_cast<KV170_register_map::Commands, int>(46)), -1);
    EXPECT_EQ((enum_cast<KV160_register_map::GpioPin, int>(0x18284A)), 0x18284A);
    EXPECT_EQ((enum_cast<KV160_register_map::GpioPin, int>(0x18284B)), -1);
    EXPECT_EQ((enum_cast<KV150_register_map::Commands, int>(1)), -1);
    EXPECT_EQ((enum_cast<KV150_register_map::Commands, int>(252)), 252);
    EXPECT_EQ((enum_cast<MOLBRIN_register_map::Commands, int>(236)), 236);
    EXPECT_EQ((enum_cast<MOLBRIN_register_map::Commands, int>(235)), -1);
    EXPECT_EQ((enum_cast<StereoLR_register_map::Commands, int>(0)), -1);
    EXPECT_EQ((enum_cast<KV170V3_register_map::Strobes, int>(62)), 62);
    EXPECT_EQ((enum_cast<KV170V3_register_map::Strobes, int>(63)), -1);
    EXPECT_EQ((enum_cast<QVGAD_register_map::Strobes, int>(0)), -1);
}

} // namespace
} // namespace Kestravion::IO
