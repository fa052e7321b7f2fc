// The exports of libKV290LegacyDepth, the legacy KV290 depth node plug-in ("KV290_LEGACY_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV290DepthLegacyImpl, Kestravion::Plugin::kv290LegacyDepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
