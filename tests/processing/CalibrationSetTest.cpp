// Tests of a depth processor's calibration sets and drift compensation: the tables that configure builds
// from a calibration file or the polynomials, frequency selection between the sets, and the phase offset
// that drift compensation moves until the next configuration. Run in the sandbox with a private, empty
// calibration folder.
#include "processing/simd/Processor.h"
#include "processing/simd/ProcessorInternals.h"

#include "CalibrationTesting.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using Utils::Threading::RecursiveAutoLock;

constexpr int s_width = 16;
constexpr int s_height = 2;
// 16 * 2 = 32 entries, one for each pixel, in every table compared here.
constexpr std::size_t s_entries = s_width * s_height;

class CalibrationSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.mounted()) << "a private calibration folder needs the test sandbox";
        m_processor = Calc::createProcessor(0);
        ASSERT_TRUE(m_processor);
    }

    // A camera "CAL1" of model 1 with a phase offset of 100, distinct polynomials for the two lasers
    // (1 rad and -0.5 rad everywhere) and gradient correction on.
    static DepthProcessorData settings()
    {
        DepthProcessorData data;
        data.deviceSerialId = "CAL1";
        data.deviceModel = 1;
        data.width = s_width;
        data.height = s_height;
        // The first set belongs to 80 MHz and the second to 16 MHz; selectFrequency is tested
        // against these two values.
        data.mf1_mhz = 80.0f;
        data.mf2_mhz = 16.0f;
        data.enableGradientCorrection = true;
        data.calibration.m_phaseOffset1.value = 100;
        // A polynomial of degree 5 in two variables has 6 * 7 / 2 = 21 coefficients. Only the
        // first, the constant term, is set, so each pixel gets the same correction and one number
        // describes a whole table.
        std::vector<float> first(21, 0.0f);
        first[0] = 1.0f;
        std::vector<float> second(21, 0.0f);
        second[0] = -0.5f;
        data.calibration.gradientDistortionCorrection1({ROM::GRADIENT_DISTORTION_POLY55, first})
                .gradientDistortionCorrection2({ROM::GRADIENT_DISTORTION_POLY55, second});
        return data;
    }

    // The serial file of "CAL1": a 10-byte header, then entry i = 7 * i.
    void writeSerialFile() const
    {
        std::vector<char> bytes(10, 'h');
        for (std::size_t i = 0; i < s_entries; ++i) {
            const auto value = static_cast<uint16_t>(7 * i);
            // Low byte first: entry 31 is 217 and is stored as 0xD9, 0x00. With the header the
            // file has 10 + 2 * 32 = 74 bytes, which fits the 16 by 2 image.
            bytes.push_back(static_cast<char>(value & 0xff));
            bytes.push_back(static_cast<char>(value >> 8));
        }
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before configure looks for it.
        std::ofstream(m_folder.path("CAL1.cal"), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    struct Tables
    {
        std::vector<int16_t> first, second, combined, active;
    };
    // The tables are copied while the processor's lock is held, so the result stays valid after
    // the lock is released and later calls cannot change it. Index 0 is the active table, 1 to 3
    // are the two sets and the combined one.
    Tables tables()
    {
        Calc::Processor& p = *m_processor;
        RecursiveAutoLock guard(p.lock());
        const auto copy = [](const int16_t* table) { return std::vector<int16_t>(table, table + s_entries); };
        using Calc::ProcessorInternals;
        return {copy(ProcessorInternals::gradientTable(p, 1)), copy(ProcessorInternals::gradientTable(p, 2)),
                copy(ProcessorInternals::gradientTable(p, 3)), copy(ProcessorInternals::gradientTable(p, 0))};
    }
    int16_t phaseOffset()
    {
        RecursiveAutoLock guard(m_processor->lock());
        return m_processor->framePass().phaseOffset;
    }

    // Declared before the processor, so the folder is mounted first and unmounted only after the
    // processor is gone.
    Kestravion::Test::PrivateCalibrationFolder m_folder;
    std::unique_ptr<Calc::Processor> m_processor;
};

std::vector<std::string> logged(const Kestravion::Test::WarningLog& log)
{
    std::vector<std::string> lines;
    for (const Kestravion::Test::LogEntry& entry : log.entries())
        lines.push_back(entry.level + " " + entry.text);
    return lines;
}

TEST_F(CalibrationSetTest, AFittingFileFillsTheFirstSetOnly)
{
    writeSerialFile();
    Kestravion::Test::WarningLog log;
    m_processor->configure(settings());
    std::vector<int16_t> fromFile(s_entries);
    for (std::size_t i = 0; i < s_entries; ++i)
        fromFile[i] = static_cast<int16_t>(7 * i);
    const Tables t = tables();
    EXPECT_EQ(t.first, fromFile);
    // The settings also carry a polynomial for the second laser, yet its table stays zero: once
    // the file is loaded, the polynomials are not used.
    EXPECT_EQ(t.second, std::vector<int16_t>(s_entries, 0));
    EXPECT_EQ(t.combined, std::vector<int16_t>(s_entries, 0));
    EXPECT_EQ(t.active, fromFile);
    // The whole log is compared, so an additional warning would fail the test as well.
    EXPECT_EQ(logged(log),
              (std::vector<std::string>{"INFO: Successfully loaded system calibration values",
                                        "INFO: Successfully loaded gradient calibration values from "
                                        "file"}));
}

TEST_F(CalibrationSetTest, FrequenciesSwitchBetweenSetsThatStayAsBuilt)
{
    m_processor->configure(settings());
    m_processor->setCameraParameters(StereoCameraParameters(
            IntrinsicParameters(s_width, s_height, 10.0f, 10.0f, 7.5f, 0.5f, 0, 0, 0, 0, 0),
            IntrinsicParameters(s_width, s_height, 10.0f, 10.0f, 7.5f, 0.5f, 0, 0, 0, 0, 0),
            ExtrinsicParameters(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)));
    // No serial file exists here, so the polynomials fill the tables. One radian is 32768 / (2 *
    // pi) = 5215.19 units and gives 5215; -0.5 rad is -2607.59 and rounds to -2608.
    const std::vector<int16_t> first(s_entries, 5215);
    const std::vector<int16_t> second(s_entries, -2608);
    struct Step
    {
        float mhz;
        const std::vector<int16_t>& active;
    };
    // 80.001 is far nearer to 80 than to 16 and still selects the second set, so the first set
    // needs its exact frequency. Going back to 80 must bring the first table back unchanged.
    const Step steps[] = {{80.0f, first}, {16.0f, second}, {80.0f, first}, {80.001f, second}, {80.0f, first}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mhz);
        m_processor->selectFrequency(step.mhz);
        const Tables t = tables();
        EXPECT_EQ(t.active, step.active);
        EXPECT_EQ(t.first, first);
        EXPECT_EQ(t.second, second);
    }
}

