// The five functions every plug-in library exports, and the macro that defines them for its implementation.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"

#include <type_traits>

namespace Kestravion::Core {

// The versions the exports report: the plug-in's own (any value is accepted) and the SDK's (only this one).
inline constexpr int pluginVersion[3] = {0, 1, 0};
inline constexpr int pluginSDKVersion[4] = {1, 9, 0, 5};

// The exports as the plug-in manager resolves them, by their plain names.
using GetImplGUIDFunction = GUID (*)();
using GetImplTypeFunction = ImplType (*)();
using GetPluginVersionFunction = void (*)(int* major, int* minor, int* patch);
using GetSDKVersionFunction = void (*)(int* major, int* minor, int* patch, int* build);

// The factory behind createInstance: a new object with its one reference, given as a pointer to its
// Core::Plugin part; a parameter interpreter's state, which is no Core::Plugin, as it is.
template <typename Implementation>
void* newPluginInstance()
{
    if constexpr (std::is_base_of_v<Plugin, Implementation>)
        return static_cast<Plugin*>(Utils::makeCounted<Implementation>().detach());
    else
        return new Implementation();
}

} // namespace Kestravion::Core

// Plug-ins are built with hidden visibility and a linker version script, so these five are all they export.
#define KESTRAVION_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#define KESTRAVION_PLUGIN_GUID_EXPORT(guid)                                                                  \
    KESTRAVION_PLUGIN_EXPORT ::Kestravion::GUID getImplGUID()                                                \
    {                                                                                                        \
        return (guid);                                                                                       \
    }

#define KESTRAVION_PLUGIN_TYPE_EXPORT(implType)                                                              \
    KESTRAVION_PLUGIN_EXPORT ::Kestravion::ImplType getImplType()                                            \
    {                                                                                                        \
        return static_cast<::Kestravion::ImplType>(implType);                                                \
    }

#define KESTRAVION_PLUGIN_VERSION_EXPORT(majorNumber, minorNumber, patchNumber)                              \
    KESTRAVION_PLUGIN_EXPORT void getPluginVersion(int* major, int* minor, int* patch)                       \
    {                                                                                                        \
        *major = (majorNumber);                                                                              \
        *minor = (minorNumber);                                                                              \
        *patch = (patchNumber);                                                                              \
    }

#define KESTRAVION_PLUGIN_SDK_VERSION_EXPORT(majorNumber, minorNumber, patchNumber, buildNumber)             \
    KESTRAVION_PLUGIN_EXPORT void getSDKVersion(int* major, int* minor, int* patch, int* build)              \
    {                                                                                                        \
        *major = (majorNumber);                                                                              \
        *minor = (minorNumber);                                                                              \
        *patch = (patchNumber);                                                                              \
        *build = (buildNumber);                                                                              \
    }

#define KESTRAVION_PLUGIN_FACTORY_EXPORT(Implementation)                                                     \
    KESTRAVION_PLUGIN_EXPORT void* createInstance()                                                          \
    {                                                                                                        \
        return ::Kestravion::Core::newPluginInstance<Implementation>();                                      \
    }

// Defines the four identification exports of a plug-in library identified by guid, of kind implType: all a
// library needs beside its own createInstance (a parameter interpreter's plain functions include one).
#define KESTRAVION_PLUGIN_IDENTIFICATION(guid, implType)                                                     \
    KESTRAVION_PLUGIN_GUID_EXPORT(guid)                                                                      \
    KESTRAVION_PLUGIN_TYPE_EXPORT(implType)                                                                  \
    KESTRAVION_PLUGIN_VERSION_EXPORT(::Kestravion::Core::pluginVersion[0],                                   \
                                     ::Kestravion::Core::pluginVersion[1],                                   \
                                     ::Kestravion::Core::pluginVersion[2])                                   \
    KESTRAVION_PLUGIN_SDK_VERSION_EXPORT(                                                                    \
            ::Kestravion::Core::pluginSDKVersion[0], ::Kestravion::Core::pluginSDKVersion[1],                \
            ::Kestravion::Core::pluginSDKVersion[2], ::Kestravion::Core::pluginSDKVersion[3])

// Defines the five exports of a plug-in library holding Implementation, identified by guid, of kind implType.
// Written once, at namespace scope, in one source file of the library.
#define KESTRAVION_PLUGIN(Implementation, guid, implType)                                                    \
    KESTRAVION_PLUGIN_IDENTIFICATION(guid, implType)                                                         \
    KESTRAVION_PLUGIN_FACTORY_EXPORT(Implementation)
