// The ROM layers a plug-in builds over its accessor, in their order, for tests and fuzz targets.
#pragma once

#include "rom/sections/ChunkedMemoryManager.h"
#include "rom/sections/Container.h"
#include "rom/sections/ROM.h"

#include <cstdint>

namespace Kestravion::Test {

struct RegionLayout
{
    uint32_t base;
    uint32_t size;
    uint32_t chunkSize;
    bool headerAtStart;
};

// Builds memory manager, container and facade over one accessor and region; initialises nothing.
struct RomStack
{
    RomStack(ROM::Accessor& accessor, const RegionLayout& layout)
        : manager(accessor, layout.base, layout.size, layout.chunkSize, layout.headerAtStart)
        , container(manager)
        , rom(&container)
    {}

    ROM::ChunkedMemoryManager manager;
    ROM::Container container;
    ROM::ROM rom;
};

} // namespace Kestravion::Test
