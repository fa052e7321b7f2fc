// The exports of libKV160Depth, the KV160 depth node plug-in ("KV160_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV160DepthImpl, Kestravion::Plugin::kv160DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
