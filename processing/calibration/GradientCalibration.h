// Filling a depth processor's two gradient tables from a node's settings: zero when gradient correction is
// off, else the camera's calibration file, else the calibration's polynomials.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"

#include <cstdint>
#include <string>

namespace Kestravion::Calc {

// The camera model's name as calibration files and log lines use it.
std::string cameraModelName(const DepthProcessorData& data);

// Fills first and second (each width * height int16 of data, width and height taken as signed 16-bit values)
// and logs the outcome: zeros with a WARNING when gradient correction is disabled; the calibration file's
// table in first and zeros in second when a file fits; otherwise each table from its gradient record, zero
// where the record is unusable (WARNING). Both tables must hold the entries; nothing is written for a size
// that is not positive.
void fillGradientTables(const DepthProcessorData& data, int16_t* first, int16_t* second);

} // namespace Kestravion::Calc
