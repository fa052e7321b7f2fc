// The KV17Xv3 depth node's warnings for a configuration whose temperature calibration does not fit its
// compensation algorithm, compared whole: the temperature calibration's and the compensation's, alike for
// every calibration that does not fit and absent for those that do.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// One algorithm paired with a number of calibration values, and what the node must make of the
// pair.
struct SpecificationCase
{
    ROM::TemperatureAlgorithmID algorithm;
    std::size_t calibrationValues;
    bool valid;
    // The sensors the temperature calibration then holds.
    std::size_t sensors;
    // GoogleTest finds this operator by argument-dependent lookup and uses it to describe the
    // parameter when a case fails, instead of printing its raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const SpecificationCase& c)
    {
        return out << "algorithm " << c.algorithm << " with " << c.calibrationValues << " values";
    }
};

class KV17Xv3TemperatureMessages : public testing::TestWithParam<SpecificationCase>
{};

TEST_P(KV17Xv3TemperatureMessages, AnInvalidSpecificationIsNamedByBothWarnings)
{
    const SpecificationCase& c = GetParam();
    // The log is created before the node, so a warning raised while the node is constructed would
    // also show up in the comparison at the end.
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    const auto node = Utils::makeCounted<Plugin::KV17Xv3DepthImpl>();
    Utils::SmartPtr<DepthBaseConfiguration> configuration(
            new DepthConfiguration(FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                                   false, Core::createFourCC(Core::FOURCC_I8IQ), 10, 0));
    ROM::Configuration calibration;
    // The six coefficients are the same in every case, so only the algorithm and the number of
    // calibration values decide whether the pair fits.
    calibration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(c.algorithm, {1, 2, 3, 4, 5, 6});
    // The parentheses ask for that many copies of 25: a count of 3 gives {25, 25, 25} and a count
    // of 0 an empty vector.
    calibration.m_temperatureCalibration1 =
            ROM::TemperatureCalibrationData(std::vector<float>(c.calibrationValues, 25.0F));
    configuration->setCalibration(calibration);

    const TemperatureCalibration temperatures = node->getTemperatureCalibration(configuration);
    EXPECT_EQ(temperatures.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE).size(),
              c.sensors);
    // The result is dropped because the call is made for its warning. Together the two getters
    // must leave exactly the two messages below, in that order.
    node->getTemperatureCompensation(configuration);
    const std::vector<std::string> mismatch{"calibration specification mismatch",
                                            "compensation specification mismatch... no compensation applied"};
    EXPECT_EQ(log.warnings(), c.valid ? std::vector<std::string>() : mismatch);
}

// Two factors need 2 values, smoothing factors 6 and no algorithm 0. Each algorithm is tried with
// its right count and with a count one off. A misfit leaves 0 sensors, which is also the right
// answer for TEMP_NONE with 0 values, so there only the warnings tell the two apart.
INSTANTIATE_TEST_SUITE_P(Specifications, KV17Xv3TemperatureMessages,
                         testing::Values(SpecificationCase{ROM::TEMP_TWO_FACTORS, 2, true, 2},
                                         SpecificationCase{ROM::TEMP_TWO_FACTORS, 3, false, 0},
                                         SpecificationCase{ROM::TEMP_SMOOTHING_FACTORS, 6, true, 6},
                                         SpecificationCase{ROM::TEMP_SMOOTHING_FACTORS, 5, false, 0},
                                         SpecificationCase{ROM::TEMP_NONE, 0, true, 0},
                                         SpecificationCase{ROM::TEMP_NONE, 1, false, 0}));

} // namespace
} // namespace Kestravion::Test
