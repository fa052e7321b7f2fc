// The choice between a calibration file and polynomial coefficients for the gradient tables, with its log.
#include "processing/calibration/GradientCalibration.h"

#include "processing/calibration/DepthCalibrationFile.h"
#include "processing/calibration/GradientTable.h"

#include "foundation/messages/ZQLogger.h"

#include "include/Kestravion/Enumerations.h"

#include <algorithm>
#include <cstddef>

namespace Kestravion::Calc {

// Fills the two gradient tables of one camera and logs where their values came from.
// fillGradientTables tries the sources in a fixed order and stops at the first that settles both
// tables: correction switched off, then a calibration file, then one polynomial record for each
// table. cameraModelName gives the same text to the file search and to the log.
std::string cameraModelName(const DepthProcessorData& data)
{
    return DeviceEnumerations::Model_toString(static_cast<DeviceEnumerations::Model>(data.deviceModel));
}

void fillGradientTables(const DepthProcessorData& data, int16_t* first, int16_t* second)
{
    // Through int16_t a stored 40000 becomes -25536, which the check below turns into an early
    // return.
    const int width = static_cast<int16_t>(data.width);
    const int height = static_cast<int16_t>(data.height);
    if (width <= 0 || height <= 0)
        return;
    const std::size_t entries = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto zero = [entries](int16_t* table) { std::fill_n(table, entries, int16_t{0}); };

    if (!data.enableGradientCorrection) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Gradient calibration disabled for this % camera",
                        cameraModelName(data));
        zero(first);
        zero(second);
        return;
    }
    if (loadDepthCalibrationFile(data.deviceSerialId, cameraModelName(data), width, height, first).status ==
        CalibrationFileStatus::Loaded) {
        zero(second);
        Utils::writeLog(Utils::ZQ_LOG_INFO, "Successfully loaded gradient calibration values from file");
        return;
    }
    // Zeroed even after a failed load, which may have left part of a file in first.
    // buildGradientTable does not touch a table whose record it refuses, so these zeros are then
    // the final values.
    zero(first);
    zero(second);
    // The two records with the warning that names their laser.
    const struct
    {
        int16_t* table;
        const ROM::GradientDistortionCorrectionData& record;
        const char* missing;
    } lasers[] = {
            {first, data.calibration.m_gradientDistortionCorrection1,
             "Did not load any gradient calibration values for first laser"},
            {second, data.calibration.m_gradientDistortionCorrection2,
             "Did not load any gradient calibration values for second laser"},
    };
    for (const auto& laser : lasers) {
        // Each record is judged alone: a refused first one still lets the second fill its table.
        if (buildGradientTable(laser.table, width, height, laser.record))
            Utils::writeLog(Utils::ZQ_LOG_INFO, "Successfully loaded gradient calibration coefficients");
        else
            Utils::writeLog(Utils::ZQ_LOG_WARNING, laser.missing);
    }
}

} // namespace Kestravion::Calc
