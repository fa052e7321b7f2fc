// The one table of the request ids a client may send: every remote method, event-enable request and
// reserved request, with its class, its wire encodings and the failure kinds it answers.
#pragma once

#include <Kestravion/AudioNodeEvents.h>
#include <Kestravion/ColorNodeEvents.h>
#include <Kestravion/ContextEvents.h>
#include <Kestravion/DepthNodeEvents.h>
#include <Kestravion/DeviceEvents.h>
#include <Kestravion/InterfaceEvents.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace KVR {

// The class whose objects a request's target id must name. Node rows accept every kind of node and
// Interface rows every registered object; reserved requests have no target.
enum class MethodClass
{
    Context,
    Device,
    Node,
    DepthNode,
    ColorNode,
    AudioNode,
    UnsupportedNode,
    DepthSampleData,
    ColorSampleData,
    AudioSampleData,
    DepthIMUData,
    DepthButtonEventData,
    Interface,
    Reserved,
};

// Who answers an id: a method handler, the dispatcher's own body (same frame and answers as a handler),
// the event-enable step, or a reserved request.
enum class ServedBy
{
    Handler,
    Dispatcher,
    EventEnable,
    Reserved,
};

// The wire form of one argument or result. Object arguments name the parameter they fill in a lookup
// failure; every Configuration and vector form has its own entry so that one row says all the bytes.
enum class Encoding
{
    Nothing,
    Bool,
    Int32,
    UInt32,
    UInt64,
    Float,
    Enum,
    String,
    Strings,
    UInt32s,
    Floats,
    NodeArgument,
    DeviceArgument,
    ObjectReference,
    ObjectReferences,
    Pointer,
    Version,
    Acceleration,
    StereoCameraParameters,
    DepthConfiguration,
    ColorConfiguration,
    AudioConfiguration,
    DepthConfigurations,
    ColorConfigurations,
    AudioConfigurations,
};

// The failure kinds a method answers besides Transport and bad_alloc, which every method answers, and a
// failed lookup of its target or object arguments, which every method answers as Argument.
enum class Failure : unsigned
{
    None = 0,
    Argument = 1u << 0,
    InvalidOperation = 1u << 1,
    Streaming = 1u << 2,
    Configuration = 1u << 3,
    UnauthorizedAccess = 1u << 4,
    NotSupported = 1u << 5,
    IO = 1u << 6,
    Timeout = 1u << 7,
};

constexpr Failure operator|(Failure a, Failure b)
{
    return static_cast<Failure>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool answers(Failure set, Failure kind)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(kind)) != 0;
}

struct MethodRow
{
    std::int32_t id;
    MethodClass owner;
    std::string_view method;
    // The declared argument types, which tell overloads of one name apart; empty for none.
    std::string_view signature;
    ServedBy servedBy;
    // In request order, after the target id (reserved requests have no target).
    std::array<Encoding, 2> arguments;
    // After the success status -1; event-enable and reserved requests answer 0 or 1 and a message instead.
    Encoding result;
    Failure failures;
};

