// Every method a client may call, request by request: each id reaches the operation it names, with the
// connection's context as the caller and the arguments as sent, and its reply carries the results in the
// protocol's layout. The requests and replies are laid down here field by field, from the layouts of the
// protocol's handler tables and not from the method table, so that a handler bound to the wrong operation
// or encoding shows.
#include "ipc/dispatch/Dispatcher.h"

#include "foundation/counting/SmartPtr.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "support/FakeObjects.h"
#include "support/WarningLog.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KVR {
namespace {

using namespace Kestravion;
using Test::Answers;
using Test::Call;
using Test::CallLog;
using Test::Fake;
using Test::Lifetimes;
using Test::make;
using Test::TestContext;

using Bytes = Test::WireBytes;

// The type ids a client decodes object references with.
constexpr std::int32_t colorNodeType = 2;
constexpr std::int32_t depthNodeType = 14;
constexpr std::int32_t deviceType = 17;
constexpr std::int32_t imuDataType = 23;

constexpr std::int32_t getDevicesID = 82291838;

// What follows the target id in a request.
enum class Request
{
    Nothing,
    Bool,
    Int32,
    Float,
    Enum,
    String,
    UInt32s,
    DepthConfiguration,
    ColorConfiguration,
    AudioConfiguration,
    Node,
    NodeAndTimeout,
    Device,
    DeviceAndTimeout,
};

// What follows the success status in a reply. Enumerations that an operation returns as int32 travel as
// Int32; the two typed ones have their own answers.
enum class Reply
{
    Nothing,
    Bool,
    Int32,
    UInt32,
    UInt64,
    Float,
    CoordinateSystemType,
    ExposureAuto,
    String,
    Strings,
    UInt32s,
    Floats,
    Version,
    Acceleration,
    StereoCameraParameters,
    DepthConfiguration,
    ColorConfiguration,
    AudioConfiguration,
    DepthConfigurations,
    ColorConfigurations,
    AudioConfigurations,
    Pointer,
    ImuData,
    Nodes,
    Devices,
};

struct Case
{
    std::int32_t id;
    // The class of object the request is sent to; the fixture sent one recording object of each.
    MethodClass target;
    // The operation the request must reach, as the recording objects name it.
    const char* operation;
    Request request;
    Reply reply;
};

// One row per method id that a handler serves, in the order of the protocol's tables.
// clang-format off
constexpr Case cases[] = {
    {82291838, MethodClass::Context, "Context::getDevices", Request::Nothing, Reply::Devices},
    {2002673239, MethodClass::Context, "Context::getRegisteredNodes", Request::Nothing, Reply::Nodes},
    {343856313, MethodClass::Context, "Context::getServerVersion", Request::Nothing, Reply::Version},
    {418236301, MethodClass::Context, "Context::registerNode", Request::Node, Reply::Nothing},
    {26597376, MethodClass::Context, "Context::releaseControl", Request::Device, Reply::Nothing},
    {322906611, MethodClass::Context, "Context::releaseControl", Request::Node, Reply::Nothing},
    {445255896, MethodClass::Context, "Context::requestControl", Request::Device, Reply::Nothing},
    {84190282, MethodClass::Context, "Context::requestControl", Request::DeviceAndTimeout, Reply::Nothing},
    {679233337, MethodClass::Context, "Context::requestControl", Request::Node, Reply::Nothing},
    {1147822201, MethodClass::Context, "Context::requestControl", Request::NodeAndTimeout, Reply::Nothing},
    {386801625, MethodClass::Context, "Context::startNodes", Request::Nothing, Reply::Nothing},
    {1814950668, MethodClass::Context, "Context::stopNodes", Request::Nothing, Reply::Nothing},
    {1991484564, MethodClass::Context, "Context::unregisterNode", Request::Node, Reply::Nothing},
    {495125534, MethodClass::ColorNode, "ColorNode::_p_getConfigurations", Request::Nothing, Reply::ColorConfigurations},
    {913363476, MethodClass::ColorNode, "ColorNode::brightnessIsReadOnly", Request::Nothing, Reply::Bool},
    {512074954, MethodClass::ColorNode, "ColorNode::configurationIsReadOnly", Request::Nothing, Reply::Bool},
    {39302048, MethodClass::ColorNode, "ColorNode::contrastIsReadOnly", Request::Nothing, Reply::Bool},
    {1299934391, MethodClass::ColorNode, "ColorNode::enableColorMapIsReadOnly", Request::Nothing, Reply::Bool},
    {1751377787, MethodClass::ColorNode, "ColorNode::enableCompressedDataIsReadOnly", Request::Nothing, Reply::Bool},
    {1593401685, MethodClass::ColorNode, "ColorNode::exposureAutoIsReadOnly", Request::Nothing, Reply::Bool},
    {2005756422, MethodClass::ColorNode, "ColorNode::exposureAutoPriorityIsReadOnly", Request::Nothing, Reply::Bool},
    {2058838473, MethodClass::ColorNode, "ColorNode::exposureIsReadOnly", Request::Nothing, Reply::Bool},
    {54383320, MethodClass::ColorNode, "ColorNode::gainIsReadOnly", Request::Nothing, Reply::Bool},
    {1606247976, MethodClass::ColorNode, "ColorNode::gammaIsReadOnly", Request::Nothing, Reply::Bool},
    {1512152920, MethodClass::ColorNode, "ColorNode::getBrightness", Request::Nothing, Reply::Int32},
    {867348768, MethodClass::ColorNode, "ColorNode::getConfiguration", Request::Nothing, Reply::ColorConfiguration},
    {1487409131, MethodClass::ColorNode, "ColorNode::getContrast", Request::Nothing, Reply::Int32},
    {2113963200, MethodClass::ColorNode, "ColorNode::getEnableColorMap", Request::Nothing, Reply::Bool},
    {1609619847, MethodClass::ColorNode, "ColorNode::getEnableCompressedData", Request::Nothing, Reply::Bool},
    {1114250286, MethodClass::ColorNode, "ColorNode::getExposure", Request::Nothing, Reply::Int32},
    {206879735, MethodClass::ColorNode, "ColorNode::getExposureAuto", Request::Nothing, Reply::ExposureAuto},
    {1341625440, MethodClass::ColorNode, "ColorNode::getExposureAutoPriority", Request::Nothing, Reply::Bool},
    {1476579318, MethodClass::ColorNode, "ColorNode::getGain", Request::Nothing, Reply::Int32},
    {489566438, MethodClass::ColorNode, "ColorNode::getGamma", Request::Nothing, Reply::Int32},
    {98040625, MethodClass::ColorNode, "ColorNode::getHue", Request::Nothing, Reply::Int32},
    {696116275, MethodClass::ColorNode, "ColorNode::getSaturation", Request::Nothing, Reply::Int32},
    {807079192, MethodClass::ColorNode, "ColorNode::getSharpness", Request::Nothing, Reply::Int32},
    {1039812034, MethodClass::ColorNode, "ColorNode::getWhiteBalance", Request::Nothing, Reply::Int32},
    {684999859, MethodClass::ColorNode, "ColorNode::getWhiteBalanceAuto", Request::Nothing, Reply::Bool},
    {1076431708, MethodClass::ColorNode, "ColorNode::hueIsReadOnly", Request::Nothing, Reply::Bool},
    {983479894, MethodClass::ColorNode, "ColorNode::saturationIsReadOnly", Request::Nothing, Reply::Bool},
    {788473802, MethodClass::ColorNode, "ColorNode::setBrightness", Request::Int32, Reply::Nothing},
    {1563172865, MethodClass::ColorNode, "ColorNode::setConfiguration", Request::ColorConfiguration, Reply::Nothing},
    {733510940, MethodClass::ColorNode, "ColorNode::setContrast", Request::Int32, Reply::Nothing},
    {1055186777, MethodClass::ColorNode, "ColorNode::setEnableColorMap", Request::Bool, Reply::Nothing},
    {1300681055, MethodClass::ColorNode, "ColorNode::setEnableCompressedData", Request::Bool, Reply::Nothing},
    {428573963, MethodClass::ColorNode, "ColorNode::setExposure", Request::Int32, Reply::Nothing},
    {651723864, MethodClass::ColorNode, "ColorNode::setExposureAuto", Request::Enum, Reply::Nothing},
    {1423186270, MethodClass::ColorNode, "ColorNode::setExposureAutoPriority", Request::Bool, Reply::Nothing},
    {1243778091, MethodClass::ColorNode, "ColorNode::setGain", Request::Int32, Reply::Nothing},
    {1921713716, MethodClass::ColorNode, "ColorNode::setGamma", Request::Int32, Reply::Nothing},
    {1727023214, MethodClass::ColorNode, "ColorNode::setHue", Request::Int32, Reply::Nothing},
    {1864486478, MethodClass::ColorNode, "ColorNode::setSaturation", Request::Int32, Reply::Nothing},
    {1904687558, MethodClass::ColorNode, "ColorNode::setSharpness", Request::Int32, Reply::Nothing},
    {1762680277, MethodClass::ColorNode, "ColorNode::setWhiteBalance", Request::Int32, Reply::Nothing},
    {44384695, MethodClass::ColorNode, "ColorNode::setWhiteBalanceAuto", Request::Bool, Reply::Nothing},
    {1925669964, MethodClass::ColorNode, "ColorNode::sharpnessIsReadOnly", Request::Nothing, Reply::Bool},
    {1864978958, MethodClass::ColorNode, "ColorNode::whiteBalanceAutoIsReadOnly", Request::Nothing, Reply::Bool},
    {936542603, MethodClass::ColorNode, "ColorNode::whiteBalanceIsReadOnly", Request::Nothing, Reply::Bool},
    {1553570208, MethodClass::DepthNode, "DepthNode::_noFanIsReadOnly", Request::Nothing, Reply::Bool},
    {678701243, MethodClass::DepthNode, "DepthNode::_p_getConfigurationList", Request::Nothing, Reply::Strings},
    {849325733, MethodClass::DepthNode, "DepthNode::_p_getConfigurationName", Request::Nothing, Reply::String},
    {1716746841, MethodClass::DepthNode, "DepthNode::_p_getConfigurations", Request::Nothing, Reply::DepthConfigurations},
    {86302781, MethodClass::DepthNode, "DepthNode::_p_getImuLedsColor", Request::Nothing, Reply::UInt32s},
    {317045399, MethodClass::DepthNode, "DepthNode::_p_setImuLedsColor", Request::UInt32s, Reply::Nothing},
    {770957430, MethodClass::DepthNode, "DepthNode::confidenceThresholdIsReadOnly", Request::Nothing, Reply::Bool},
    {1442833688, MethodClass::DepthNode, "DepthNode::configurationIsReadOnly", Request::Nothing, Reply::Bool},
    {903948330, MethodClass::DepthNode, "DepthNode::coordinateSystemTypeIsReadOnly", Request::Nothing, Reply::Bool},
    {1197607953, MethodClass::DepthNode, "DepthNode::depthMap3PlanesIsReadOnly", Request::Nothing, Reply::Bool},
    {425055924, MethodClass::DepthNode, "DepthNode::depthMapFloatingPoint3PlanesIsReadOnly", Request::Nothing, Reply::Bool},
    {87357284, MethodClass::DepthNode, "DepthNode::enableAccelerometerIsReadOnly", Request::Nothing, Reply::Bool},
    {1958633700, MethodClass::DepthNode, "DepthNode::enableConfidenceMapIsReadOnly", Request::Nothing, Reply::Bool},
    {1874468756, MethodClass::DepthNode, "DepthNode::enableDenoisingIsReadOnly", Request::Nothing, Reply::Bool},
    {1079616761, MethodClass::DepthNode, "DepthNode::enableDepthMapFloatingPointIsReadOnly", Request::Nothing, Reply::Bool},
    {427377187, MethodClass::DepthNode, "DepthNode::enableDepthMapIsReadOnly", Request::Nothing, Reply::Bool},
    {1249426017, MethodClass::DepthNode, "DepthNode::enablePhaseMapIsReadOnly", Request::Nothing, Reply::Bool},
    {1175015562, MethodClass::DepthNode, "DepthNode::enableUvMapIsReadOnly", Request::Nothing, Reply::Bool},
    {1575678509, MethodClass::DepthNode, "DepthNode::enableVerticesFloatingPointIsReadOnly", Request::Nothing, Reply::Bool},
    {2078124950, MethodClass::DepthNode, "DepthNode::enableVerticesIsReadOnly", Request::Nothing, Reply::Bool},
    {1705822817, MethodClass::DepthNode, "DepthNode::getConfidenceThreshold", Request::Nothing, Reply::Int32},
    {931173247, MethodClass::DepthNode, "DepthNode::getConfiguration", Request::Nothing, Reply::DepthConfiguration},
    {843620974, MethodClass::DepthNode, "DepthNode::getCoordinateSystemType", Request::Nothing, Reply::CoordinateSystemType},
    {1226746393, MethodClass::DepthNode, "DepthNode::getDepthMap3Planes", Request::Nothing, Reply::Bool},
    {1504945127, MethodClass::DepthNode, "DepthNode::getDepthMapFloatingPoint3Planes", Request::Nothing, Reply::Bool},
    {1910083707, MethodClass::DepthNode, "DepthNode::getEnableAccelerometer", Request::Nothing, Reply::Bool},
    {1172074199, MethodClass::DepthNode, "DepthNode::getEnableConfidenceMap", Request::Nothing, Reply::Bool},
    {1555596034, MethodClass::DepthNode, "DepthNode::getEnableDenoising", Request::Nothing, Reply::Bool},
    {2011529048, MethodClass::DepthNode, "DepthNode::getEnableDepthMap", Request::Nothing, Reply::Bool},
    {104764638, MethodClass::DepthNode, "DepthNode::getEnableDepthMapFloatingPoint", Request::Nothing, Reply::Bool},
    {1711535290, MethodClass::DepthNode, "DepthNode::getEnablePhaseMap", Request::Nothing, Reply::Bool},
    {1342820706, MethodClass::DepthNode, "DepthNode::getEnableUvMap", Request::Nothing, Reply::Bool},
    {1941532724, MethodClass::DepthNode, "DepthNode::getEnableVertices", Request::Nothing, Reply::Bool},
    {464291731, MethodClass::DepthNode, "DepthNode::getEnableVerticesFloatingPoint", Request::Nothing, Reply::Bool},
    {278373193, MethodClass::DepthNode, "DepthNode::getHighSensitivityMode", Request::Nothing, Reply::Int32},
    {1795809719, MethodClass::DepthNode, "DepthNode::getHighSensitivityModeParameter1", Request::Nothing, Reply::Int32},
    {1912647693, MethodClass::DepthNode, "DepthNode::getHighSensitivityModeParameter2", Request::Nothing, Reply::Int32},
    {1054063517, MethodClass::DepthNode, "DepthNode::getIlluminationLevel", Request::Nothing, Reply::Int32},
    {1352920765, MethodClass::DepthNode, "DepthNode::getImuFwVersion", Request::Nothing, Reply::UInt32},
    {537899742, MethodClass::DepthNode, "DepthNode::getPrvNumber", Request::Nothing, Reply::UInt32},
    {1996381683, MethodClass::DepthNode, "DepthNode::getRange", Request::Nothing, Reply::Float},
    {983265315, MethodClass::DepthNode, "DepthNode::get_noFan", Request::Nothing, Reply::Bool},
    {1868091128, MethodClass::DepthNode, "DepthNode::highSensitivityModeIsReadOnly", Request::Nothing, Reply::Bool},
    {244560045, MethodClass::DepthNode, "DepthNode::highSensitivityModeParameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {393336492, MethodClass::DepthNode, "DepthNode::highSensitivityModeParameter2IsReadOnly", Request::Nothing, Reply::Bool},
    {1936700997, MethodClass::DepthNode, "DepthNode::illuminationLevelIsReadOnly", Request::Nothing, Reply::Bool},
    {1368176516, MethodClass::DepthNode, "DepthNode::imuLedsColorIsReadOnly", Request::Nothing, Reply::Bool},
    {1661578184, MethodClass::DepthNode, "DepthNode::setConfidenceThreshold", Request::Int32, Reply::Nothing},
    {224203376, MethodClass::DepthNode, "DepthNode::setConfiguration", Request::DepthConfiguration, Reply::Nothing},
    {63507848, MethodClass::DepthNode, "DepthNode::setConfigurationByName", Request::String, Reply::Nothing},
    {864499601, MethodClass::DepthNode, "DepthNode::setCoordinateSystemType", Request::Enum, Reply::Nothing},
    {1724509514, MethodClass::DepthNode, "DepthNode::setDepthMap3Planes", Request::Bool, Reply::Nothing},
    {956303730, MethodClass::DepthNode, "DepthNode::setDepthMapFloatingPoint3Planes", Request::Bool, Reply::Nothing},
    {1330160644, MethodClass::DepthNode, "DepthNode::setEnableAccelerometer", Request::Bool, Reply::Nothing},
    {402603263, MethodClass::DepthNode, "DepthNode::setEnableConfidenceMap", Request::Bool, Reply::Nothing},
    {223193882, MethodClass::DepthNode, "DepthNode::setEnableDenoising", Request::Bool, Reply::Nothing},
    {756284730, MethodClass::DepthNode, "DepthNode::setEnableDepthMap", Request::Bool, Reply::Nothing},
    {1642810103, MethodClass::DepthNode, "DepthNode::setEnableDepthMapFloatingPoint", Request::Bool, Reply::Nothing},
    {993077018, MethodClass::DepthNode, "DepthNode::setEnablePhaseMap", Request::Bool, Reply::Nothing},
    {1911049905, MethodClass::DepthNode, "DepthNode::setEnableUvMap", Request::Bool, Reply::Nothing},
    {1961148508, MethodClass::DepthNode, "DepthNode::setEnableVertices", Request::Bool, Reply::Nothing},
    {545433587, MethodClass::DepthNode, "DepthNode::setEnableVerticesFloatingPoint", Request::Bool, Reply::Nothing},
    {171583909, MethodClass::DepthNode, "DepthNode::setHighSensitivityMode", Request::Int32, Reply::Nothing},
    {956662445, MethodClass::DepthNode, "DepthNode::setHighSensitivityModeParameter1", Request::Int32, Reply::Nothing},
    {994262260, MethodClass::DepthNode, "DepthNode::setHighSensitivityModeParameter2", Request::Int32, Reply::Nothing},
    {523839375, MethodClass::DepthNode, "DepthNode::setIlluminationLevel", Request::Int32, Reply::Nothing},
    {358747209, MethodClass::DepthNode, "DepthNode::set_noFan", Request::Bool, Reply::Nothing},
    {1600821963, MethodClass::DepthNode, "DepthNode::enableFilter1IsReadOnly", Request::Nothing, Reply::Bool},
    {1183382730, MethodClass::DepthNode, "DepthNode::enableFilter2IsReadOnly", Request::Nothing, Reply::Bool},
    {117842698, MethodClass::DepthNode, "DepthNode::enableFilter3IsReadOnly", Request::Nothing, Reply::Bool},
    {775763593, MethodClass::DepthNode, "DepthNode::enableFilter4IsReadOnly", Request::Nothing, Reply::Bool},
    {606577742, MethodClass::DepthNode, "DepthNode::enableFilter8IsReadOnly", Request::Nothing, Reply::Bool},
    {1705606030, MethodClass::DepthNode, "DepthNode::enableFilter9IsReadOnly", Request::Nothing, Reply::Bool},
    {999398998, MethodClass::DepthNode, "DepthNode::filter1Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {578025559, MethodClass::DepthNode, "DepthNode::filter1Parameter2IsReadOnly", Request::Nothing, Reply::Bool},
    {1677535127, MethodClass::DepthNode, "DepthNode::filter1Parameter3IsReadOnly", Request::Nothing, Reply::Bool},
    {1254502932, MethodClass::DepthNode, "DepthNode::filter1Parameter4IsReadOnly", Request::Nothing, Reply::Bool},
    {1083120821, MethodClass::DepthNode, "DepthNode::filter2Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {1599446827, MethodClass::DepthNode, "DepthNode::filter3Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {1186461994, MethodClass::DepthNode, "DepthNode::filter3Parameter2IsReadOnly", Request::Nothing, Reply::Bool},
    {121186026, MethodClass::DepthNode, "DepthNode::filter3Parameter3IsReadOnly", Request::Nothing, Reply::Bool},
    {917641587, MethodClass::DepthNode, "DepthNode::filter4Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {28906686, MethodClass::DepthNode, "DepthNode::filter8Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {509843232, MethodClass::DepthNode, "DepthNode::filter9Parameter1IsReadOnly", Request::Nothing, Reply::Bool},
    {125956385, MethodClass::DepthNode, "DepthNode::filter9Parameter2IsReadOnly", Request::Nothing, Reply::Bool},
    {1175400161, MethodClass::DepthNode, "DepthNode::filter9Parameter3IsReadOnly", Request::Nothing, Reply::Bool},
    {1865694050, MethodClass::DepthNode, "DepthNode::filter9Parameter4IsReadOnly", Request::Nothing, Reply::Bool},
    {466175608, MethodClass::DepthNode, "DepthNode::getEnableFilter1", Request::Nothing, Reply::Bool},
    {46143426, MethodClass::DepthNode, "DepthNode::getEnableFilter2", Request::Nothing, Reply::Bool},
    {1975986004, MethodClass::DepthNode, "DepthNode::getEnableFilter3", Request::Nothing, Reply::Bool},
    {1805890295, MethodClass::DepthNode, "DepthNode::getEnableFilter4", Request::Nothing, Reply::Bool},
    {1645608668, MethodClass::DepthNode, "DepthNode::getEnableFilter8", Request::Nothing, Reply::Bool},
    {353553994, MethodClass::DepthNode, "DepthNode::getEnableFilter9", Request::Nothing, Reply::Bool},
    {1872299162, MethodClass::DepthNode, "DepthNode::getFilter1Parameter1", Request::Nothing, Reply::Int32},
    {1989170464, MethodClass::DepthNode, "DepthNode::getFilter1Parameter2", Request::Nothing, Reply::Int32},
    {26699190, MethodClass::DepthNode, "DepthNode::getFilter1Parameter3", Request::Nothing, Reply::Int32},
    {536080405, MethodClass::DepthNode, "DepthNode::getFilter1Parameter4", Request::Nothing, Reply::Int32},
    {1987797659, MethodClass::DepthNode, "DepthNode::getFilter2Parameter1", Request::Nothing, Reply::Int32},
    {938851675, MethodClass::DepthNode, "DepthNode::getFilter3Parameter1", Request::Nothing, Reply::Float},
    {788327649, MethodClass::DepthNode, "DepthNode::getFilter3Parameter2", Request::Nothing, Reply::Float},
    {1509678199, MethodClass::DepthNode, "DepthNode::getFilter3Parameter3", Request::Nothing, Reply::Int32},
    {516860120, MethodClass::DepthNode, "DepthNode::getFilter4Parameter1", Request::Nothing, Reply::Int32},
    {349452831, MethodClass::DepthNode, "DepthNode::getFilter8Parameter1", Request::Nothing, Reply::Int32},
    {1432020447, MethodClass::DepthNode, "DepthNode::getFilter9Parameter1", Request::Nothing, Reply::Int32},
    {1280554085, MethodClass::DepthNode, "DepthNode::getFilter9Parameter2", Request::Nothing, Reply::Float},
    {995394803, MethodClass::DepthNode, "DepthNode::getFilter9Parameter3", Request::Nothing, Reply::Float},
    {623907152, MethodClass::DepthNode, "DepthNode::getFilter9Parameter4", Request::Nothing, Reply::Float},
    {951287882, MethodClass::DepthNode, "DepthNode::setEnableFilter1", Request::Bool, Reply::Nothing},
    {989150739, MethodClass::DepthNode, "DepthNode::setEnableFilter2", Request::Bool, Reply::Nothing},
    {993481764, MethodClass::DepthNode, "DepthNode::setEnableFilter3", Request::Bool, Reply::Nothing},
    {1048068769, MethodClass::DepthNode, "DepthNode::setEnableFilter4", Request::Bool, Reply::Nothing},
    {929217477, MethodClass::DepthNode, "DepthNode::setEnableFilter8", Request::Bool, Reply::Nothing},
    {916509170, MethodClass::DepthNode, "DepthNode::setEnableFilter9", Request::Bool, Reply::Nothing},
    {195448351, MethodClass::DepthNode, "DepthNode::setFilter1Parameter1", Request::Int32, Reply::Nothing},
    {165736518, MethodClass::DepthNode, "DepthNode::setFilter1Parameter2", Request::Int32, Reply::Nothing},
    {136485489, MethodClass::DepthNode, "DepthNode::setFilter1Parameter3", Request::Int32, Reply::Nothing},
    {225283316, MethodClass::DepthNode, "DepthNode::setFilter1Parameter4", Request::Int32, Reply::Nothing},
    {913056465, MethodClass::DepthNode, "DepthNode::setFilter2Parameter1", Request::Int32, Reply::Nothing},
    {2068178629, MethodClass::DepthNode, "DepthNode::setFilter3Parameter1", Request::Float, Reply::Nothing},
    {2030262428, MethodClass::DepthNode, "DepthNode::setFilter3Parameter2", Request::Float, Reply::Nothing},
    {1753100090, MethodClass::DepthNode, "DepthNode::setFilter3Parameter3", Request::Int32, Reply::Nothing},
    {378141964, MethodClass::DepthNode, "DepthNode::setFilter4Parameter1", Request::Int32, Reply::Nothing},
    {204686583, MethodClass::DepthNode, "DepthNode::setFilter8Parameter1", Request::Int32, Reply::Nothing},
    {1369808242, MethodClass::DepthNode, "DepthNode::setFilter9Parameter1", Request::Int32, Reply::Nothing},
    {1130118842, MethodClass::DepthNode, "DepthNode::setFilter9Parameter2", Request::Float, Reply::Nothing},
    {1117672589, MethodClass::DepthNode, "DepthNode::setFilter9Parameter3", Request::Float, Reply::Nothing},
    {1204896264, MethodClass::DepthNode, "DepthNode::setFilter9Parameter4", Request::Float, Reply::Nothing},
    {1620618300, MethodClass::Device, "Device::_p_getNodes", Request::Nothing, Reply::Nodes},
    {648304989, MethodClass::Device, "Device::_p_getSerialNumber", Request::Nothing, Reply::String},
    {1086882974, MethodClass::Device, "Device::getCapabilities", Request::Nothing, Reply::Int32},
    {707844889, MethodClass::Device, "Device::getModel", Request::Nothing, Reply::Int32},
    {1608752723, MethodClass::Device, "Device::getOverheated", Request::Nothing, Reply::Bool},
    {1235159519, MethodClass::Device, "Device::getOverheating", Request::Nothing, Reply::Bool},
    {1210693994, MethodClass::Device, "Device::getStereoCameraParameters", Request::Nothing, Reply::StereoCameraParameters},
    {296759580, MethodClass::Device, "Device::getTofControllerVersion", Request::Nothing, Reply::Int32},
    {611637568, MethodClass::Device, "Device::getUsbBackendVersion", Request::Nothing, Reply::Int32},
    {1854219502, MethodClass::Node, "Node::_p_getSerialNumber", Request::Nothing, Reply::String},
    {1395604176, MethodClass::Node, "Node::getMediaInterface", Request::Nothing, Reply::Int32},
    {1126297897, MethodClass::Node, "Node::getPID", Request::Nothing, Reply::Int32},
    {690786178, MethodClass::Node, "Node::getRevision", Request::Nothing, Reply::Int32},
    {1202490779, MethodClass::Node, "Node::getVID", Request::Nothing, Reply::Int32},
    {1894425782, MethodClass::UnsupportedNode, "UnsupportedNode::_p_getReason", Request::Nothing, Reply::String},
    {615599256, MethodClass::AudioNode, "AudioNode::_p_getConfigurations", Request::Nothing, Reply::AudioConfigurations},
    {1333243570, MethodClass::AudioNode, "AudioNode::configurationIsReadOnly", Request::Nothing, Reply::Bool},
    {38401475, MethodClass::AudioNode, "AudioNode::getConfiguration", Request::Nothing, Reply::AudioConfiguration},
    {436367352, MethodClass::AudioNode, "AudioNode::getInputMixerLevel", Request::Nothing, Reply::Float},
    {1189528650, MethodClass::AudioNode, "AudioNode::getMute", Request::Nothing, Reply::Bool},
    {1078079486, MethodClass::AudioNode, "AudioNode::inputMixerLevelIsReadOnly", Request::Nothing, Reply::Bool},
    {1633977233, MethodClass::AudioNode, "AudioNode::muteIsReadOnly", Request::Nothing, Reply::Bool},
    {341987511, MethodClass::AudioNode, "AudioNode::setConfiguration", Request::AudioConfiguration, Reply::Nothing},
    {1305415389, MethodClass::AudioNode, "AudioNode::setInputMixerLevel", Request::Float, Reply::Nothing},
    {38957947, MethodClass::AudioNode, "AudioNode::setMute", Request::Bool, Reply::Nothing},
    {147529055, MethodClass::DepthSampleData, "Depth::SampleData::_p_getCaptureConfigurationName", Request::Nothing, Reply::String},
    {217254398, MethodClass::DepthSampleData, "Depth::SampleData::_p_getExposureHistogram", Request::Nothing, Reply::UInt32s},
    {186482516, MethodClass::DepthSampleData, "Depth::SampleData::getAcceleration", Request::Nothing, Reply::Acceleration},
    {1945607415, MethodClass::DepthSampleData, "Depth::SampleData::getActiveLasers", Request::Nothing, Reply::UInt32},
    {2046406831, MethodClass::DepthSampleData, "Depth::SampleData::getCaptureConfiguration", Request::Nothing, Reply::DepthConfiguration},
    {1530037195, MethodClass::DepthSampleData, "Depth::SampleData::getConfidenceMap", Request::Nothing, Reply::Pointer},
    {1126649608, MethodClass::DepthSampleData, "Depth::SampleData::getCoordinateSystemType", Request::Nothing, Reply::Int32},
    {1131715288, MethodClass::DepthSampleData, "Depth::SampleData::getCumulativeDroppedSampleCount", Request::Nothing, Reply::Int32},
    {1928869799, MethodClass::DepthSampleData, "Depth::SampleData::getDepthMap", Request::Nothing, Reply::Pointer},
    {854014929, MethodClass::DepthSampleData, "Depth::SampleData::getDepthMapFloatingPoint", Request::Nothing, Reply::Pointer},
    {1732053672, MethodClass::DepthSampleData, "Depth::SampleData::getDroppedSampleCount", Request::Nothing, Reply::Int32},
    {180674367, MethodClass::DepthSampleData, "Depth::SampleData::getImuData", Request::Nothing, Reply::ImuData},
    {1662958661, MethodClass::DepthSampleData, "Depth::SampleData::getPhaseMap", Request::Nothing, Reply::Pointer},
    {1564024713, MethodClass::DepthSampleData, "Depth::SampleData::getStereoCameraParameters", Request::Nothing, Reply::StereoCameraParameters},
    {1492070180, MethodClass::DepthSampleData, "Depth::SampleData::getTimeOfArrival", Request::Nothing, Reply::UInt64},
    {150263157, MethodClass::DepthSampleData, "Depth::SampleData::getTimeOfCapture", Request::Nothing, Reply::UInt64},
    {1481074378, MethodClass::DepthSampleData, "Depth::SampleData::getUvMap", Request::Nothing, Reply::Pointer},
    {1990473931, MethodClass::DepthSampleData, "Depth::SampleData::getVertices", Request::Nothing, Reply::Pointer},
    {796207260, MethodClass::DepthSampleData, "Depth::SampleData::getVerticesFloatingPoint", Request::Nothing, Reply::Pointer},
    {1807829102, MethodClass::ColorSampleData, "Color::SampleData::getCaptureConfiguration", Request::Nothing, Reply::ColorConfiguration},
    {138988625, MethodClass::ColorSampleData, "Color::SampleData::getColorMap", Request::Nothing, Reply::Pointer},
    {1547166928, MethodClass::ColorSampleData, "Color::SampleData::getCompressedData", Request::Nothing, Reply::Pointer},
    {1627805823, MethodClass::ColorSampleData, "Color::SampleData::getCumulativeDroppedSampleCount", Request::Nothing, Reply::Int32},
    {1143013164, MethodClass::ColorSampleData, "Color::SampleData::getDroppedSampleCount", Request::Nothing, Reply::Int32},
    {821683869, MethodClass::ColorSampleData, "Color::SampleData::getTimeOfArrival", Request::Nothing, Reply::UInt64},
    {1625431244, MethodClass::ColorSampleData, "Color::SampleData::getTimeOfCapture", Request::Nothing, Reply::UInt64},
    {695965322, MethodClass::AudioSampleData, "Audio::SampleData::getAudioData", Request::Nothing, Reply::Pointer},
    {1556837374, MethodClass::AudioSampleData, "Audio::SampleData::getCaptureConfiguration", Request::Nothing, Reply::AudioConfiguration},
    {1450728150, MethodClass::AudioSampleData, "Audio::SampleData::getCumulativeDroppedSampleCount", Request::Nothing, Reply::Int32},
    {1237707018, MethodClass::AudioSampleData, "Audio::SampleData::getDroppedSampleCount", Request::Nothing, Reply::Int32},
    {1861676441, MethodClass::AudioSampleData, "Audio::SampleData::getTimeOfArrival", Request::Nothing, Reply::UInt64},
    {1055725512, MethodClass::AudioSampleData, "Audio::SampleData::getTimeOfCapture", Request::Nothing, Reply::UInt64},
    {1492798398, MethodClass::DepthIMUData, "Depth::IMUData::_p_getValues", Request::Nothing, Reply::Floats},
    {412539016, MethodClass::DepthIMUData, "Depth::IMUData::getAccuracy", Request::Nothing, Reply::Int32},
    {785963859, MethodClass::DepthIMUData, "Depth::IMUData::getDataType", Request::Nothing, Reply::Int32},
    {797158946, MethodClass::DepthIMUData, "Depth::IMUData::getLastError", Request::Nothing, Reply::Int32},
    {1542190464, MethodClass::DepthIMUData, "Depth::IMUData::isValid", Request::Nothing, Reply::Bool},
    {367846431, MethodClass::DepthButtonEventData, "Depth::ButtonEventData::getButtonID", Request::Nothing, Reply::Int32},
    {715943838, MethodClass::DepthButtonEventData, "Depth::ButtonEventData::getTimeOfArrival", Request::Nothing, Reply::UInt64},
};
// clang-format on

// What follows an id outside the table: the bytes of the request whose id it flips, so that a server that
// served the id would find a request it could read.
enum class Flipped
{
    Nothing,
    Handler,
    EventEnable,
    ReservedInstance,
    ReservedBool,
};

struct OutsideCase
{
    std::int32_t id;
    Flipped flips;
};

// The ids of the rows no handler serves: the event-enable requests and the reserved requests.
constexpr std::int32_t eventIDs[] = {1070997556, 527425199,  613068074,  340945156, 1584375673,
                                     1159327330, 2094150127, 851730627,  123348788, 1100777822,
                                     1863918457, 978122521,  1811625764, 58638239,  706056286};
constexpr OutsideCase reservedRows[] = {
        {-1, Flipped::ReservedInstance}, {-2, Flipped::ReservedInstance}, {-3, Flipped::ReservedBool}};

// Every id outside the table that a client out of step may send, in one list: 0, the flips of the reserved
// requests (1, 2 and 3), and every other id of the protocol's tables with its sign flipped, taken from the
// lists above, not from the method table, which the coverage test below holds them against.
constexpr std::size_t outsideCount = 1 + std::size(reservedRows) + std::size(cases) + std::size(eventIDs);
constexpr std::array<OutsideCase, outsideCount> outsideCases = [] {
    std::array<OutsideCase, outsideCount> all{};
    std::size_t next = 0;
    all[next++] = {0, Flipped::Nothing};
    for (const OutsideCase& reserved : reservedRows)
        all[next++] = {-reserved.id, reserved.flips};
    for (const Case& c : cases)
        all[next++] = {-c.id, Flipped::Handler};
    for (const std::int32_t id : eventIDs)
        all[next++] = {-id, Flipped::EventEnable};
    return all;
}();

// Distinctive argument values, written into requests and expected in the calls.
constexpr bool boolArgument = true;
constexpr std::int32_t int32Argument = -123456789;
constexpr float floatArgument = 2.75f;
constexpr std::int32_t enumArgument = 3;
constexpr std::int32_t timeoutArgument = 2500;
const std::string stringArgument = "long-range-30";
const std::vector<std::uint32_t> uint32sArgument{0xFF0000, 0x00FF00, 7};
const DepthNodeValues::Configuration depthConfigurationArgument{
        FRAME_FORMAT_VGA, 45, DepthNodeValues::CAMERA_MODE_LONG_RANGE, true};
const ColorNodeValues::Configuration colorConfigurationArgument{
        FRAME_FORMAT_SVGA, 24, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG};
const AudioNodeValues::Configuration audioConfigurationArgument{1, 24, 44100};

void writeDepthConfiguration(Bytes& bytes, const DepthNodeValues::Configuration& c)
{
    bytes.i32(c.frameFormat).i32(c.framerate).i32(c.mode).flag(c.saturation);
}

void writeColorConfiguration(Bytes& bytes, const ColorNodeValues::Configuration& c)
{
    bytes.i32(c.frameFormat).i32(c.framerate).i32(c.powerLineFrequency).i32(c.compression);
}

void writeAudioConfiguration(Bytes& bytes, const AudioNodeValues::Configuration& c)
{
    bytes.i32(c.channels).i32(c.bitsPerSample).i32(c.sampleRate);
}

void writeIntrinsics(Bytes& bytes, const IntrinsicParameters& p)
{
    bytes.i32(p.width).i32(p.height);
    for (const float value : {p.fx, p.fy, p.cx, p.cy, p.k1, p.k2, p.k3, p.p1, p.p2})
        bytes.f32(value);
}

// A connection's context (id 0) that sent its client one recording object of every target class and the
// node and device that object arguments name; all record into one log.
class HandlerTable : public testing::Test
{
protected:
    HandlerTable()
        : context(make<TestContext>())
    {
        EXPECT_EQ(context->getObjectID(context), 0);
        context->decref();
        context->recordInto(&log);
        targets[MethodClass::Context] = 0;
        deviceTarget = add<Fake<DeviceImpl>>(MethodClass::Device);
        add<Fake<NodeImpl>>(MethodClass::Node);
        depthNodeTarget = add<Fake<DepthNodeImpl>>(MethodClass::DepthNode);
        colorNodeTarget = add<Fake<ColorNodeImpl>>(MethodClass::ColorNode);
        add<Fake<AudioNodeImpl>>(MethodClass::AudioNode);
        add<Fake<UnsupportedNodeImpl>>(MethodClass::UnsupportedNode);
        add<Fake<Depth::SampleDataImpl>>(MethodClass::DepthSampleData);
        add<Fake<Color::SampleDataImpl>>(MethodClass::ColorSampleData);
        add<Fake<Audio::SampleDataImpl>>(MethodClass::AudioSampleData);
        imuDataTarget = add<Fake<Depth::IMUDataImpl>>(MethodClass::DepthIMUData);
        add<Fake<Depth::ButtonEventDataImpl>>(MethodClass::DepthButtonEventData);
        argumentNode = registered(make<Fake<DepthNodeImpl>>(&lifetimes));
        argumentDevice = registered(make<Fake<DeviceImpl>>(&lifetimes));
        log.label(argumentNode.object, "argument node");
        log.label(argumentDevice.object, "argument device");

        references = {{deviceTarget.object, {deviceType, deviceTarget.id}},
                      {depthNodeTarget.object, {depthNodeType, depthNodeTarget.id}},
                      {colorNodeTarget.object, {colorNodeType, colorNodeTarget.id}},
                      {imuDataTarget.object, {imuDataType, imuDataTarget.id}}};
        log.answers.nodes = {shared<NodeImpl>(depthNodeTarget.object),
                             shared<NodeImpl>(colorNodeTarget.object)};
        log.answers.devices = {shared<DeviceImpl>(deviceTarget.object)};
        log.answers.imuData = shared<Depth::IMUDataImpl>(imuDataTarget.object);
    }

    ~HandlerTable() override
    {
        log.answers = {};
        context->invalidate();
        context->detachSelf();
        context->decref();
    }

    template <typename T>
    struct Sent
    {
        T* object = nullptr;
        std::int32_t id = -1;
    };

    // The object, registered with the count a client's handle holds; the registry keeps it alive.
    template <typename T>
    Sent<T> registered(T* object)
    {
        object->recordInto(&log);
        const std::int32_t id = context->getObjectID(object);
        object->decref();
        return {object, id};
    }

    template <typename T>
    Sent<T> add(MethodClass target)
    {
        const Sent<T> sent = registered(make<T>(&lifetimes));
        targets[target] = sent.id;
        return sent;
    }

    // One more reference on an object, for a result to hand out.
    template <typename T, typename U>
    static Utils::SmartPtr<T> shared(U* object)
    {
        object->incref();
        return Utils::SmartPtr<T>(object);
    }

    std::vector<unsigned char> dispatch(const Bytes& request)
    {
        Utils::BinaryWriter writer;
        writer.write(request.bytes().data(), request.size());
        const Utils::ByteArray reply = dispatchRequest(context, writer.toByteArray());
        return {reply.data(), reply.data() + reply.size()};
    }

    // The request's arguments after the target id, and the text the operation must record for them.
    std::string writeArguments(Bytes& bytes, Request request) const
    {
        switch (request) {
        case Request::Nothing:
            return "";
        case Request::Bool:
            bytes.flag(boolArgument);
            return CallLog::describe(boolArgument);
        case Request::Int32:
            bytes.i32(int32Argument);
            return CallLog::describe(int32Argument);
        case Request::Float:
            bytes.f32(floatArgument);
            return CallLog::describe(floatArgument);
        case Request::Enum:
            bytes.i32(enumArgument);
            return "enum " + std::to_string(enumArgument);
        case Request::String:
            bytes.text(stringArgument);
            return CallLog::describe(stringArgument);
        case Request::UInt32s:
            bytes.i32(static_cast<std::int32_t>(uint32sArgument.size()));
            for (const std::uint32_t value : uint32sArgument)
                bytes.i32(static_cast<std::int32_t>(value));
            return CallLog::describe(uint32sArgument);
        case Request::DepthConfiguration:
            writeDepthConfiguration(bytes, depthConfigurationArgument);
            return CallLog::describe(depthConfigurationArgument);
        case Request::ColorConfiguration:
            writeColorConfiguration(bytes, colorConfigurationArgument);
            return CallLog::describe(colorConfigurationArgument);
        case Request::AudioConfiguration:
            writeAudioConfiguration(bytes, audioConfigurationArgument);
            return CallLog::describe(audioConfigurationArgument);
        case Request::Node:
            bytes.i32(argumentNode.id);
            return "argument node";
        case Request::NodeAndTimeout:
            bytes.i32(argumentNode.id).i32(timeoutArgument);
            return "argument node, " + std::to_string(timeoutArgument);
        case Request::Device:
            bytes.i32(argumentDevice.id);
            return "argument device";
        case Request::DeviceAndTimeout:
            bytes.i32(argumentDevice.id).i32(timeoutArgument);
            return "argument device, " + std::to_string(timeoutArgument);
        }
        return "";
    }

    // The reply to a call that answered the log's answers.
    Bytes expectedReply(Reply reply) const
    {
        const Answers& a = log.answers;
        Bytes bytes;
        bytes.i32(-1);
        switch (reply) {
        case Reply::Nothing:
            break;
        case Reply::Bool:
            bytes.flag(a.flag);
            break;
        case Reply::Int32:
            bytes.i32(a.int32);
            break;
        case Reply::UInt32:
            bytes.i32(static_cast<std::int32_t>(a.uint32));
            break;
        case Reply::UInt64:
            bytes.u64(a.uint64);
            break;
        case Reply::Float:
            bytes.f32(a.real);
            break;
        case Reply::CoordinateSystemType:
            bytes.i32(a.coordinateSystemType);
            break;
        case Reply::ExposureAuto:
            bytes.i32(a.exposureAuto);
            break;
        case Reply::String:
            bytes.text(a.text);
            break;
        case Reply::Strings:
            bytes.i32(static_cast<std::int32_t>(a.texts.size()));
            for (const std::string& text : a.texts)
                bytes.text(text);
            break;
        case Reply::UInt32s:
            bytes.i32(static_cast<std::int32_t>(a.uint32s.size()));
            for (const std::uint32_t value : a.uint32s)
                bytes.i32(static_cast<std::int32_t>(value));
            break;
        case Reply::Floats:
            bytes.i32(static_cast<std::int32_t>(a.reals.size()));
            for (const float value : a.reals)
                bytes.f32(value);
            break;
        case Reply::Version:
            bytes.i32(a.version.major).i32(a.version.minor).i32(a.version.patch).i32(a.version.build);
            break;
        case Reply::Acceleration:
            bytes.f32(a.acceleration.x).f32(a.acceleration.y).f32(a.acceleration.z);
            break;
        case Reply::StereoCameraParameters: {
            const StereoCameraParameters& p = a.stereoCameraParameters;
            writeIntrinsics(bytes, p.depthIntrinsics);
            writeIntrinsics(bytes, p.colorIntrinsics);
            const ExtrinsicParameters& e = p.extrinsics;
            for (const float value :
                 {e.r11, e.r12, e.r13, e.r21, e.r22, e.r23, e.r31, e.r32, e.r33, e.t1, e.t2, e.t3})
                bytes.f32(value);
            break;
        }
        case Reply::DepthConfiguration:
            writeDepthConfiguration(bytes, a.depthConfiguration);
            break;
        case Reply::ColorConfiguration:
            writeColorConfiguration(bytes, a.colorConfiguration);
            break;
        case Reply::AudioConfiguration:
            writeAudioConfiguration(bytes, a.audioConfiguration);
            break;
        case Reply::DepthConfigurations:
            bytes.i32(static_cast<std::int32_t>(a.depthConfigurations.size()));
            for (const auto& c : a.depthConfigurations)
                writeDepthConfiguration(bytes, c);
            break;
        case Reply::ColorConfigurations:
            bytes.i32(static_cast<std::int32_t>(a.colorConfigurations.size()));
            for (const auto& c : a.colorConfigurations)
                writeColorConfiguration(bytes, c);
            break;
        case Reply::AudioConfigurations:
            bytes.i32(static_cast<std::int32_t>(a.audioConfigurations.size()));
            for (const auto& c : a.audioConfigurations)
                writeAudioConfiguration(bytes, c);
            break;
        case Reply::Pointer:
            if (a.pointer.set)
                bytes.map(a.pointer.segment, a.pointer.index, a.pointer.offset, a.pointer.size,
                          a.pointer.bufferSize);
            else
                bytes.noMap();
            break;
        case Reply::ImuData:
            writeReference(bytes, a.imuData.get());
            break;
        case Reply::Nodes:
            bytes.i32(static_cast<std::int32_t>(a.nodes.size()));
            for (const auto& node : a.nodes)
                writeReference(bytes, node.get());
            break;
        case Reply::Devices:
            bytes.i32(static_cast<std::int32_t>(a.devices.size()));
            for (const auto& device : a.devices)
                writeReference(bytes, device.get());
            break;
        }
        return bytes;
    }

    // An object result the fixture sent: the type id of its public class and its id.
    void writeReference(Bytes& bytes, const InterfaceImpl* object) const
    {
        const auto& [typeID, id] = references.at(object);
        bytes.object(typeID, id);
    }

    // Sends a case's request; checks the one call it made and returns the reply.
    std::vector<unsigned char> run(const Case& c)
    {
        Bytes request;
        request.i32(c.id).i32(targets.at(c.target));
        const std::string arguments = writeArguments(request, c.request);
        std::vector<unsigned char> reply;
        try {
            reply = dispatch(request);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "the request ended the connection: " << failure.what();
        }
        EXPECT_EQ(log.takeCalls(), (std::vector<Call>{{c.operation, context, arguments}}));
        return reply;
    }

    Lifetimes lifetimes;
    CallLog log;
    TestContext* context;
    std::map<MethodClass, std::int32_t> targets;
    // The type id and instance id of each object that a list or object result may hold.
    std::map<const InterfaceImpl*, std::pair<std::int32_t, std::int32_t>> references;
    Sent<Fake<DeviceImpl>> deviceTarget;
    Sent<Fake<DepthNodeImpl>> depthNodeTarget;
    Sent<Fake<ColorNodeImpl>> colorNodeTarget;
    Sent<Fake<Depth::IMUDataImpl>> imuDataTarget;
    Sent<Fake<DepthNodeImpl>> argumentNode;
    Sent<Fake<DeviceImpl>> argumentDevice;
};

TEST_F(HandlerTable, EveryMethodReachesItsOperationAndAnswersItsResults)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " (" << c.id << ")");
        EXPECT_EQ(run(c), expectedReply(c.reply).bytes());
    }
}

// A method row that a handler serves but that this table does not list would go untested.
TEST(HandlerTableCoverage, EveryServedMethodHasACase)
{
    std::set<std::int32_t> listed;
    for (const Case& c : cases)
        EXPECT_TRUE(listed.insert(c.id).second) << c.id << " is listed twice";
    for (const MethodRow& row : methodTable) {
        EXPECT_EQ(listed.count(row.id) == 1, servedByHandler(row)) << row.method << " (" << row.id << ")";
    }
}

const Case& caseOf(std::int32_t id)
{
    for (const Case& c : cases) {
        if (c.id == id)
            return c;
    }
    throw std::logic_error("no case for method id " + std::to_string(id));
}

// An id outside the table is answered with the empty reply whatever follows it, reaches no operation and
// leaves the connection to the next request.
TEST_F(HandlerTable, EveryIdOutsideTheTableGetsTheEmptyReply)
{
    for (const OutsideCase& outside : outsideCases) {
        SCOPED_TRACE(testing::Message() << "id " << outside.id);
        Bytes request;
        request.i32(outside.id);
        switch (outside.flips) {
        case Flipped::Nothing:
            request.i32(0);
            break;
        case Flipped::Handler: {
            const Case& flipped = caseOf(-outside.id);
            request.i32(targets.at(flipped.target));
            writeArguments(request, flipped.request);
            break;
        }
        case Flipped::EventEnable:
            request.i32(0).flag(true);
            break;
        case Flipped::ReservedInstance:
            request.i32(0);
            break;
        case Flipped::ReservedBool:
            request.flag(true);
            break;
        }
        std::vector<unsigned char> reply{0xEE};
        try {
            reply = dispatch(request);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "the request ended the connection: " << failure.what();
        }
        EXPECT_EQ(reply, std::vector<unsigned char>{});
        EXPECT_EQ(log.takeCalls(), std::vector<Call>{});
    }
    EXPECT_EQ(run(caseOf(343856313)), expectedReply(Reply::Version).bytes());
}

// The list of ids outside the table holds the flip of every row and 0, and nothing the table holds.
TEST(HandlerTableCoverage, EveryRowsFlippedIdIsOutsideTheTableAndListed)
{
    std::set<std::int32_t> listed;
    for (const OutsideCase& outside : outsideCases) {
        EXPECT_TRUE(listed.insert(outside.id).second) << outside.id << " is listed twice";
        EXPECT_EQ(findMethod(outside.id), nullptr) << outside.id << " is in the table";
    }
    for (const std::int32_t id : {0, 1, 2, 3})
        EXPECT_EQ(listed.count(id), 1u) << id;
    for (const MethodRow& row : methodTable)
        EXPECT_EQ(listed.count(-row.id), 1u) << row.method << " (" << row.id << ") has no flipped case";
    EXPECT_EQ(listed.size(), methodTable.size() + 1);
}

// The time-out of a timed request of control reaches the operation as sent, whatever its value: none has a
// reading of the handler's own (the operation refuses those below -1), and nothing is logged here.
TEST_F(HandlerTable, ATimedRequestOfControlPassesItsTimeOutAsSent)
{
    WarningLog warnings;
    struct TimedCase
    {
        std::int32_t id;
        std::string subject;
        std::int32_t subjectID;
    };
    const TimedCase timedCases[] = {
            {84190282, "argument device", argumentDevice.id},
            {1147822201, "argument node", argumentNode.id},
    };
    for (const TimedCase& t : timedCases) {
        SCOPED_TRACE(t.subject);
        for (const std::int32_t timeoutMs : {0, -1, -2, INT32_MIN}) {
            EXPECT_EQ(dispatch(Bytes().i32(t.id).i32(0).i32(t.subjectID).i32(timeoutMs)),
                      Bytes().i32(-1).bytes());
            EXPECT_EQ(log.takeCalls(), (std::vector<Call>{{"Context::requestControl", context,
                                                           t.subject + ", " + std::to_string(timeoutMs)}}));
        }
    }
    EXPECT_EQ(warnings.warnings(), std::vector<std::string>{});
}

// The reply sizes that a client's reader relies on, also for the answers a default does not show: a
// buffer that is not there, an empty list, a list of more than one record.
TEST_F(HandlerTable, RepliesHaveTheProtocolsSizes)
{
    struct SizeCase
    {
        const char* name;
        std::int32_t id;
        void (*answer)(Answers&);
        std::size_t size;
    };
    const SizeCase sizeCases[] = {
            {"a depth configuration", 931173247, [](Answers&) {}, 17},
            {"a colour configuration", 867348768, [](Answers&) {}, 20},
            {"an audio configuration", 38401475, [](Answers&) {}, 16},
            {"a sample's depth configuration", 2046406831, [](Answers&) {}, 17},
            {"stereo camera parameters", 1210693994, [](Answers&) {}, 140},
            {"a set buffer", 1928869799, [](Answers&) {}, 28},
            {"no buffer", 1928869799, [](Answers& a) { a.pointer.set = false; }, 12},
            {"an empty histogram", 217254398, [](Answers& a) { a.uint32s.clear(); }, 8},
            {"no devices", getDevicesID, [](Answers& a) { a.devices.clear(); }, 8},
            {"two depth configurations", 1716746841,
             [](Answers& a) {
                 a.depthConfigurations = {
                         {FRAME_FORMAT_QVGA, 30, DepthNodeValues::CAMERA_MODE_CLOSE_MODE, true},
                         {FRAME_FORMAT_VGA, 60, DepthNodeValues::CAMERA_MODE_LONG_RANGE, false}};
             },
             34},
    };
    for (const SizeCase& s : sizeCases) {
        SCOPED_TRACE(s.name);
        const Answers defaults = log.answers;
        s.answer(log.answers);
        const Case& c = caseOf(s.id);
        const std::vector<unsigned char> reply = run(c);
        EXPECT_EQ(reply.size(), s.size);
        EXPECT_EQ(reply, expectedReply(c.reply).bytes());
        log.answers = defaults;
    }
}

// Each object of a list reply carries one count for the client, which the client's acquire and release
// leave with the one of its handle; the list's own references are dropped, so the objects die with the
// client's counts.
TEST_F(HandlerTable, ListedObjectsCarryOneTransitCountEach)
{
    constexpr std::int32_t acquire = methodID(MethodClass::Reserved, "acquire");
    constexpr std::int32_t release = methodID(MethodClass::Reserved, "release");
    Lifetimes listed;
    std::vector<Utils::SmartPtr<DeviceImpl>> devices;
    for (int i = 0; i < 3; ++i)
        devices.emplace_back(make<Fake<DeviceImpl>>(&listed));
    log.answers.devices = devices;

    const Bytes request = Bytes().i32(getDevicesID).i32(0);
    const std::vector<unsigned char> first = dispatch(request);
    log.takeCalls();
    ASSERT_EQ(first.size(), 8u + 3 * 8);
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned char* at = first.data() + 8 + 8 * i;
        EXPECT_EQ(at[0] | at[1] << 8 | at[2] << 16 | at[3] << 24, deviceType);
        ids.push_back(at[4] | at[5] << 8 | at[6] << 16 | at[7] << 24);
    }
    for (const std::int32_t id : ids) {
        EXPECT_EQ(dispatch(Bytes().i32(acquire).i32(id)), Bytes().i32(0).bytes());
        EXPECT_EQ(dispatch(Bytes().i32(release).i32(id)), Bytes().i32(0).bytes());
    }
    EXPECT_EQ(dispatch(request), first) << "asked again, the same devices keep their ids";
    log.takeCalls();

    // Two counts each now: the handle's and the second reply's. Neither the list nor the handler kept one.
    log.answers.devices.clear();
    devices.clear();
    for (const std::int32_t id : ids) {
        for (int count = 0; count < 2; ++count)
            EXPECT_EQ(dispatch(Bytes().i32(release).i32(id)), Bytes().i32(0).bytes());
    }
    EXPECT_EQ(listed.destroyed, 3);
}

// -1 for an object argument is an unset handle: the operation decides what it means.
TEST_F(HandlerTable, AnUnsetObjectArgumentReachesTheOperationAsNull)
{
    const struct
    {
        std::int32_t id;
        bool timed;
        const char* operation;
        const char* text;
    } unset[] = {
            {418236301, false, "Context::registerNode", "null"},
            {445255896, false, "Context::requestControl", "null"},
            {84190282, true, "Context::requestControl", "null, 0"},
            {1147822201, true, "Context::requestControl", "null, 0"},
    };
    for (const auto& u : unset) {
        SCOPED_TRACE(u.operation);
        Bytes request = Bytes().i32(u.id).i32(0).i32(-1);
        if (u.timed)
            request.i32(0);
        EXPECT_EQ(dispatch(request), Bytes().i32(-1).bytes());
        EXPECT_EQ(log.takeCalls(), (std::vector<Call>{{u.operation, context, u.text}}));
    }
}

} // namespace
} // namespace KVR
