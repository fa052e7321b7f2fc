// The handlers of the method rows that an implementation operation serves.
#pragma once

#include "ipc/dispatch/OperationFrame.h"

#include <cstdint>
#include <span>

namespace KVR::Skeleton {

// The handler of a row served by a handler or by the dispatcher; null for any other id.
Handler findHandler(std::int32_t id);

// Every binding, in ascending id order: one for each such row.
std::span<const Binding> bindings();

} // namespace KVR::Skeleton
