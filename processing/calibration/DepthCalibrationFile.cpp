// Locating and reading depth calibration files.
#include "processing/calibration/DepthCalibrationFile.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/LittleEndian.h"
#include "foundation/system/FileUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestravion::Calc {

namespace {

// Closes the descriptor it holds when it goes out of scope.
class CalibrationFileDescriptor
{
public:
    explicit CalibrationFileDescriptor(int fd)
        : m_fd(fd)
    {}
    ~CalibrationFileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CalibrationFileDescriptor(const CalibrationFileDescriptor&) = delete;
    CalibrationFileDescriptor& operator=(const CalibrationFileDescriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// A regular file opened for reading, or -1. O_NONBLOCK keeps a FIFO planted at the path from blocking the
// open; it has no effect on the reads of a regular file.
int openRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status
    {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readCalibrationBytes(int fd, unsigned char* destination, std::size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, destination, count, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        destination += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

} // namespace

bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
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
    const std::size_t entries = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    result.expectedSize = headerSize + 2 * entries;
    struct stat status
    {};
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
    if (!readCalibrationBytes(fd, bytes, 2 * entries, static_cast<off_t>(headerSize))) {
        result.status = CalibrationFileStatus::ReadError;
        return result;
    }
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

    int fd = -1;
    std::size_t headerSize = 0;
    if (isPlainFileName(serial)) {
        result.path = folder + serial + ".cal";
        fd = openRegularFile(result.path);
        headerSize = serialFileHeaderSize(serial);
    } else {
        Utils::writeLog(
                Utils::ZQ_LOG_WARNING,
                "The camera's serial number is not a plain file name: no calibration file is named after it");
    }
    if (fd < 0) {
        const std::string modelFile = modelName + "Depth.cal";
        result.path = folder + modelFile;
        fd = isPlainFileName(modelFile) ? openRegularFile(result.path) : -1;
        headerSize = s_modelFileHeaderSize;
    }
    if (fd < 0) {
        result.path.clear();
        result.status = CalibrationFileStatus::NotFound;
        return result;
    }
    const CalibrationFileDescriptor file(fd);
    const std::string path = result.path;
    result = readCalibrationFile(file.get(), headerSize, width, height, table);
    result.path = path;
    if (result.status == CalibrationFileStatus::WrongSize)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Calibration file % ignored: % bytes where % were expected",
                        path, result.fileSize, result.expectedSize);
    else if (result.status == CalibrationFileStatus::ReadError)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Calibration file % ignored: it could not be read", path);
    return result;
}

} // namespace Kestravion::Calc
