// Tests of the configuration section payload: the calibration records' byte forms, reading damaged, unknown
// and out-of-range blocks, comparison that ignores sources, and the text form.
#include "rom/calibration/Configuration.h"
#include "RomTestSupport.h"
#include "rom/sections/SerializedDataBlock.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace Kestravion::ROM {
namespace {

using Kestravion::Test::WarningLog;
using Test::hexBytes;
using testing::ElementsAre;
using testing::SizeIs;

std::unique_ptr<Configuration> read(const std::vector<uint8_t>& payload)
{
    return Configuration::deserialize(payload, 0x100, nullptr, nullptr);
}

std::vector<float> ramp(std::size_t count, float start)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(start + 0.25f * float(i));
    return values;
}

// Every record set, every source DEVICE or USER.
Configuration fullConfiguration()
{
    Configuration configuration;
    configuration.m_phaseOffset1 = PhaseOffset(-2);
    configuration.m_phaseOffset2 = PhaseOffset(32767);
    configuration.m_temperatureCalibration1 = TemperatureCalibrationData(ramp(255, 20));
    configuration.m_temperatureCompensation1 = TemperatureCompensationData(TEMP_N_FACTORS, ramp(3, -1));
    configuration.cyclicErrorCorrection1(CyclicErrorCorrectionData(CYCLIC_ERROR_C2S2C4S4, ramp(4, 1)))
            .cyclicErrorCorrection2(
                    CyclicErrorCorrectionData(CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL, ramp(24, 2)))
            .gradientDistortionCorrection1(
                    GradientDistortionCorrectionData(GRADIENT_DISTORTION_POLY55, ramp(21, 3)))
            .gradientDistortionCorrection2(GradientDistortionCorrectionData(
                    GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, ramp(42, 4)));
    for (ObjectSource* source :
         {&configuration.m_phaseOffset1Source, &configuration.m_temperatureCalibration1Source,
          &configuration.m_cyclicErrorCorrection1Source,
          &configuration.m_gradientDistortionCorrection1Source})
        *source = OBJECT_SOURCE_USER;
    for (ObjectSource* source :
         {&configuration.m_phaseOffset2Source, &configuration.m_temperatureCompensation1Source,
          &configuration.m_cyclicErrorCorrection2Source,
          &configuration.m_gradientDistortionCorrection2Source})
        *source = OBJECT_SOURCE_DEVICE;
    return configuration;
}

std::vector<ObjectSource> sources(const Configuration& c)
{
    return {c.m_phaseOffset1Source,
            c.m_phaseOffset2Source,
            c.m_temperatureCalibration1Source,
            c.m_temperatureCompensation1Source,
            c.m_cyclicErrorCorrection1Source,
            c.m_cyclicErrorCorrection2Source,
            c.m_gradientDistortionCorrection1Source,
            c.m_gradientDistortionCorrection2Source};
}

TEST(ConfigurationTest, EmptyPayloadAndDefaultObject)
{
    EXPECT_TRUE(Configuration().serialize().empty());
    const auto parsed = read({});
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == Configuration());
    EXPECT_THAT(sources(*parsed), testing::Each(OBJECT_SOURCE_IMPLEMENTATION));
}

TEST(ConfigurationTest, OnePhaseOffsetIsOneBlock)
{
    Configuration configuration;
    configuration.m_phaseOffset1 = PhaseOffset(-2);
    configuration.m_phaseOffset1Source = OBJECT_SOURCE_USER;
    EXPECT_EQ(configuration.serialize(), hexBytes("40 01 00 00 00 08 FF FE"));
}

TEST(ConfigurationTest, EveryRecordSurvivesARoundTripAsFromTheDevice)
{
    const Configuration original = fullConfiguration();
    const std::vector<uint8_t> payload = original.serialize();
    std::vector<uint8_t> blockTypes;
    SerializedDataBlock::forEachBlock(
            payload, [&](const SerializedDataBlockView& block) { blockTypes.push_back(block.getType()); });
    EXPECT_EQ(blockTypes, hexBytes("22 40 41 42 43 46 45 47"));

    const auto parsed = read(payload);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == original);
    EXPECT_THAT(sources(*parsed), testing::Each(OBJECT_SOURCE_DEVICE));
}

TEST(ConfigurationTest, RecordsFromTheImplementationAreNotWritten)
{
    Configuration configuration = fullConfiguration();
    configuration.m_cyclicErrorCorrection2Source = OBJECT_SOURCE_IMPLEMENTATION;
    const auto parsed = read(configuration.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_cyclicErrorCorrection2.algorithm, CYCLIC_ERROR_NONE);
    EXPECT_TRUE(parsed->m_cyclicErrorCorrection2.coefficients.empty());
    EXPECT_EQ(parsed->m_cyclicErrorCorrection2Source, OBJECT_SOURCE_IMPLEMENTATION);
}

