// The phase-delay table of the older cameras.
#include "rom/calibration/CalibrationData.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"

#include <array>

namespace Kestravion::IO {

namespace {

// Builds the phase-delay table from two delays or from a list of them, and looks a delay up by
// frame rate and camera mode. Both constructors go through tableOf, which pairs the position of a
// delay with the frame rate at the same position here, so the order of these rates decides what a
// stored list means.
constexpr std::array<int32_t, 4> s_frameRates = {25, 30, 50, 60};
constexpr std::size_t s_delaysPerMode = s_frameRates.size();

// Reads s_delaysPerMode values from each pointer without a length to check, so the caller must
// provide that many. Both pointers may be the same.
std::vector<CalibrationElement> tableOf(const short* closeModeDelays, const short* longRangeDelays)
{
    std::vector<CalibrationElement> elements;
    for (std::size_t i = 0; i < s_delaysPerMode; ++i)
        elements.push_back(
                {s_frameRates[i], DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, closeModeDelays[i]});
    for (std::size_t i = 0; i < s_delaysPerMode; ++i)
        elements.push_back(
                {s_frameRates[i], DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, longRangeDelays[i]});
    return elements;
}

} // namespace

CalibrationData::CalibrationData(short closeModeDelay, short longRangeDelay)
{
    // One initialiser per frame rate: with a fifth rate, the element left out would become 0.
    const std::array<short, s_delaysPerMode> closeMode = {closeModeDelay, closeModeDelay, closeModeDelay,
                                                          closeModeDelay};
    const std::array<short, s_delaysPerMode> longRange = {longRangeDelay, longRangeDelay, longRangeDelay,
                                                          longRangeDelay};
    elements = tableOf(closeMode.data(), longRange.data());
}

CalibrationData::CalibrationData(const std::vector<short>& delays)
{
    // Must come before tableOf, which reads four values whatever the size.
    if (delays.size() < s_delaysPerMode) {
        Utils::Format message("a phase delay table needs at least 4 values, got %");
        message % delays.size();
        throw Plugin::ArgumentPluginException(message);
    }
    // With 8 values long range starts at index 4. With 5, 6, 7 or 9 it starts at 0, repeats the
    // close-mode delays, and the values from index 4 on are not used.
    const bool longRangeOfItsOwn = delays.size() == 2 * s_delaysPerMode;
    elements = tableOf(delays.data(), delays.data() + (longRangeOfItsOwn ? s_delaysPerMode : 0));
}

int16_t CalibrationData::getPhaseDelay(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const
{
    // A dynamic_cast of a null pointer gives null, so this one test covers a missing configuration
    // too.
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        return 0;
    for (const CalibrationElement& element : elements) {
        if (element.frameRate == depth->getFramerate() && element.cameraMode == depth->getCameraMode())
            return element.phaseDelay;
    }
    // A caller cannot tell this 0 from a stored delay of 0.
    return 0;
}

} // namespace Kestravion::IO
