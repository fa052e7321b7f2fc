// Whole-file reading and writing, path manipulation, the installation root and directory listings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Utils {

// Stateless: every function may be called from any thread. Failures show in the results; nothing throws
// but the standard library's out-of-memory failure.

// The whole content of the file, or an empty string when it cannot be opened.
std::string readFile(std::string path);
// Creates or truncates the file and writes the text; failures are not reported.
void writeFile(std::string path, std::string text);
// writeFile, only when the file's current content differs from the text. So a missing file is not
// created for an empty text, and an unchanged file keeps its modification time.
void writeFileIfDifferent(std::string path, std::string text);

// Replaces the vector's content by the whole file. Returns 0, or the non-zero stream state: 4 (failbit)
// when the file cannot be opened or is a directory.
int readBinaryFile(std::string path, std::vector<uint8_t>& data);
// Returns the file's size in bytes, or 0 when it cannot be opened, is a directory or the read fails. The
// first size bytes are read into the buffer only when size is not 0 and the file holds at least that many:
// size 0 asks for the size alone, and a shorter file leaves the buffer untouched.
int readBinaryFile(std::string path, void* buffer, unsigned int size);
// Creates or truncates the file and writes the bytes; false when the file cannot be opened.
bool writeBinaryFile(std::string path, const void* data, unsigned int size);
bool writeBinaryFile(std::string path, const std::vector<uint8_t>& data);

// The current working directory, or an empty string when it cannot be read.
std::string getWorkingDirectory();
// Paths need no conversion on this platform: both give the path unchanged.
std::string canonicalPath(const std::string& path);
std::string nativePath(const std::string& path);
// "/" for an empty path; the path with a "/" appended unless it already ends with one.
std::string addTrailingSeparator(const std::string& path);
// Everything before the last "/" ("" for "/name"), or "." when there is none.
std::string getDirectory(std::string path);
// Everything after the last "/", or the path unchanged when there is none.
std::string getFilename(std::string path);
// Everything before the last ".", or the name unchanged when there is none.
std::string removeExtension(std::string name);

// The fixed installation root "/opt/quillomatic/KestravionSDK/"; the error text is emptied. Returns 0.
int getKVRootDirectory(std::string& root, std::string& error);
// The same root; returns 0.
int getNativeKVRootDirectory(std::string& root);

// The entries of a directory, in the order the system yields them ("." and ".." included), each as the
// directory string followed directly by the entry's name: pass the directory with its trailing "/". With
// an extension, only candidates whose text after the last "." equals it exactly (case-sensitive, no dot);
// a candidate without a "." is compared as a whole. An unreadable directory gives an empty list.
std::vector<std::string> getFileList(std::string directory, std::string extension);
// The same, with error set to the errno of the directory's open when it cannot be read, 0 otherwise.
std::vector<std::string> getFileList(std::string directory, std::string extension, int& error);

} // namespace Kestravion::Utils
