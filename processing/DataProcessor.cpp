// The data processor base.
#include "processing/DataProcessor.h"

#include <cstdlib>

namespace Kestravion::Calc {

DataProcessor::DataProcessor() = default;

DataProcessor::~DataProcessor() = default;

void* DataProcessor::allocateRawBuffer(int size)
{
    if (size <= 0)
        return nullptr;
    void* buffer = nullptr;
    if (posix_memalign(&buffer, 32, static_cast<std::size_t>(size)) != 0)
        return nullptr;
    return buffer;
}

void DataProcessor::freeRawBuffer(void* buffer)
{
    std::free(buffer);
}

int DataProcessor::releaseContext(Core::ContextServer* context)
{
    return context ? 0 : -1;
}

} // namespace Kestravion::Calc
