// Kestravion::NodeImpl and its four kinds: the implementation classes behind the node handles, with the
// operations of their remote methods.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include "remote/InterfaceImpl.h"

#include <cstdint>
#include <string>
#include <vector>

// The properties of the node classes, each as X(Name, name, Type): its getter getName, its setter setName
// and its read-only query nameIsReadOnly, in the order the classes declare them. The per-context switches
// of a depth node come first; the node-wide settings follow. The property tables of the public classes
// (types/NodePropertyTables.h) and the depth node's setting and output rows are checked against these lists
// at compile time: a row missing, out of order or bound to another property does not compile.
#define KESTRAVION_DEPTH_NODE_OUTPUTS(X)                                                                     \
    X(EnableConfidenceMap, enableConfidenceMap, bool)                                                        \
    X(EnablePhaseMap, enablePhaseMap, bool)                                                                  \
    X(EnableDepthMap, enableDepthMap, bool)                                                                  \
    X(EnableDepthMapFloatingPoint, enableDepthMapFloatingPoint, bool)                                        \
    X(EnableVertices, enableVertices, bool)                                                                  \
    X(EnableVerticesFloatingPoint, enableVerticesFloatingPoint, bool)                                        \
    X(DepthMap3Planes, depthMap3Planes, bool)                                                                \
    X(DepthMapFloatingPoint3Planes, depthMapFloatingPoint3Planes, bool)                                      \
    X(EnableUvMap, enableUvMap, bool)                                                                        \
    X(EnableAccelerometer, enableAccelerometer, bool)

#define KESTRAVION_DEPTH_NODE_SETTINGS(X)                                                                    \
    X(CoordinateSystemType, coordinateSystemType, CoordinateSystemType)                                      \
    X(_noFan, _noFan, bool)                                                                                  \
    X(ConfidenceThreshold, confidenceThreshold, std::int32_t)                                                \
    X(IlluminationLevel, illuminationLevel, std::int32_t)                                                    \
    X(EnableDenoising, enableDenoising, bool)                                                                \
    X(HighSensitivityMode, highSensitivityMode, std::int32_t)                                                \
    X(HighSensitivityModeParameter1, highSensitivityModeParameter1, std::int32_t)                            \
    X(HighSensitivityModeParameter2, highSensitivityModeParameter2, std::int32_t)                            \
    X(EnableFilter1, enableFilter1, bool)                                                                    \
    X(EnableFilter2, enableFilter2, bool)                                                                    \
    X(EnableFilter3, enableFilter3, bool)                                                                    \
    X(EnableFilter4, enableFilter4, bool)                                                                    \
    X(EnableFilter8, enableFilter8, bool)                                                                    \
    X(EnableFilter9, enableFilter9, bool)                                                                    \
    X(Filter1Parameter1, filter1Parameter1, std::int32_t)                                                    \
    X(Filter1Parameter2, filter1Parameter2, std::int32_t)                                                    \
    X(Filter1Parameter3, filter1Parameter3, std::int32_t)                                                    \
    X(Filter1Parameter4, filter1Parameter4, std::int32_t)                                                    \
    X(Filter2Parameter1, filter2Parameter1, std::int32_t)                                                    \
    X(Filter3Parameter1, filter3Parameter1, float)                                                           \
    X(Filter3Parameter2, filter3Parameter2, float)                                                           \
    X(Filter3Parameter3, filter3Parameter3, std::int32_t)                                                    \
    X(Filter4Parameter1, filter4Parameter1, std::int32_t)                                                    \
    X(Filter8Parameter1, filter8Parameter1, std::int32_t)                                                    \
    X(Filter9Parameter1, filter9Parameter1, std::int32_t)                                                    \
    X(Filter9Parameter2, filter9Parameter2, float)                                                           \
    X(Filter9Parameter3, filter9Parameter3, float)                                                           \
    X(Filter9Parameter4, filter9Parameter4, float)

// The colour node's per-context switches, then its camera controls.
#define KESTRAVION_COLOR_NODE_OUTPUTS(X)                                                                     \
    X(EnableColorMap, enableColorMap, bool)                                                                  \
    X(EnableCompressedData, enableCompressedData, bool)

#define KESTRAVION_COLOR_NODE_CONTROLS(X)                                                                    \
    X(Brightness, brightness, std::int32_t)                                                                  \
    X(Contrast, contrast, std::int32_t)                                                                      \
    X(Saturation, saturation, std::int32_t)                                                                  \
    X(Hue, hue, std::int32_t)                                                                                \
    X(Gamma, gamma, std::int32_t)                                                                            \
    X(WhiteBalance, whiteBalance, std::int32_t)                                                              \
    X(Sharpness, sharpness, std::int32_t)                                                                    \
    X(Gain, gain, std::int32_t)                                                                              \
    X(Exposure, exposure, std::int32_t)                                                                      \
    X(ExposureAuto, exposureAuto, ExposureAuto)                                                              \
    X(ExposureAutoPriority, exposureAutoPriority, bool)                                                      \
    X(WhiteBalanceAuto, whiteBalanceAuto, bool)

