// Whole-file reading and writing, path manipulation, the installation root and directory listings.
#include "foundation/system/FileUtils.h"

#include "foundation/system/DirectoryStream.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <ios>
#include <memory>
#include <sstream>
#include <utility>

namespace Kestravion::Utils {

namespace {

constexpr const char* installationRoot = "/opt/quillomatic/KestravionSDK";

// A directory opens as a stream whose end lies at an absurd offset (the largest file offset on some file
// systems): refuse it rather than size a buffer from that offset.
bool isDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string extensionOf(const std::string& candidate)
{
    const std::string::size_type dot = candidate.rfind('.');
    return dot == std::string::npos ? candidate : candidate.substr(dot + 1);
}

} // namespace

std::string readFile(std::string path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return {};
    // Copying the buffer turns a failed read (a directory, an I/O error) into a stream state instead of an
    // exception.
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void writeFile(std::string path, std::string text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeFileIfDifferent(std::string path, std::string text)
{
    if (readFile(path) != text)
        writeFile(std::move(path), std::move(text));
}

int readBinaryFile(std::string path, std::vector<uint8_t>& data)
{
    if (isDirectory(path))
        return static_cast<int>(std::ios::failbit);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file.is_open())
        return static_cast<int>(std::ios::failbit);
    const std::streamoff size = file.tellg();
    if (size < 0)
        return static_cast<int>(std::ios::failbit);
    data.assign(static_cast<std::size_t>(size), 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(data.data()), size);
    return static_cast<int>(file.rdstate());
}

int readBinaryFile(std::string path, void* buffer, unsigned int size)
{
    if (isDirectory(path))
        return 0;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file.is_open())
        return 0;
    const std::streamoff fileSize = file.tellg();
    if (fileSize < 0)
        return 0;
    if (size != 0 && fileSize >= size) {
        file.seekg(0);
        if (!file.read(static_cast<char*>(buffer), size))
            return 0;
    }
    return static_cast<int>(fileSize);
}

bool writeBinaryFile(std::string path, const void* data, unsigned int size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    file.write(static_cast<const char*>(data), size);
    return true;
}

bool writeBinaryFile(std::string path, const std::vector<uint8_t>& data)
{
    return writeBinaryFile(std::move(path), data.data(), static_cast<unsigned int>(data.size()));
}

std::string getWorkingDirectory()
{
    char directory[4096];
    return getcwd(directory, sizeof(directory)) ? std::string(directory) : std::string();
}

std::string canonicalPath(const std::string& path)
{
    return path;
}

std::string nativePath(const std::string& path)
{
    return path;
}

std::string addTrailingSeparator(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + "/";
}

std::string getDirectory(std::string path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string getFilename(std::string path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string removeExtension(std::string name)
{
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int getKVRootDirectory(std::string& root, std::string& error)
{
    error.clear();
    return getNativeKVRootDirectory(root);
}

int getNativeKVRootDirectory(std::string& root)
{
    root = addTrailingSeparator(installationRoot);
    return 0;
}

std::vector<std::string> getFileList(std::string directory, std::string extension)
{
    int error = 0;
    return getFileList(std::move(directory), std::move(extension), error);
}

std::vector<std::string> getFileList(std::string directory, std::string extension, int& error)
{
    std::vector<std::string> list;
    const DirectoryStream stream(opendir(directory.c_str()));
    error = stream ? 0 : errno;
    if (!stream)
        return list;
    while (const dirent* entry = readdir(stream.get())) {
        std::string candidate = directory + entry->d_name;
        if (extension.empty() || extensionOf(candidate) == extension)
            list.push_back(std::move(candidate));
    }
    return list;
}

} // namespace Kestravion::Utils
