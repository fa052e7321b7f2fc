// libCdkInterpA: the identification exports of the QVGA-A parameter interpreter and the interpreter its
// createInstance makes; the plain functions come with the interpreter core.
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/cdk/interp-a/TICDK_ParamInterp_QVGAAImpl.h"

KESTRAVION_PLUGIN_IDENTIFICATION(
        ::Kestravion::findImplTypeRegistryEntry("TICDK_QVGAA_PARAMETER_INTERPRETER").guid,
        ::Kestravion::IMPL_TYPE_PARAMETER_INTERPRETER)

std::unique_ptr<Kestravion::TICDKParameterInterpreter> Kestravion::createParameterInterpreter()
{
    return std::make_unique<TICDK_ParamInterp_QVGAAImpl>();
}
