// The depth kernels compiled for AVX; the build gives this file the level's instruction-set flags.
#define KESTRAVION_SIMD_LEVEL 4
#define KESTRAVION_SIMD_NAMESPACE AvxKernels
#include "processing/simd/DepthKernelSource.h"
#include "processing/simd/FilterKernelSource.h"
