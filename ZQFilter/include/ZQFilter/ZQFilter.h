// The whole depth filter library: plain functions over 16-bit and float maps, each filter as a scalar
// (_ALU) and an SSE2 (_SIMD) twin.
#pragma once

#include "ZQFilter/AR1Smoothing.h"
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ConfidenceFilter.h"
#include "ZQFilter/EPAR1Smoothing.h"
#include "ZQFilter/ImageGeometry.h"
#include "ZQFilter/ShampooData.h"
#include "ZQFilter/ShampooFilter.h"
#include "ZQFilter/TapFilter.h"
