// The depth kernels compiled for SSE2; the build gives this file the level's instruction-set flags.
#define KESTRAVION_SIMD_LEVEL 0
#define KESTRAVION_SIMD_NAMESPACE Sse2Kernels
#include "processing/simd/DepthKernelSource.h"
#include "processing/simd/FilterKernelSource.h"
