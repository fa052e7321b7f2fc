// The frames a KV290 controller and its QVGA-D sensor are programmed for, from their registers.
#include "camera-model/QVGADFrameProgramming.h"

#include "camera-model/QVGADSensorFields.h"

namespace Kestravion::CameraModel {
namespace {

constexpr uint32_t bytesPerPixelRegister = 1;
constexpr uint32_t heightRegister = 4;
constexpr uint32_t widthRegister = 5;
constexpr uint32_t strobeRegister = 7;
constexpr uint32_t timingSetSwitchStrobe = 0x0800;
// The controller's two timing sets: the quad's ticks (low, high half) and the micro-frame word (micro-frames
// x 16 + quads, as the sensor's register 131 holds the two counts) from each base.
constexpr uint32_t timingSetBases[] = {53, 70};
constexpr uint32_t countBits = 4;
constexpr uint32_t countMask = (1U << countBits) - 1;
// Each PLL multiplies the 24 MHz reference by its decimation (with a 16-bit fraction) and divides it by four
// times one more than its feedback divider: 16 and 1 give the short-range modes' 48 MHz, 18.75 and 2 the
// long-range 37.5 MHz, 20.833 and 4 their 25 MHz.
constexpr double pllReferenceMHz = 24.0;
constexpr double pllFractionUnit = 65536.0;
constexpr const QVGADSensorField& pll1FeedbackDivider = qvgadSensorField("mdiv_ff_pll1");
constexpr const QVGADSensorField& pll1Decimation = qvgadSensorField("mdiv_deci_pll1");
constexpr const QVGADSensorField& pll1Fraction = qvgadSensorField("mdiv_frac_deci_pll1");
constexpr const QVGADSensorField& pll2FeedbackDivider = qvgadSensorField("mdiv_ff_pll2");
constexpr const QVGADSensorField& pll2Decimation = qvgadSensorField("mdiv_deci_pll2");
constexpr const QVGADSensorField& pll2Fraction = qvgadSensorField("mdiv_frac_deci_pll2");
constexpr const QVGADSensorField& quadTicksField = qvgadSensorField("tm_pix_cnt_max");
constexpr const QVGADSensorField& quadsField = qvgadSensorField("tm_quad_cnt_max");
constexpr const QVGADSensorField& microFramesField = qvgadSensorField("tm_uframe_cnt_max");
constexpr const QVGADSensorField& microFrameDeadTime = qvgadSensorField("tm_dead_time_uframe");
constexpr const QVGADSensorField& frameDeadTime = qvgadSensorField("tm_dead_time_frame");

uint32_t fieldValue(const RegisterFile& sensor, const QVGADSensorField& field)
{
    return field.of(sensor.value(field.address));
}

float pllFrequencyMHz(const RegisterFile& sensor, const QVGADSensorField& feedbackDivider,
                      const QVGADSensorField& decimation, const QVGADSensorField& fraction)
{
    const double multiplier = fieldValue(sensor, decimation) + fieldValue(sensor, fraction) / pllFractionUnit;
    const double divider = 4.0 * (fieldValue(sensor, feedbackDivider) + 1);
    return static_cast<float>(pllReferenceMHz * multiplier / divider);
}

bool switchesTimingSets(const RegisterFile& controller)
{
    return (controller.value(strobeRegister) & timingSetSwitchStrobe) != 0;
}

} // namespace

ProgrammedFrames programmedFrames(const RegisterFile& controller, const RegisterFile& sensor)
{
    return {.bytesPerPixel = controller.value(bytesPerPixelRegister),
            .width = controller.value(widthRegister),
            .height = controller.value(heightRegister),
            .frequency1MHz = pllFrequencyMHz(sensor, pll1FeedbackDivider, pll1Decimation, pll1Fraction),
            .frequency2MHz = pllFrequencyMHz(sensor, pll2FeedbackDivider, pll2Decimation, pll2Fraction),
            .switchesTimingSets = switchesTimingSets(controller)};
}

uint64_t programmedFrameTicks(const RegisterFile& controller, const RegisterFile& sensor, int timingSet)
{
    uint64_t quadTicks = fieldValue(sensor, quadTicksField);
    uint64_t quads = fieldValue(sensor, quadsField);
    uint64_t microFrames = fieldValue(sensor, microFramesField);
    if (switchesTimingSets(controller)) {
        const uint32_t base = timingSetBases[timingSet == 0 ? 0 : 1];
        quadTicks = (controller.value(base) & 0xFFFF) | (controller.value(base + 1) & 0xFFFF) << 16;
        const uint32_t word = controller.value(base + 2);
        quads = word & countMask;
        microFrames = word >> countBits & countMask;
    }
    return microFrames * (quads * quadTicks + fieldValue(sensor, microFrameDeadTime)) +
           fieldValue(sensor, frameDeadTime);
}

} // namespace Kestravion::CameraModel
