// The exports of libKV150Depth, the KV150 depth node plug-in ("KV150_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv150-depth/KV150DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV150DepthImpl, Kestravion::Plugin::kv150DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