// Grouped by class, methods by name, as the protocol's tables list them; lookups go through findMethod().
// One row per line, so that the table reads as the table it is.
// clang-format off
inline constexpr std::array<MethodRow, 268> methodTable{{
    {Kestravion::ContextEvents::ClientConnectedEvent::eventID, MethodClass::Context, "clientConnectedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::ContextEvents::ClientDisconnectedEvent::eventID, MethodClass::Context, "clientDisconnectedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::ContextEvents::DeviceAddedEvent::eventID, MethodClass::Context, "deviceAddedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::ContextEvents::DeviceRemovedEvent::eventID, MethodClass::Context, "deviceRemovedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {343856313, MethodClass::Context, "getServerVersion", "", ServedBy::Handler, {}, Encoding::Version, Failure::InvalidOperation},
    {82291838, MethodClass::Context, "_p_getDevices", "", ServedBy::Handler, {}, Encoding::ObjectReferences, Failure::None},
    {2002673239, MethodClass::Context, "_p_getRegisteredNodes", "", ServedBy::Handler, {}, Encoding::ObjectReferences, Failure::None},
    {418236301, MethodClass::Context, "registerNode", "Node", ServedBy::Handler, {Encoding::NodeArgument}, Encoding::Nothing, Failure::Argument | Failure::Streaming | Failure::Configuration | Failure::InvalidOperation},
    {26597376, MethodClass::Context, "releaseControl", "Device", ServedBy::Handler, {Encoding::DeviceArgument}, Encoding::Nothing, Failure::Argument},
    {322906611, MethodClass::Context, "releaseControl", "Node", ServedBy::Handler, {Encoding::NodeArgument}, Encoding::Nothing, Failure::Argument},
    {445255896, MethodClass::Context, "requestControl", "Device", ServedBy::Handler, {Encoding::DeviceArgument}, Encoding::Nothing, Failure::Argument},
    {84190282, MethodClass::Context, "requestControl", "Device, int", ServedBy::Handler, {Encoding::DeviceArgument, Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::Timeout},
    {679233337, MethodClass::Context, "requestControl", "Node", ServedBy::Handler, {Encoding::NodeArgument}, Encoding::Nothing, Failure::Argument | Failure::UnauthorizedAccess},
    {1147822201, MethodClass::Context, "requestControl", "Node, int", ServedBy::Handler, {Encoding::NodeArgument, Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::UnauthorizedAccess | Failure::Timeout},
    {386801625, MethodClass::Context, "startNodes", "", ServedBy::Handler, {}, Encoding::Nothing, Failure::Configuration | Failure::Streaming | Failure::InvalidOperation},
    {1814950668, MethodClass::Context, "stopNodes", "", ServedBy::Handler, {}, Encoding::Nothing, Failure::Streaming},
    {1991484564, MethodClass::Context, "unregisterNode", "Node", ServedBy::Handler, {Encoding::NodeArgument}, Encoding::Nothing, Failure::Argument | Failure::Streaming},
    {1086882974, MethodClass::Device, "getCapabilities", "", ServedBy::Handler, {}, Encoding::Enum, Failure::InvalidOperation},
    {707844889, MethodClass::Device, "getModel", "", ServedBy::Handler, {}, Encoding::Enum, Failure::InvalidOperation},
    {1608752723, MethodClass::Device, "getOverheated", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1235159519, MethodClass::Device, "getOverheating", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1210693994, MethodClass::Device, "getStereoCameraParameters", "", ServedBy::Handler, {}, Encoding::StereoCameraParameters, Failure::InvalidOperation},
    {296759580, MethodClass::Device, "getTofControllerVersion", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {611637568, MethodClass::Device, "getUsbBackendVersion", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {Kestravion::DeviceEvents::NodeAddedEvent::eventID, MethodClass::Device, "nodeAddedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::DeviceEvents::NodeRemovedEvent::eventID, MethodClass::Device, "nodeRemovedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {1620618300, MethodClass::Device, "_p_getNodes", "", ServedBy::Handler, {}, Encoding::ObjectReferences, Failure::InvalidOperation},
    {648304989, MethodClass::Device, "_p_getSerialNumber", "", ServedBy::Handler, {}, Encoding::String, Failure::InvalidOperation},
    {1395604176, MethodClass::Node, "getMediaInterface", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1126297897, MethodClass::Node, "getPID", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {690786178, MethodClass::Node, "getRevision", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1202490779, MethodClass::Node, "getVID", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1854219502, MethodClass::Node, "_p_getSerialNumber", "", ServedBy::Handler, {}, Encoding::String, Failure::InvalidOperation},
    {Kestravion::DepthNodeEvents::ButtonPressedEvent::eventID, MethodClass::DepthNode, "buttonPressedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::DepthNodeEvents::ButtonReleasedEvent::eventID, MethodClass::DepthNode, "buttonReleasedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {770957430, MethodClass::DepthNode, "confidenceThresholdIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1442833688, MethodClass::DepthNode, "configurationIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {903948330, MethodClass::DepthNode, "coordinateSystemTypeIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1197607953, MethodClass::DepthNode, "depthMap3PlanesIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {425055924, MethodClass::DepthNode, "depthMapFloatingPoint3PlanesIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {87357284, MethodClass::DepthNode, "enableAccelerometerIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1958633700, MethodClass::DepthNode, "enableConfidenceMapIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1874468756, MethodClass::DepthNode, "enableDenoisingIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1079616761, MethodClass::DepthNode, "enableDepthMapFloatingPointIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {427377187, MethodClass::DepthNode, "enableDepthMapIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1600821963, MethodClass::DepthNode, "enableFilter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1183382730, MethodClass::DepthNode, "enableFilter2IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {117842698, MethodClass::DepthNode, "enableFilter3IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {775763593, MethodClass::DepthNode, "enableFilter4IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {606577742, MethodClass::DepthNode, "enableFilter8IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1705606030, MethodClass::DepthNode, "enableFilter9IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1249426017, MethodClass::DepthNode, "enablePhaseMapIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1175015562, MethodClass::DepthNode, "enableUvMapIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1575678509, MethodClass::DepthNode, "enableVerticesFloatingPointIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {2078124950, MethodClass::DepthNode, "enableVerticesIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {999398998, MethodClass::DepthNode, "filter1Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {578025559, MethodClass::DepthNode, "filter1Parameter2IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1677535127, MethodClass::DepthNode, "filter1Parameter3IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1254502932, MethodClass::DepthNode, "filter1Parameter4IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1083120821, MethodClass::DepthNode, "filter2Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1599446827, MethodClass::DepthNode, "filter3Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1186461994, MethodClass::DepthNode, "filter3Parameter2IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {121186026, MethodClass::DepthNode, "filter3Parameter3IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {917641587, MethodClass::DepthNode, "filter4Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {28906686, MethodClass::DepthNode, "filter8Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {509843232, MethodClass::DepthNode, "filter9Parameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {125956385, MethodClass::DepthNode, "filter9Parameter2IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1175400161, MethodClass::DepthNode, "filter9Parameter3IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1865694050, MethodClass::DepthNode, "filter9Parameter4IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {983265315, MethodClass::DepthNode, "get_noFan", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1705822817, MethodClass::DepthNode, "getConfidenceThreshold", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {931173247, MethodClass::DepthNode, "getConfiguration", "", ServedBy::Handler, {}, Encoding::DepthConfiguration, Failure::InvalidOperation},
    {843620974, MethodClass::DepthNode, "getCoordinateSystemType", "", ServedBy::Handler, {}, Encoding::Enum, Failure::InvalidOperation},
    {1226746393, MethodClass::DepthNode, "getDepthMap3Planes", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1504945127, MethodClass::DepthNode, "getDepthMapFloatingPoint3Planes", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1910083707, MethodClass::DepthNode, "getEnableAccelerometer", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1172074199, MethodClass::DepthNode, "getEnableConfidenceMap", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1555596034, MethodClass::DepthNode, "getEnableDenoising", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {2011529048, MethodClass::DepthNode, "getEnableDepthMap", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {104764638, MethodClass::DepthNode, "getEnableDepthMapFloatingPoint", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {466175608, MethodClass::DepthNode, "getEnableFilter1", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {46143426, MethodClass::DepthNode, "getEnableFilter2", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1975986004, MethodClass::DepthNode, "getEnableFilter3", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1805890295, MethodClass::DepthNode, "getEnableFilter4", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1645608668, MethodClass::DepthNode, "getEnableFilter8", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {353553994, MethodClass::DepthNode, "getEnableFilter9", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1711535290, MethodClass::DepthNode, "getEnablePhaseMap", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1342820706, MethodClass::DepthNode, "getEnableUvMap", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1941532724, MethodClass::DepthNode, "getEnableVertices", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {464291731, MethodClass::DepthNode, "getEnableVerticesFloatingPoint", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1872299162, MethodClass::DepthNode, "getFilter1Parameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1989170464, MethodClass::DepthNode, "getFilter1Parameter2", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {26699190, MethodClass::DepthNode, "getFilter1Parameter3", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {536080405, MethodClass::DepthNode, "getFilter1Parameter4", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1987797659, MethodClass::DepthNode, "getFilter2Parameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {938851675, MethodClass::DepthNode, "getFilter3Parameter1", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {788327649, MethodClass::DepthNode, "getFilter3Parameter2", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {1509678199, MethodClass::DepthNode, "getFilter3Parameter3", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {516860120, MethodClass::DepthNode, "getFilter4Parameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {349452831, MethodClass::DepthNode, "getFilter8Parameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1432020447, MethodClass::DepthNode, "getFilter9Parameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1280554085, MethodClass::DepthNode, "getFilter9Parameter2", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {995394803, MethodClass::DepthNode, "getFilter9Parameter3", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {623907152, MethodClass::DepthNode, "getFilter9Parameter4", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {278373193, MethodClass::DepthNode, "getHighSensitivityMode", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1795809719, MethodClass::DepthNode, "getHighSensitivityModeParameter1", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1912647693, MethodClass::DepthNode, "getHighSensitivityModeParameter2", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1054063517, MethodClass::DepthNode, "getIlluminationLevel", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1352920765, MethodClass::DepthNode, "getImuFwVersion", "", ServedBy::Handler, {}, Encoding::UInt32, Failure::InvalidOperation},
    {537899742, MethodClass::DepthNode, "getPrvNumber", "", ServedBy::Handler, {}, Encoding::UInt32, Failure::InvalidOperation},
    {1996381683, MethodClass::DepthNode, "getRange", "", ServedBy::Handler, {}, Encoding::Float, Failure::IO | Failure::InvalidOperation},
    {1868091128, MethodClass::DepthNode, "highSensitivityModeIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {244560045, MethodClass::DepthNode, "highSensitivityModeParameter1IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {393336492, MethodClass::DepthNode, "highSensitivityModeParameter2IsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1936700997, MethodClass::DepthNode, "illuminationLevelIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1368176516, MethodClass::DepthNode, "imuLedsColorIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {Kestravion::DepthNodeEvents::NewSampleReceived2Event::eventID, MethodClass::DepthNode, "newSampleReceived2Event", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::DepthNodeEvents::NewSampleReceivedEvent::eventID, MethodClass::DepthNode, "newSampleReceivedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {1553570208, MethodClass::DepthNode, "_noFanIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {678701243, MethodClass::DepthNode, "_p_getConfigurationList", "", ServedBy::Handler, {}, Encoding::Strings, Failure::InvalidOperation | Failure::NotSupported},
    {849325733, MethodClass::DepthNode, "_p_getConfigurationName", "", ServedBy::Dispatcher, {}, Encoding::String, Failure::InvalidOperation | Failure::NotSupported},
    {1716746841, MethodClass::DepthNode, "_p_getConfigurations", "", ServedBy::Handler, {}, Encoding::DepthConfigurations, Failure::InvalidOperation},
    {86302781, MethodClass::DepthNode, "_p_getImuLedsColor", "", ServedBy::Handler, {}, Encoding::UInt32s, Failure::InvalidOperation},
    {317045399, MethodClass::DepthNode, "_p_setImuLedsColor", "KVR::Vector<unsigned int>", ServedBy::Handler, {Encoding::UInt32s}, Encoding::Nothing, Failure::Argument | Failure::IO | Failure::InvalidOperation | Failure::NotSupported | Failure::UnauthorizedAccess},
    {358747209, MethodClass::DepthNode, "set_noFan", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1661578184, MethodClass::DepthNode, "setConfidenceThreshold", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {224203376, MethodClass::DepthNode, "setConfiguration", "DepthNode::Configuration", ServedBy::Handler, {Encoding::DepthConfiguration}, Encoding::Nothing, Failure::Argument | Failure::Configuration | Failure::InvalidOperation | Failure::Streaming | Failure::UnauthorizedAccess},
    {63507848, MethodClass::DepthNode, "setConfigurationByName", "const char*", ServedBy::Dispatcher, {Encoding::String}, Encoding::Nothing, Failure::Argument | Failure::Configuration | Failure::InvalidOperation | Failure::NotSupported | Failure::Streaming | Failure::UnauthorizedAccess},
    {864499601, MethodClass::DepthNode, "setCoordinateSystemType", "CoordinateSystemType", ServedBy::Handler, {Encoding::Enum}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1724509514, MethodClass::DepthNode, "setDepthMap3Planes", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {956303730, MethodClass::DepthNode, "setDepthMapFloatingPoint3Planes", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {1330160644, MethodClass::DepthNode, "setEnableAccelerometer", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::NotSupported},
    {402603263, MethodClass::DepthNode, "setEnableConfidenceMap", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {223193882, MethodClass::DepthNode, "setEnableDenoising", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {756284730, MethodClass::DepthNode, "setEnableDepthMap", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {1642810103, MethodClass::DepthNode, "setEnableDepthMapFloatingPoint", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {951287882, MethodClass::DepthNode, "setEnableFilter1", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {989150739, MethodClass::DepthNode, "setEnableFilter2", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {993481764, MethodClass::DepthNode, "setEnableFilter3", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1048068769, MethodClass::DepthNode, "setEnableFilter4", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {929217477, MethodClass::DepthNode, "setEnableFilter8", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {916509170, MethodClass::DepthNode, "setEnableFilter9", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {993077018, MethodClass::DepthNode, "setEnablePhaseMap", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {1911049905, MethodClass::DepthNode, "setEnableUvMap", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {1961148508, MethodClass::DepthNode, "setEnableVertices", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {545433587, MethodClass::DepthNode, "setEnableVerticesFloatingPoint", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {195448351, MethodClass::DepthNode, "setFilter1Parameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {165736518, MethodClass::DepthNode, "setFilter1Parameter2", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {136485489, MethodClass::DepthNode, "setFilter1Parameter3", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {225283316, MethodClass::DepthNode, "setFilter1Parameter4", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {913056465, MethodClass::DepthNode, "setFilter2Parameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {2068178629, MethodClass::DepthNode, "setFilter3Parameter1", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {2030262428, MethodClass::DepthNode, "setFilter3Parameter2", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1753100090, MethodClass::DepthNode, "setFilter3Parameter3", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {378141964, MethodClass::DepthNode, "setFilter4Parameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {204686583, MethodClass::DepthNode, "setFilter8Parameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1369808242, MethodClass::DepthNode, "setFilter9Parameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1130118842, MethodClass::DepthNode, "setFilter9Parameter2", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1117672589, MethodClass::DepthNode, "setFilter9Parameter3", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {1204896264, MethodClass::DepthNode, "setFilter9Parameter4", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::UnauthorizedAccess},
    {171583909, MethodClass::DepthNode, "setHighSensitivityMode", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::NotSupported | Failure::Streaming | Failure::UnauthorizedAccess},
    {956662445, MethodClass::DepthNode, "setHighSensitivityModeParameter1", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::NotSupported | Failure::UnauthorizedAccess},
    {994262260, MethodClass::DepthNode, "setHighSensitivityModeParameter2", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::NotSupported | Failure::UnauthorizedAccess},
    {523839375, MethodClass::DepthNode, "setIlluminationLevel", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::Argument | Failure::InvalidOperation | Failure::NotSupported | Failure::UnauthorizedAccess},
    {913363476, MethodClass::ColorNode, "brightnessIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {512074954, MethodClass::ColorNode, "configurationIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {39302048, MethodClass::ColorNode, "contrastIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1299934391, MethodClass::ColorNode, "enableColorMapIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1751377787, MethodClass::ColorNode, "enableCompressedDataIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1593401685, MethodClass::ColorNode, "exposureAutoIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {2005756422, MethodClass::ColorNode, "exposureAutoPriorityIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {2058838473, MethodClass::ColorNode, "exposureIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {54383320, MethodClass::ColorNode, "gainIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1606247976, MethodClass::ColorNode, "gammaIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1512152920, MethodClass::ColorNode, "getBrightness", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {867348768, MethodClass::ColorNode, "getConfiguration", "", ServedBy::Handler, {}, Encoding::ColorConfiguration, Failure::InvalidOperation},
    {1487409131, MethodClass::ColorNode, "getContrast", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {2113963200, MethodClass::ColorNode, "getEnableColorMap", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1609619847, MethodClass::ColorNode, "getEnableCompressedData", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1114250286, MethodClass::ColorNode, "getExposure", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {206879735, MethodClass::ColorNode, "getExposureAuto", "", ServedBy::Handler, {}, Encoding::Enum, Failure::InvalidOperation},
    {1341625440, MethodClass::ColorNode, "getExposureAutoPriority", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1476579318, MethodClass::ColorNode, "getGain", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {489566438, MethodClass::ColorNode, "getGamma", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {98040625, MethodClass::ColorNode, "getHue", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {696116275, MethodClass::ColorNode, "getSaturation", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {807079192, MethodClass::ColorNode, "getSharpness", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {1039812034, MethodClass::ColorNode, "getWhiteBalance", "", ServedBy::Handler, {}, Encoding::Int32, Failure::InvalidOperation},
    {684999859, MethodClass::ColorNode, "getWhiteBalanceAuto", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1076431708, MethodClass::ColorNode, "hueIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {Kestravion::ColorNodeEvents::NewSampleReceived2Event::eventID, MethodClass::ColorNode, "newSampleReceived2Event", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::ColorNodeEvents::NewSampleReceivedEvent::eventID, MethodClass::ColorNode, "newSampleReceivedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {495125534, MethodClass::ColorNode, "_p_getConfigurations", "", ServedBy::Handler, {}, Encoding::ColorConfigurations, Failure::InvalidOperation},
    {983479894, MethodClass::ColorNode, "saturationIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {788473802, MethodClass::ColorNode, "setBrightness", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1563172865, MethodClass::ColorNode, "setConfiguration", "ColorNode::Configuration", ServedBy::Handler, {Encoding::ColorConfiguration}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::Streaming | Failure::InvalidOperation},
    {733510940, MethodClass::ColorNode, "setContrast", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1055186777, MethodClass::ColorNode, "setEnableColorMap", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {1300681055, MethodClass::ColorNode, "setEnableCompressedData", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::InvalidOperation},
    {428573963, MethodClass::ColorNode, "setExposure", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {651723864, MethodClass::ColorNode, "setExposureAuto", "ExposureAuto", ServedBy::Handler, {Encoding::Enum}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1423186270, MethodClass::ColorNode, "setExposureAutoPriority", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Configuration | Failure::InvalidOperation},
    {1243778091, MethodClass::ColorNode, "setGain", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1921713716, MethodClass::ColorNode, "setGamma", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1727023214, MethodClass::ColorNode, "setHue", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1864486478, MethodClass::ColorNode, "setSaturation", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1904687558, MethodClass::ColorNode, "setSharpness", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1762680277, MethodClass::ColorNode, "setWhiteBalance", "int", ServedBy::Handler, {Encoding::Int32}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {44384695, MethodClass::ColorNode, "setWhiteBalanceAuto", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Configuration | Failure::InvalidOperation},
    {1925669964, MethodClass::ColorNode, "sharpnessIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1864978958, MethodClass::ColorNode, "whiteBalanceAutoIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {936542603, MethodClass::ColorNode, "whiteBalanceIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1333243570, MethodClass::AudioNode, "configurationIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {38401475, MethodClass::AudioNode, "getConfiguration", "", ServedBy::Handler, {}, Encoding::AudioConfiguration, Failure::InvalidOperation},
    {436367352, MethodClass::AudioNode, "getInputMixerLevel", "", ServedBy::Handler, {}, Encoding::Float, Failure::InvalidOperation},
    {1189528650, MethodClass::AudioNode, "getMute", "", ServedBy::Handler, {}, Encoding::Bool, Failure::InvalidOperation},
    {1078079486, MethodClass::AudioNode, "inputMixerLevelIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1633977233, MethodClass::AudioNode, "muteIsReadOnly", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {Kestravion::AudioNodeEvents::NewSampleReceived2Event::eventID, MethodClass::AudioNode, "newSampleReceived2Event", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {Kestravion::AudioNodeEvents::NewSampleReceivedEvent::eventID, MethodClass::AudioNode, "newSampleReceivedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {615599256, MethodClass::AudioNode, "_p_getConfigurations", "", ServedBy::Handler, {}, Encoding::AudioConfigurations, Failure::InvalidOperation},
    {341987511, MethodClass::AudioNode, "setConfiguration", "AudioNode::Configuration", ServedBy::Dispatcher, {Encoding::AudioConfiguration}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::Streaming | Failure::InvalidOperation},
    {1305415389, MethodClass::AudioNode, "setInputMixerLevel", "float", ServedBy::Handler, {Encoding::Float}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {38957947, MethodClass::AudioNode, "setMute", "bool", ServedBy::Handler, {Encoding::Bool}, Encoding::Nothing, Failure::UnauthorizedAccess | Failure::Argument | Failure::Configuration | Failure::InvalidOperation},
    {1894425782, MethodClass::UnsupportedNode, "_p_getReason", "", ServedBy::Handler, {}, Encoding::String, Failure::InvalidOperation},
    {186482516, MethodClass::DepthSampleData, "getAcceleration", "", ServedBy::Handler, {}, Encoding::Acceleration, Failure::None},
    {1945607415, MethodClass::DepthSampleData, "getActiveLasers", "", ServedBy::Handler, {}, Encoding::UInt32, Failure::None},
    {2046406831, MethodClass::DepthSampleData, "getCaptureConfiguration", "", ServedBy::Handler, {}, Encoding::DepthConfiguration, Failure::None},
    {1530037195, MethodClass::DepthSampleData, "getConfidenceMap", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {1126649608, MethodClass::DepthSampleData, "getCoordinateSystemType", "", ServedBy::Handler, {}, Encoding::Enum, Failure::None},
    {1131715288, MethodClass::DepthSampleData, "getCumulativeDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {1928869799, MethodClass::DepthSampleData, "getDepthMap", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {854014929, MethodClass::DepthSampleData, "getDepthMapFloatingPoint", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {1732053672, MethodClass::DepthSampleData, "getDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {180674367, MethodClass::DepthSampleData, "getImuData", "", ServedBy::Handler, {}, Encoding::ObjectReference, Failure::None},
    {1662958661, MethodClass::DepthSampleData, "getPhaseMap", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {1564024713, MethodClass::DepthSampleData, "getStereoCameraParameters", "", ServedBy::Handler, {}, Encoding::StereoCameraParameters, Failure::None},
    {1492070180, MethodClass::DepthSampleData, "getTimeOfArrival", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {150263157, MethodClass::DepthSampleData, "getTimeOfCapture", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {1481074378, MethodClass::DepthSampleData, "getUvMap", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {1990473931, MethodClass::DepthSampleData, "getVertices", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {796207260, MethodClass::DepthSampleData, "getVerticesFloatingPoint", "", ServedBy::Dispatcher, {}, Encoding::Pointer, Failure::None},
    {147529055, MethodClass::DepthSampleData, "_p_getCaptureConfigurationName", "", ServedBy::Dispatcher, {}, Encoding::String, Failure::None},
    {217254398, MethodClass::DepthSampleData, "_p_getExposureHistogram", "", ServedBy::Handler, {}, Encoding::UInt32s, Failure::None},
    {1807829102, MethodClass::ColorSampleData, "getCaptureConfiguration", "", ServedBy::Dispatcher, {}, Encoding::ColorConfiguration, Failure::None},
    {138988625, MethodClass::ColorSampleData, "getColorMap", "", ServedBy::Handler, {}, Encoding::Pointer, Failure::None},
    {1547166928, MethodClass::ColorSampleData, "getCompressedData", "", ServedBy::Handler, {}, Encoding::Pointer, Failure::None},
    {1627805823, MethodClass::ColorSampleData, "getCumulativeDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {1143013164, MethodClass::ColorSampleData, "getDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {821683869, MethodClass::ColorSampleData, "getTimeOfArrival", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {1625431244, MethodClass::ColorSampleData, "getTimeOfCapture", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {695965322, MethodClass::AudioSampleData, "getAudioData", "", ServedBy::Handler, {}, Encoding::Pointer, Failure::None},
    {1556837374, MethodClass::AudioSampleData, "getCaptureConfiguration", "", ServedBy::Handler, {}, Encoding::AudioConfiguration, Failure::None},
    {1450728150, MethodClass::AudioSampleData, "getCumulativeDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {1237707018, MethodClass::AudioSampleData, "getDroppedSampleCount", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {1861676441, MethodClass::AudioSampleData, "getTimeOfArrival", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {1055725512, MethodClass::AudioSampleData, "getTimeOfCapture", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {412539016, MethodClass::DepthIMUData, "getAccuracy", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {785963859, MethodClass::DepthIMUData, "getDataType", "", ServedBy::Handler, {}, Encoding::Enum, Failure::None},
    {797158946, MethodClass::DepthIMUData, "getLastError", "", ServedBy::Handler, {}, Encoding::Int32, Failure::None},
    {1542190464, MethodClass::DepthIMUData, "isValid", "", ServedBy::Handler, {}, Encoding::Bool, Failure::None},
    {1492798398, MethodClass::DepthIMUData, "_p_getValues", "", ServedBy::Dispatcher, {}, Encoding::Floats, Failure::None},
    {367846431, MethodClass::DepthButtonEventData, "getButtonID", "", ServedBy::Handler, {}, Encoding::Enum, Failure::None},
    {715943838, MethodClass::DepthButtonEventData, "getTimeOfArrival", "", ServedBy::Handler, {}, Encoding::UInt64, Failure::None},
    {Kestravion::InterfaceEvents::PropertyChangedEvent::eventID, MethodClass::Interface, "propertyChangedEvent", "", ServedBy::EventEnable, {Encoding::Bool}, Encoding::Nothing, Failure::None},
    {-1, MethodClass::Reserved, "acquire", "", ServedBy::Reserved, {Encoding::Int32}, Encoding::Nothing, Failure::None},
    {-2, MethodClass::Reserved, "release", "", ServedBy::Reserved, {Encoding::Int32}, Encoding::Nothing, Failure::None},
    {-3, MethodClass::Reserved, "setMainLoopRunning", "", ServedBy::Reserved, {Encoding::Bool}, Encoding::Nothing, Failure::None},
}};
// clang-format on

namespace MethodTableDetail {

struct IndexEntry
{
    std::int32_t id;
    std::size_t row;
};

// The table's ids in ascending order with their rows, for a binary search by id.
constexpr std::array<IndexEntry, methodTable.size()> sortedIndex()
{
    std::array<IndexEntry, methodTable.size()> index{};
    for (std::size_t i = 0; i < methodTable.size(); ++i)
        index[i] = {methodTable[i].id, i};
    std::sort(index.begin(), index.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.id < b.id; });
    return index;
}

inline constexpr std::array<IndexEntry, methodTable.size()> index = sortedIndex();

} // namespace MethodTableDetail

// Whether a row's requests run in the handler frame (OperationFrame.h), bound to an operation.
constexpr bool servedByHandler(const MethodRow& row)
{
    return row.servedBy == ServedBy::Handler || row.servedBy == ServedBy::Dispatcher;
}

// The row of an id; null for an id outside the table.
constexpr const MethodRow* findMethod(std::int32_t id)
{
    const auto& index = MethodTableDetail::index;
    const auto found = std::lower_bound(
            index.begin(), index.end(), id,
            [](const MethodTableDetail::IndexEntry& entry, std::int32_t key) { return entry.id < key; });
    if (found == index.end() || found->id != id)
        return nullptr;
    return &methodTable[found->row];
}

// The id of a method by class, name and, where the name is overloaded, declared argument types. Stubs and
// handlers take their ids from here at compile time, so a name that is missing or ambiguous does not
// compile.
consteval std::int32_t methodID(MethodClass owner, std::string_view method, std::string_view signature = {})
{
    const MethodRow* found = nullptr;
    for (const MethodRow& row : methodTable) {
        if (row.owner != owner || row.method != method || (!signature.empty() && row.signature != signature))
            continue;
        if (found)
            throw "method name is overloaded: give its argument types";
        found = &row;
    }
    if (!found)
        throw "no such method in the table";
    return found->id;
}

} // namespace KVR
