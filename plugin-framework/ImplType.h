// The kinds of plug-in implementation, as plug-in libraries report them and the plug-in manager checks them.
#pragma once

#include <cstdint>

namespace Kestravion {

// Every plug-in base class has a static getImplType() returning its kind. A library may hold kinds 1-6, 8
// and 9; kind 7 names camera models and boards in the implementation registry, never a library.
enum ImplType : int32_t
{
    IMPL_TYPE_NONE = 0,
    IMPL_TYPE_DEPTH_NODE = 1,
    IMPL_TYPE_COLOR_NODE = 2,
    IMPL_TYPE_AUDIO_NODE = 3,
    IMPL_TYPE_AUDIO_DEVICE = 4,
    IMPL_TYPE_VIDEO_DEVICE = 5,
    IMPL_TYPE_ENUMERATOR = 6,
    IMPL_TYPE_DEVICE_MODEL = 7,
    IMPL_TYPE_DESCRIPTOR_STORE = 8,
    IMPL_TYPE_PARAMETER_INTERPRETER = 9,
};

} // namespace Kestravion
