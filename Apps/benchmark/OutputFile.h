// One output file of the benchmark (a CSV statistics file or a raw recording) with its path.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace Benchmark {

// A buffered standard I/O stream that remembers its path and whether a write to it has failed. Closed
// when destroyed. One thread at a time.
class OutputFile
{
public:
    // Creates or truncates the file in the fopen mode ("w" or "wb"); false when it cannot be opened.
    bool open(const std::string& path, const char* mode);
    bool isOpen() const { return m_file != nullptr; }
    std::FILE* stream() const { return m_file.get(); }
    const std::string& path() const { return m_path; }
    // Whether a write has failed so far.
    bool failed() const;
    // Flushes and closes; false when a write or the close failed. Nothing to do: true.
    bool close();

private:
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, Closer> m_file;
    std::string m_path;
};

} // namespace Benchmark
