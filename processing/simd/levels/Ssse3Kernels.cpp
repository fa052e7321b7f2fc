// The depth kernels compiled for SSSE3; the build gives this file the level's instruction-set flags.
#define KESTRAVION_SIMD_LEVEL 1
#define KESTRAVION_SIMD_NAMESPACE Ssse3Kernels
#include "processing/simd/DepthKernelSource.h"
#include "processing/simd/FilterKernelSource.h"
