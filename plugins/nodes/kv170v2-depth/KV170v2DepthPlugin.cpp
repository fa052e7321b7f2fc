// The exports of libKV170v2Depth, the KV170v2 depth node plug-in ("KV170V2_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV170v2DepthImpl, Kestravion::Plugin::kv170v2DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
