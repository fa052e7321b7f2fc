// The exports of libMolbrinDepth, the Molbrin depth node plug-in ("MOLBRIN_DEPTH_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/nodes/molbrin-depth/MolbrinImpl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::MolbrinImpl, Kestravion::Plugin::molbrinDepthGUID,
                  Kestravion::IMPL_TYPE_DEPTH_NODE)
