// The exports of libKV170Depth, the KV170 depth node plug-in ("KV170_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv170-depth/KV170DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV170DepthImpl, Kestravion::Plugin::kv170DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
