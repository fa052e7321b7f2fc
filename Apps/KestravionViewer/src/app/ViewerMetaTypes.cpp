// Registration of the library values of the viewer's queued signals.
#include "app/ViewerMetaTypes.h"

void registerViewerMetaTypes()
{
    qRegisterMetaType<Kestravion::Node>("Kestravion::Node");
    qRegisterMetaType<Kestravion::Device>("Kestravion::Device");
    qRegisterMetaType<Kestravion::PropertyBase>("Kestravion::PropertyBase");
    qRegisterMetaType<Kestravion::DepthNode::Configuration>("Kestravion::DepthNode::Configuration");
    qRegisterMetaType<Kestravion::ColorNode::Configuration>("Kestravion::ColorNode::Configuration");
    qRegisterMetaType<Kestravion::AudioNode::Configuration>("Kestravion::AudioNode::Configuration");
}
