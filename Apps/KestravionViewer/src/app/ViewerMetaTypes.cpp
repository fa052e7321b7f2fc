// Registration of the library value types of the viewer's queued signals.
#include "app/ViewerMetaTypes.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include <QMetaType>

void registerViewerMetaTypes()
{
    qRegisterMetaType<Kestravion::Node>("Kestravion::Node");
    qRegisterMetaType<Kestravion::Device>("Kestravion::Device");
    qRegisterMetaType<Kestravion::PropertyBase>("Kestravion::PropertyBase");
    qRegisterMetaType<Kestravion::DepthNode::Configuration>("Kestravion::DepthNode::Configuration");
    qRegisterMetaType<Kestravion::ColorNode::Configuration>("Kestravion::ColorNode::Configuration");
    qRegisterMetaType<Kestravion::AudioNode::Configuration>("Kestravion::AudioNode::Configuration");
}
