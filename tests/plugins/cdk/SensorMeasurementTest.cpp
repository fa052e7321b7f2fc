// Tests of what the sensor model measures with, against what each interpreter programs: the modulation its
// PLL runs from the last update strobe on, the length of a frame and the stream switch; the emulated CDK
// boards render their frames from it.
#include "plugins/cdk/SensorHarness.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

// A sensor's PLL fields and its update strobe (the register tables' numbering).
struct PllFields
{
    Sensor sensor;
    uint32_t multiplier;
    uint32_t strobe;
};
constexpr PllFields s_pllFields[] = {{Sensor::QVGA_A, 290, 104}, {Sensor::QVGA_D, 109, 19}};

TEST(CdkSensorMeasurement, TheSensorMeasuresWhatItsInterpreterProgrammed)
{
    for (const PllFields& pll : s_pllFields) {
        SCOPED_TRACE(nameOf(pll.sensor));
        SensorHarness harness(pll.sensor);
        ASSERT_EQ(harness.initialized(), ERROR_CODE_OK);
        TICDKParameterInterpreter& interpreter = harness.interpreter();
        const CdkSensorModel::Measurement reset = harness.model().measurement();
        // The QVGA-A's PLL runs 18 MHz out of reset, the QVGA-D's makes no frequency.
        EXPECT_FLOAT_EQ(reset.modulationMHz, pll.sensor == Sensor::QVGA_A ? 18.0F : 0.0F);
        EXPECT_EQ(reset.framePeriodMicros, 33333U) << "30 frames a second";
        EXPECT_FALSE(reset.streaming);

        for (const float megahertz : {20.0F, 24.0F}) {
            ASSERT_EQ(interpreter.writeParameter<float>(PARAMETER_TYPE_MODULATION_FREQUENCY, megahertz),
                      ERROR_CODE_OK);
            EXPECT_FLOAT_EQ(harness.model().measurement().modulationMHz, megahertz);
        }
        ASSERT_EQ(interpreter.writeParameter<float>(PARAMETER_TYPE_FRAME_RATE, 25.0F), ERROR_CODE_OK);
        EXPECT_EQ(harness.model().measurement().framePeriodMicros, 40000U);
        ASSERT_EQ(interpreter.writeParameter<bool>(PARAMETER_TYPE_STREAM_ENABLE, true), ERROR_CODE_OK);
        EXPECT_TRUE(harness.model().measurement().streaming);

        // A multiplier written without the strobe is not run yet.
        ASSERT_EQ(interpreter.writeRegisterField(pll.multiplier, harness.field(pll.multiplier) + 1),
                  ERROR_CODE_OK);
        EXPECT_FLOAT_EQ(harness.model().measurement().modulationMHz, 24.0F);
        ASSERT_EQ(interpreter.writeRegisterField(pll.strobe, 1), ERROR_CODE_OK);
        ASSERT_EQ(interpreter.writeRegisterField(pll.strobe, 0), ERROR_CODE_OK);
        EXPECT_GT(harness.model().measurement().modulationMHz, 24.0F);
    }
}

} // namespace
} // namespace Kestravion::Test