#define KESTRAVION_AUDIO_NODE_PROPERTIES(X)                                                                  \
    X(InputMixerLevel, inputMixerLevel, float)                                                               \
    X(Mute, mute, bool)

// The three operations of one property, for the lists above.
#define KESTRAVION_DECLARE_PROPERTY_OPERATIONS(Name, name, Type)                                             \
    virtual Type get##Name(ContextImpl* caller) = 0;                                                         \
    virtual void set##Name(ContextImpl* caller, Type value) = 0;                                             \
    virtual bool name##IsReadOnly(ContextImpl* caller) = 0;

namespace Kestravion {

// The node servers derive from these; each class answers the type queries of its handles with its public
// class. The kinds derive from NodeImpl as a virtual base, as every implementation class does from
// InterfaceImpl, so a server class may combine them.
//
// Every operation takes the calling context first: the standalone context in-process, the connection's
// context in the server. Whatever an operation throws reaches its caller unchanged.
class NodeImpl : public virtual InterfaceImpl
{
public:
    NodeImpl();
    ~NodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual std::string _p_getSerialNumber(ContextImpl* caller) = 0;
    virtual std::int32_t getVID(ContextImpl* caller) = 0;
    virtual std::int32_t getPID(ContextImpl* caller) = 0;
    virtual std::int32_t getRevision(ContextImpl* caller) = 0;
    virtual std::int32_t getMediaInterface(ContextImpl* caller) = 0;
};

class AudioNodeImpl : public virtual NodeImpl
{
public:
    AudioNodeImpl();
    ~AudioNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual AudioNodeValues::Configuration getConfiguration(ContextImpl* caller) = 0;
    virtual void setConfiguration(ContextImpl* caller,
                                  const AudioNodeValues::Configuration& configuration) = 0;
    virtual bool configurationIsReadOnly(ContextImpl* caller) = 0;
    virtual std::vector<AudioNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) = 0;
    KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_DECLARE_PROPERTY_OPERATIONS)
};

class ColorNodeImpl : public virtual NodeImpl
{
public:
    ColorNodeImpl();
    ~ColorNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_DECLARE_PROPERTY_OPERATIONS)
    virtual ColorNodeValues::Configuration getConfiguration(ContextImpl* caller) = 0;
    virtual void setConfiguration(ContextImpl* caller,
                                  const ColorNodeValues::Configuration& configuration) = 0;
    virtual bool configurationIsReadOnly(ContextImpl* caller) = 0;
    virtual std::vector<ColorNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) = 0;
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_DECLARE_PROPERTY_OPERATIONS)
};

class DepthNodeImpl : public virtual NodeImpl
{
public:
    DepthNodeImpl();
    ~DepthNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual void setConfigurationByName(ContextImpl* caller, const std::string& name) = 0;
    virtual std::uint32_t getPrvNumber(ContextImpl* caller) = 0;
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_DECLARE_PROPERTY_OPERATIONS)
    virtual DepthNodeValues::Configuration getConfiguration(ContextImpl* caller) = 0;
    virtual void setConfiguration(ContextImpl* caller,
                                  const DepthNodeValues::Configuration& configuration) = 0;
    virtual bool configurationIsReadOnly(ContextImpl* caller) = 0;
    virtual std::vector<DepthNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) = 0;
    virtual float getRange(ContextImpl* caller) = 0;
    virtual std::uint32_t getImuFwVersion(ContextImpl* caller) = 0;
    virtual std::vector<std::uint32_t> _p_getImuLedsColor(ContextImpl* caller) = 0;
    virtual void _p_setImuLedsColor(ContextImpl* caller, const std::vector<std::uint32_t>& colors) = 0;
    virtual bool imuLedsColorIsReadOnly(ContextImpl* caller) = 0;
    virtual std::vector<std::string> _p_getConfigurationList(ContextImpl* caller) = 0;
    virtual std::string _p_getConfigurationName(ContextImpl* caller) = 0;
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_DECLARE_PROPERTY_OPERATIONS)
};

class UnsupportedNodeImpl : public virtual NodeImpl
{
public:
    UnsupportedNodeImpl();
    ~UnsupportedNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual std::string _p_getReason(ContextImpl* caller) = 0;
};

} // namespace Kestravion
