// The exports of libKV17Xv3Depth, the KV17Xv3 depth node plug-in ("KV17XV3_DEPTH_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::KV17Xv3DepthImpl, Kestravion::Plugin::kv17Xv3DepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
