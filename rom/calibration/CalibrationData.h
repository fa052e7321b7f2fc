// The phase-delay table of the older cameras: one 16-bit phase delay per frame rate and camera mode.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

struct CalibrationElement
{
    int32_t frameRate = 0;
    DepthNodeEnumerationValues::CameraMode cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
    int16_t phaseDelay = 0;
};

// Eight entries, for 25, 30, 50 and 60 frames per second in close mode (0), then in long range (1). A plain
// value.
class CalibrationData
{
public:
    // closeModeDelay for every close-mode rate, longRangeDelay for every long-range rate.
    CalibrationData(short closeModeDelay, short longRangeDelay);
    // Close mode takes values 0 to 3; long range values 4 to 7 when there are exactly 8, values 0 to 3
    // otherwise. Fewer than 4 values (a short ROM element) throw Plugin::ArgumentPluginException
    // "a phase delay table needs at least 4 values, got %".
    explicit CalibrationData(const std::vector<short>& delays);

    // The delay of the first entry with the configuration's frame rate and camera mode; 0 when none has
    // them, and for a configuration without a camera mode (not a DepthConfiguration) or none at all.
    int16_t getPhaseDelay(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const;

    std::vector<CalibrationElement> elements;
};

} // namespace Kestravion::IO
