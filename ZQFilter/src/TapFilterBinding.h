// Rebinding the temporal filters' handles to other maps of their size, for the depth pipeline of the same
// library, whose frames arrive in maps of their own each time: the previous output, the history that makes
// the filters temporal, stays with the handle.
#pragma once

#include "ZQFilter/TapFilter.h"

#include <cstdint>

namespace Kestravion::Calc::Tap {

// The handle reads `input` (and `confidence`) from its next call on, as if it had been created over them;
// the caller keeps them in place until it binds others or releases the handle. A null handle is left alone.
void bindMaps(ZQFilter_TapFilter_Handle handle, const std::int16_t* input);
void bindMaps(ZQFilter_ConfidenceTapFilter_Handle handle, const std::int16_t* input,
              const std::int16_t* confidence);

} // namespace Kestravion::Calc::Tap
