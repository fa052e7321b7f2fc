// The exports of libCdkNode, the depth node plug-in of TI CDK boards ("TI_CDK_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/cdk/node/TICDKNodeImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::TICDKNodeImpl, Kestravion::Plugin::tiCdkNodeGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
