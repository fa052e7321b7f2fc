// The calibration YAML document: a device's current intrinsic and extrinsic camera parameters.
#pragma once

#include <Kestravion/Device.h>
#include <Kestravion/Values.h>

#include <ostream>
#include <string>

namespace Benchmark {

// Writes the document of the device's current configurations and returns true. Any exception of the
// device calls or of naming a resolution passes on; the lines written before it stay in the stream. Floats
// are written with 19 significant digits (the stream's precision is restored afterwards), NaN and the
// infinities as .nan, .inf and -.inf. The serial number goes between double quotes, its quotes,
// backslashes and control characters escaped, so it stays on the comment line.
bool writeCalibrationYaml(std::ostream& out, Kestravion::Device device);

// The same document from values already read: what writeCalibrationYaml writes for a device of that
// serial number, model name and parameters.
void writeCalibrationDocument(std::ostream& out, const std::string& serialNumber,
                              const std::string& modelName,
                              const Kestravion::StereoCameraParameters& parameters);

// The FrameFormat and Intrinsics lines of one camera; nothing when its width or height is 0. A size of no
// frame format raises ArgumentException "resolution <w>x<h> is unsupported" before anything is written.
void writeIntrinsicsEntry(std::ostream& out, const Kestravion::IntrinsicParameters& intrinsics);

} // namespace Benchmark
