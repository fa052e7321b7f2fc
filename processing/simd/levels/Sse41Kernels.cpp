// The depth kernels compiled for SSE4.1; the build gives this file the level's instruction-set flags.
#define KESTRAVION_SIMD_LEVEL 2
#define KESTRAVION_SIMD_NAMESPACE Sse41Kernels
#include "processing/simd/DepthKernelSource.h"
#include "processing/simd/FilterKernelSource.h"
