// Depth calibration files: finding a camera's file under the installation root and reading the gradient table
// it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kestravion::Calc {

// The folder of the files, under the installation root.
constexpr const char* s_calibrationFolder = "bin/Calibration/";
// Bytes before the table in a file named after the camera model ("<model>Depth.cal").
constexpr std::size_t s_modelFileHeaderSize = 34;

// Bytes before the table in a file named after the serial number ("<serial>.cal").
constexpr std::size_t serialFileHeaderSize(const std::string& serial)
{
    return 2 * serial.size() + 2;
}

// True for a name that stays a single entry of the calibration folder: not empty, not "." or "..", without
// "/" and without control characters.
bool isPlainFileName(const std::string& name);

enum class CalibrationFileStatus
{
    Loaded,    // the table was read
    NoSerial,  // the camera has no serial number: no file is looked for
    NotFound,  // neither file could be opened as a regular file
    WrongSize, // the file that opened is not exactly header + table long
    ReadError, // the file that opened could not be read whole
    NoPixels,  // width or height is not positive
};

struct CalibrationFileResult
{
    CalibrationFileStatus status = CalibrationFileStatus::NotFound;
    std::string path;         // the file that opened, empty when none did
    std::size_t fileSize = 0; // its size in bytes
    std::size_t expectedSize = 0;
};

// Reads width * height little-endian int16 entries, row by row, from the open regular file fd at headerSize
// into table, when the file is exactly headerSize + 2 * width * height bytes long. table holds width * height
// entries; it may be partly written when the read fails.
CalibrationFileResult readCalibrationFile(int fd, std::size_t headerSize, int width, int height,
                                          int16_t* table);

// The serial-number file "<root>bin/Calibration/<serial>.cal" first, and only when that cannot be opened the
// model file "<root>bin/Calibration/<modelName>Depth.cal". A serial that is not a plain file name counts as a
// serial file that cannot be opened, with a WARNING; an empty serial looks for no file. A file of the wrong
// size or that cannot be read is ignored with a WARNING, without trying the other one.
CalibrationFileResult loadDepthCalibrationFile(const std::string& serial, const std::string& modelName,
                                               int width, int height, int16_t* table);

} // namespace Kestravion::Calc
