// Locating and reading depth calibration files.
#include "processing/calibration/DepthCalibrationFile.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/LittleEndian.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/RegularFile.h"

#include <optional>

#include <sys/stat.h>

namespace Kestravion::Calc {

// Finds one depth calibration file for a camera and turns its bytes into int16 entries of the
// host's byte order. loadDepthCalibrationFile settles the path, opens the file and passes its
// descriptor, with the header size that goes with that kind of name, to readCalibrationFile, which
// checks the file's size before it writes to the table. isPlainFileName is applied to the serial
// and to the model file's name before either is opened. The outcome travels back in a
// CalibrationFileResult, and only the status Loaded means that the table holds the file's values.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control
        // character; as unsigned char it passes, so names in UTF-8 are accepted.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

CalibrationFileResult readCalibrationFile(int fd, std::size_t headerSize, int width, int height,
                                          int16_t* table)
{
    CalibrationFileResult result;
    if (width <= 0 || height <= 0) {
        result.status = CalibrationFileStatus::NoPixels;
        return result;
    }
    // Widened before the multiplication, so the product is not formed in int. For 640 x 480 there
    // are 307200 entries, and with a 34-byte header the file must be 614434 bytes long.
    const std::size_t entries = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    result.expectedSize = headerSize + 2 * entries;
    struct stat status
    {};
    // Asks the open descriptor, not the path, so the size belongs to the very file that is read
    // below.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.status = CalibrationFileStatus::ReadError;
        return result;
    }
    result.fileSize = static_cast<std::size_t>(status.st_size);
    if (result.fileSize != result.expectedSize) {
        result.status = CalibrationFileStatus::WrongSize;
        return result;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(table);
    if (!Utils::readExactlyAt(fd, headerSize, bytes, 2 * entries)) {
        result.status = CalibrationFileStatus::ReadError;
        return result;
    }
    // Converts in place: bytes is the table's own memory, and entry i is loaded from the two bytes
    // it is then stored to, so no entry is overwritten before it is read.
    for (std::size_t i = 0; i < entries; ++i)
        table[i] = Utils::LittleEndian::load<int16_t>(bytes + 2 * i);
    result.status = CalibrationFileStatus::Loaded;
    return result;
}

CalibrationFileResult loadDepthCalibrationFile(const std::string& serial, const std::string& modelName,
                                               int width, int height, int16_t* table)
{
    CalibrationFileResult result;
    if (serial.empty()) {
        result.status = CalibrationFileStatus::NoSerial;
        return result;
    }
    std::string root;
    Utils::getNativeKVRootDirectory(root);
    const std::string folder = Utils::addTrailingSeparator(root) + s_calibrationFolder;

    std::optional<Utils::RegularFile> file;
    std::size_t headerSize = 0;
    if (isPlainFileName(serial)) {
        result.path = folder + serial + ".cal";
        file.emplace(result.path);
        headerSize = serialFileHeaderSize(serial);
    } else {
        Utils::writeLog(
                Utils::ZQ_LOG_WARNING,
                "The camera's serial number is not a plain file name: no calibration file is named after it");
    }
    // Reached with no file when the serial's name was refused, or with one that did not open. Path
    // and header size must change together: the serial "AB12" has a header of 2 * 4 + 2 = 10
    // bytes, a model file one of 34.
    if (!file || !file->isOpen()) {
        const std::string modelFile = modelName + "Depth.cal";
        result.path = folder + modelFile;
        file.reset();
        if (isPlainFileName(modelFile))
            file.emplace(result.path);
        headerSize = s_modelFileHeaderSize;
    }
    if (!file || !file->isOpen()) {
        result.path.clear();
        result.status = CalibrationFileStatus::NotFound;
        return result;
    }
    // The assignment below replaces the whole result, and readCalibrationFile leaves path empty,
    // so the path is kept aside and put back.
    const std::string path = result.path;
    result = readCalibrationFile(file->descriptor(), headerSize, width, height, table);
    result.path = path;
    if (result.status == CalibrationFileStatus::WrongSize)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Calibration file % ignored: % bytes where % were expected",
                        path, result.fileSize, result.expectedSize);
    else if (result.status == CalibrationFileStatus::ReadError)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Calibration file % ignored: it could not be read", path);
    return result;
}

} // namespace Kestravion::Calc
