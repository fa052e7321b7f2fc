// libCdkInterpD: the identification exports of the QVGA-D parameter interpreter and the interpreter its
// createInstance makes; the plain functions come with the interpreter core.
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/cdk/interp-d/TICDK_ParamInterp_QVGADImpl.h"

KESTRAVION_PLUGIN_IDENTIFICATION(
        ::Kestravion::findImplTypeRegistryEntry("TICDK_QVGAD_PARAMETER_INTERPRETER").guid,
        ::Kestravion::IMPL_TYPE_PARAMETER_INTERPRETER)

std::unique_ptr<Kestravion::TICDKParameterInterpreter> Kestravion::createParameterInterpreter()
{
    return std::make_unique<TICDK_ParamInterp_QVGADImpl>();
}
