// How test failures print GUIDs: by GUID_toString, so that a mismatch names the plug-in.
#pragma once

#include "plugin-framework/GUID.h"

#include <ostream>

namespace Kestravion {

inline void PrintTo(const GUID& guid, std::ostream* stream)
{
    *stream << GUID_toString(guid);
}

} // namespace Kestravion