TEST(ConfigurationTest, GradientBlocksHoldTheCoefficientsOfTheirAlgorithmOnly)
{
    Configuration configuration;
    configuration.m_gradientDistortionCorrection1 =
            GradientDistortionCorrectionData(GRADIENT_DISTORTION_NONE, ramp(2, 1));
    configuration.m_gradientDistortionCorrection1Source = OBJECT_SOURCE_USER;
    EXPECT_EQ(configuration.serialize(), hexBytes("45 01 00 00 00 0F 00 00 00 00 00 00 00 00 00"));
    const auto none = read(configuration.serialize());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->m_gradientDistortionCorrection1.coefficients.empty());

    // Algorithm 1 reads exactly 21 coefficients; what follows is ignored.
    configuration.m_gradientDistortionCorrection1 =
            GradientDistortionCorrectionData(GRADIENT_DISTORTION_POLY55, ramp(23, 1));
    const auto poly = read(configuration.serialize());
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->m_gradientDistortionCorrection1.coefficients, ramp(21, 1));
}

TEST(ConfigurationTest, InvalidAlgorithmsReadAsNone)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const auto parsed = read(hexBytes("42 01 00 00 00 0C 09 01 3F 80 00 00 "
                                      "43 01 00 00 00 08 FF 00 "
                                      "47 01 00 00 00 0B 07 3F 80 00 00"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_temperatureCompensation1.algorithm, TEMP_NONE);
    EXPECT_EQ(parsed->m_temperatureCompensation1.parameters, std::vector<float>{1.0f});
    EXPECT_EQ(parsed->m_temperatureCompensation1Source, OBJECT_SOURCE_DEVICE);
    EXPECT_EQ(parsed->m_cyclicErrorCorrection1.algorithm, CYCLIC_ERROR_NONE);
    EXPECT_EQ(parsed->m_gradientDistortionCorrection2.algorithm, GRADIENT_DISTORTION_NONE);
    EXPECT_TRUE(parsed->m_gradientDistortionCorrection2.coefficients.empty());
    EXPECT_EQ(parsed->m_gradientDistortionCorrection2Source, OBJECT_SOURCE_DEVICE);
    EXPECT_THAT(log.warnings(),
                ElementsAre("Unsupported temperature correction algorithm - defaulting to NONE",
                            "Unsupported cyclic error algorithm - defaulting to NONE",
                            "Unsupported gradient distortion algorithm - defaulting to NONE"));
}