TEST_F(CalibrationSetTest, DriftMovesThePhaseOffsetUntilTheNextConfiguration)
{
    DepthProcessorData data = settings();
    // The reading is 5 degrees above the calibration temperature of 40, so the factor 0.01 gives
    // 0.05 rad. At 5215.19 units per radian that is 260.76, and 100 + 260.76 ends up as 360.
    data.temperatureCompensation =
            Kestravion::Test::temperatureCompensation(ROM::TEMP_ONE_FACTOR, {0.01f}, {0x10}, {{0x10, 40.0f}});
    const SensorValueArray readings = Kestravion::Test::sensorReadings({{0x10, 45.0f}});

    Kestravion::Test::WarningLog log;
    m_processor->configure(data);
    Calc::setTemperatureDriftCompensation(m_processor.get(), readings);
    EXPECT_EQ(phaseOffset(), 360);
    // A repeated call without a new configuration must not report again, which the count at the
    // end checks.
    Calc::setTemperatureDriftCompensation(m_processor.get(), readings);
    m_processor->configure(data);
    // Configuring again discards the drift and restores the offset of 100 from the settings; the
    // next call then starts from there and reaches 360, not 620.
    EXPECT_EQ(phaseOffset(), 100);
    Calc::setTemperatureDriftCompensation(m_processor.get(), readings);
    EXPECT_EQ(phaseOffset(), 360);
    // A null processor is accepted and adds no report.
    Calc::setTemperatureDriftCompensation(nullptr, readings);

    int reports = 0;
    for (const std::string& line : logged(log))
        reports += line == "INFO: setTemperatureDriftCompensation: compensationDone after 0 frames" ? 1 : 0;
    EXPECT_EQ(reports, 2) << "one report after each configuration";
}

} // namespace
