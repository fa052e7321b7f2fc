// The exports of libKV290Depth, the KV290 depth node plug-in ("KV290_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv290-depth/KV290DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV290DepthImpl, Kestravion::Plugin::kv290DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
