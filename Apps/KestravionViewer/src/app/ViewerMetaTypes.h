// The library values that travel through the viewer's queued signals, known to Qt's meta-type system.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include <QMetaType>

Q_DECLARE_METATYPE(Kestravion::Node)
Q_DECLARE_METATYPE(Kestravion::Device)
Q_DECLARE_METATYPE(Kestravion::PropertyBase)
Q_DECLARE_METATYPE(Kestravion::DepthNode::Configuration)
Q_DECLARE_METATYPE(Kestravion::ColorNode::Configuration)
Q_DECLARE_METATYPE(Kestravion::AudioNode::Configuration)

// Registers the six under their names ("Kestravion::Node" and so on); main calls it before any thread
// starts. Calling it again does nothing more.
void registerViewerMetaTypes();
