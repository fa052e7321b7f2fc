// One output file of the benchmark.
#include "OutputFile.h"

namespace Benchmark {

bool OutputFile::open(const std::string& path, const char* mode)
{
    m_path = path;
    m_file.reset(std::fopen(path.c_str(), mode));
    return m_file != nullptr;
}

bool OutputFile::failed() const
{
    return m_file && std::ferror(m_file.get()) != 0;
}

bool OutputFile::close()
{
    if (!m_file)
        return true;
    const bool wroteAll = std::ferror(m_file.get()) == 0;
    const bool closed = std::fclose(m_file.release()) == 0;
    return wroteAll && closed;
}

} // namespace Benchmark