TEST(ConfigurationTest, UnknownWrongVersionAndTruncatedBlocksAreSkipped)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const auto parsed =
            read(hexBytes("44 01 00 00 00 06 "                   // type 0x44 is not used
                          "40 02 00 00 00 08 00 05 "             // wrong version
                          "41 01 00 00 00 07 05 "                // one byte of a 16-bit value
                          "22 01 00 00 00 0B FF 3F 80 00 00 "    // 255 values announced, 1 held
                          "43 01 00 00 00 0C 01 02 3F 80 00 00 " // 2 coefficients announced, 1 held
                          "45 01 00 00 00 0B 01 3F 80 00 00 "    // 21 coefficients needed, 1 held
                          "40 01 00 00 00 08 00 03 40 01 00 00 00 08 00 04")); // the later one wins
    ASSERT_TRUE(parsed);
    EXPECT_THAT(log.warnings(),
                ElementsAre("Failed to deserialize data for 68", "Failed to deserialized PhaseOffset1",
                            "Failed to deserialized PhaseOffset2",
                            "Failed to deserialized TemperatureCalibrationData1",
                            "Failed to deserialized CyclicErrorCorrectionData1",
                            "Failed to deserialized GradientDistortionCorrectionData1"));
    EXPECT_EQ(parsed->m_phaseOffset1.value, 4);
    EXPECT_EQ(parsed->m_phaseOffset2Source, OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(parsed->m_temperatureCalibration1Source, OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(parsed->m_cyclicErrorCorrection1Source, OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(parsed->m_gradientDistortionCorrection1Source, OBJECT_SOURCE_IMPLEMENTATION);
}

TEST(ConfigurationTest, OnlyTheFirst255ValuesOfAVectorAreStored)
{
    Configuration configuration;
    configuration.m_temperatureCalibration1 = TemperatureCalibrationData(ramp(300, 0));
    configuration.m_temperatureCalibration1Source = OBJECT_SOURCE_USER;
    const auto parsed = read(configuration.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_temperatureCalibration1.values, ramp(255, 0));
}

TEST(ConfigurationTest, ComparisonIgnoresSourcesButNotNaN)
{
    Configuration first = fullConfiguration();
    Configuration second = fullConfiguration();
    second.m_phaseOffset1Source = OBJECT_SOURCE_IMPLEMENTATION;
    EXPECT_TRUE(first == second);

    first.m_cyclicErrorCorrection1.coefficients[0] = std::numeric_limits<float>::quiet_NaN();
    second.m_cyclicErrorCorrection1.coefficients[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(first == second);

    static const uint8_t table[4] = {};
    Configuration third = fullConfiguration();
    third.m_gradientDistortionCorrection2.tableReference = {table, 4};
    EXPECT_FALSE(third == fullConfiguration());
    third.m_gradientDistortionCorrection2.tableReference = {nullptr, 0};
    third.m_temperatureCompensation1.algorithm = TEMP_ONE_FACTOR;
    EXPECT_FALSE(third == fullConfiguration());
}

TEST(ConfigurationTest, RecordsSwapFieldByField)
{
    static const uint8_t table[2] = {};
    GradientDistortionCorrectionData first(GRADIENT_DISTORTION_POLY55, ramp(21, 0));
    first.tableReference = {table, 2};
    GradientDistortionCorrectionData second;
    GradientDistortionCorrectionData::swap(first, second);
    EXPECT_EQ(second.algorithm, GRADIENT_DISTORTION_POLY55);
    EXPECT_THAT(second.coefficients, SizeIs(21));
    EXPECT_EQ(second.tableReference.first, table);
    EXPECT_TRUE(first == GradientDistortionCorrectionData());
}

TEST(ConfigurationTest, TextForm)
{
    Configuration configuration;
    configuration.m_phaseOffset1 = PhaseOffset(-2);
    configuration.m_phaseOffset1Source = OBJECT_SOURCE_USER;
    configuration.m_temperatureCalibration1 = TemperatureCalibrationData({1.5f, 2});
    configuration.m_temperatureCompensation1 = TemperatureCompensationData(TEMP_TWO_FACTORS, {0.5f});
    configuration.cyclicErrorCorrection2(CyclicErrorCorrectionData(CYCLIC_ERROR_C2S2C4S4, {1, 2}));
    configuration.m_gradientDistortionCorrection1.algorithm = static_cast<GradientDistortionAlgorithmID>(9);
    configuration.m_gradientDistortionCorrection2Source = OBJECT_SOURCE_DEVICE;
    std::ostringstream text;
    text << configuration;
    EXPECT_EQ(text.str(),
              "Configuration\n"
              "{\n"
              "\tPhase Offset 1: -2 (OBJECT_SOURCE_USER)\n"
              "\tPhase Offset 2: 0 (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tTemperature Calibration 1: [ 1.5,2] (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tTemperature Compensation 1: TEMP_TWO_FACTORS,[ 0.5] (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tCyclic Error Correction 1: CYCLIC_ERROR_NONE,[ ] (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tCyclic Error Correction 2: CYCLIC_ERROR_C2S2C4S4,[ 1,2] (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tGradient Distortion Correction 1: ,[ ] (OBJECT_SOURCE_IMPLEMENTATION)\n"
              "\tGradient Distortion Correction 2: GRADIENT_DISTORTION_NONE,[ ] (OBJECT_SOURCE_DEVICE)\n"
              "}\n");
}

TEST(CalibrationAlgorithmsTest, StoredBytesConvert)
{
    EXPECT_EQ((enum_cast<TemperatureAlgorithmID, unsigned char>(4)), TEMP_SMOOTHING_FACTORS);
    EXPECT_EQ((enum_cast<TemperatureAlgorithmID, unsigned char>(5)), TEMP_INVALID);
    EXPECT_EQ((enum_cast<CyclicErrorAlgorithmID, unsigned char>(2)),
              CYCLIC_ERROR_INDIRECT_12_HARMONICS_MODEL);
    EXPECT_EQ((enum_cast<CyclicErrorAlgorithmID, unsigned char>(3)), CYCLIC_ERROR_INVALID);
    EXPECT_EQ((enum_cast<GradientDistortionAlgorithmID, unsigned char>(0)), GRADIENT_DISTORTION_NONE);
    EXPECT_EQ((enum_cast<GradientDistortionAlgorithmID, unsigned char>(255)), GRADIENT_DISTORTION_INVALID);
}

} // namespace
} // namespace Kestravion::ROM
