// The property tables of Node and the four node classes, checked at compile time against the property lists
// of the node implementation classes.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "remote/NodeImpl.h"
#include "types/PropertyTables.h"

#include <string_view>
#include <tuple>
#include <type_traits>

namespace Kestravion {

namespace NodePropertyTablesDetail {

template <typename Row, typename C, typename T>
constexpr bool bindsSame(const Row& row, const PropertyRow<C, T>& expected)
{
    if constexpr (std::is_same_v<Row, PropertyRow<C, T>>)
        return row.getter == expected.getter && row.setter == expected.setter &&
               row.readOnlyTest == expected.readOnlyTest;
    else
        return false;
}

// The place of the one row named as expected, when it binds the expected methods; -1 otherwise.
template <typename Rows, typename C, typename T>
constexpr int placeOf(const Rows& rows, const PropertyRow<C, T>& expected)
{
    int place = -1;
    int index = 0;
    int named = 0;
    auto visit = [&](const auto& row) {
        if (std::string_view(row.name) == expected.name) {
            ++named;
            place = bindsSame(row, expected) ? index : -1;
        }
        ++index;
    };
    std::apply([&](const auto&... row) { (visit(row), ...); }, rows);
    return named == 1 ? place : -1;
}

// Whether each property of a list has its row, bound to the methods of its name, in the list's order.
template <typename Rows, typename... Expected>
constexpr bool followsList(const Rows& rows, const Expected&... expected)
{
    int previous = -1;
    bool follows = true;
    auto next = [&](int place) {
        follows = follows && place > previous;
        previous = place;
    };
    (next(placeOf(rows, expected)), ...);
    return follows;
}

} // namespace NodePropertyTablesDetail

// The row a property of the lists of remote/NodeImpl.h must have in the table of class C, after the rows.
#define KESTRAVION_LISTED_PROPERTY_ROW(Name, name, Type)                                                     \
    , readWrite(#name, &C::get##Name, &C::set##Name, &C::name##IsReadOnly)

// Node's own table. Each node class repeats these rows last, bound to Node's methods, so that its
// properties keep Node as their declaring type; each type() makes accessors of its own from them.
template <>
struct PropertyTable<Node>
{
    static constexpr auto rows = std::tuple{
            readOnly("serialNumber", &Node::getSerialNumber),
            readOnly("VID", &Node::getVID),
            readOnly("PID", &Node::getPID),
            readOnly("revision", &Node::getRevision),
            readOnly("mediaInterface", &Node::getMediaInterface),
    };
};

template <>
struct PropertyTable<AudioNode>
{
    using C = AudioNode;
    static constexpr auto rows = std::tuple_cat(
            std::tuple{
                    readWrite("configuration", &C::getConfiguration, &C::setConfiguration,
                              &C::configurationIsReadOnly),
                    readOnly("configurations", &C::getConfigurations),
                    readWrite("inputMixerLevel", &C::getInputMixerLevel, &C::setInputMixerLevel,
                              &C::inputMixerLevelIsReadOnly),
                    readWrite("mute", &C::getMute, &C::setMute, &C::muteIsReadOnly),
            },
            PropertyTable<Node>::rows);
    static_assert(NodePropertyTablesDetail::followsList(
                          rows KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_LISTED_PROPERTY_ROW)),
                  "a row of KESTRAVION_AUDIO_NODE_PROPERTIES is missing, out of order or bound elsewhere");
};

template <>
struct PropertyTable<ColorNode>
{
    using C = ColorNode;
    static constexpr auto rows = std::tuple_cat(
            std::tuple{
                    readWrite("enableColorMap", &C::getEnableColorMap, &C::setEnableColorMap,
                              &C::enableColorMapIsReadOnly),
                    readWrite("enableCompressedData", &C::getEnableCompressedData,
                              &C::setEnableCompressedData, &C::enableCompressedDataIsReadOnly),
                    readWrite("configuration", &C::getConfiguration, &C::setConfiguration,
                              &C::configurationIsReadOnly),
                    readOnly("configurations", &C::getConfigurations),
                    readWrite("brightness", &C::getBrightness, &C::setBrightness, &C::brightnessIsReadOnly),
                    readWrite("contrast", &C::getContrast, &C::setContrast, &C::contrastIsReadOnly),
                    readWrite("saturation", &C::getSaturation, &C::setSaturation, &C::saturationIsReadOnly),
                    readWrite("hue", &C::getHue, &C::setHue, &C::hueIsReadOnly),
                    readWrite("gamma", &C::getGamma, &C::setGamma, &C::gammaIsReadOnly),
                    readWrite("whiteBalance", &C::getWhiteBalance, &C::setWhiteBalance,
                              &C::whiteBalanceIsReadOnly),
                    readWrite("sharpness", &C::getSharpness, &C::setSharpness, &C::sharpnessIsReadOnly),
                    readWrite("gain", &C::getGain, &C::setGain, &C::gainIsReadOnly),
                    readWrite("exposure", &C::getExposure, &C::setExposure, &C::exposureIsReadOnly),
                    readWrite("exposureAuto", &C::getExposureAuto, &C::setExposureAuto,
                              &C::exposureAutoIsReadOnly),
                    readWrite("exposureAutoPriority", &C::getExposureAutoPriority,
                              &C::setExposureAutoPriority, &C::exposureAutoPriorityIsReadOnly),
                    readWrite("whiteBalanceAuto", &C::getWhiteBalanceAuto, &C::setWhiteBalanceAuto,
                              &C::whiteBalanceAutoIsReadOnly),
            },
            PropertyTable<Node>::rows);
    static_assert(NodePropertyTablesDetail::followsList(
                          rows KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_LISTED_PROPERTY_ROW)),
                  "a row of KESTRAVION_COLOR_NODE_OUTPUTS is missing, out of order or bound elsewhere");
    static_assert(NodePropertyTablesDetail::followsList(
                          rows KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_LISTED_PROPERTY_ROW)),
                  "a row of KESTRAVION_COLOR_NODE_CONTROLS is missing, out of order or bound elsewhere");
};

template <>
struct PropertyTable<DepthNode>
{
    using C = DepthNode;
    static constexpr auto rows = std::tuple_cat(
            std::tuple{
                    readOnly("prvNumber", &C::getPrvNumber),
                    readWrite("coordinateSystemType", &C::getCoordinateSystemType,
                              &C::setCoordinateSystemType, &C::coordinateSystemTypeIsReadOnly),
                    readWrite("enableConfidenceMap", &C::getEnableConfidenceMap, &C::setEnableConfidenceMap,
                              &C::enableConfidenceMapIsReadOnly),
                    readWrite("enablePhaseMap", &C::getEnablePhaseMap, &C::setEnablePhaseMap,
                              &C::enablePhaseMapIsReadOnly),
                    readWrite("enableDepthMap", &C::getEnableDepthMap, &C::setEnableDepthMap,
                              &C::enableDepthMapIsReadOnly),
                    readWrite("enableDepthMapFloatingPoint", &C::getEnableDepthMapFloatingPoint,
                              &C::setEnableDepthMapFloatingPoint, &C::enableDepthMapFloatingPointIsReadOnly),
                    readWrite("enableVertices", &C::getEnableVertices, &C::setEnableVertices,
                              &C::enableVerticesIsReadOnly),
                    readWrite("enableVerticesFloatingPoint", &C::getEnableVerticesFloatingPoint,
                              &C::setEnableVerticesFloatingPoint, &C::enableVerticesFloatingPointIsReadOnly),
                    readWrite("depthMap3Planes", &C::getDepthMap3Planes, &C::setDepthMap3Planes,
                              &C::depthMap3PlanesIsReadOnly),
                    readWrite("depthMapFloatingPoint3Planes", &C::getDepthMapFloatingPoint3Planes,
                              &C::setDepthMapFloatingPoint3Planes,
                              &C::depthMapFloatingPoint3PlanesIsReadOnly),
                    readWrite("enableUvMap", &C::getEnableUvMap, &C::setEnableUvMap,
                              &C::enableUvMapIsReadOnly),
                    readWrite("enableAccelerometer", &C::getEnableAccelerometer, &C::setEnableAccelerometer,
                              &C::enableAccelerometerIsReadOnly),
                    readWrite("_noFan", &C::get_noFan, &C::set_noFan, &C::_noFanIsReadOnly),
                    readWrite("confidenceThreshold", &C::getConfidenceThreshold, &C::setConfidenceThreshold,
                              &C::confidenceThresholdIsReadOnly),
                    readWrite("illuminationLevel", &C::getIlluminationLevel, &C::setIlluminationLevel,
                              &C::illuminationLevelIsReadOnly),
                    readWrite("enableDenoising", &C::getEnableDenoising, &C::setEnableDenoising,
                              &C::enableDenoisingIsReadOnly),
                    readWrite("configuration", &C::getConfiguration, &C::setConfiguration,
                              &C::configurationIsReadOnly),
                    readOnly("configurations", &C::getConfigurations),
                    readOnly("range", &C::getRange),
                    readOnly("imuFwVersion", &C::getImuFwVersion),
                    readWrite("imuLedsColor", &C::getImuLedsColor, &C::setImuLedsColor,
                              &C::imuLedsColorIsReadOnly),
                    readOnly("configurationList", &C::getConfigurationList),
                    readOnly("configurationName", &C::getConfigurationName),
                    readWrite("highSensitivityMode", &C::getHighSensitivityMode, &C::setHighSensitivityMode,
                              &C::highSensitivityModeIsReadOnly),
                    readWrite("highSensitivityModeParameter1", &C::getHighSensitivityModeParameter1,
                              &C::setHighSensitivityModeParameter1,
                              &C::highSensitivityModeParameter1IsReadOnly),
                    readWrite("highSensitivityModeParameter2", &C::getHighSensitivityModeParameter2,
                              &C::setHighSensitivityModeParameter2,
                              &C::highSensitivityModeParameter2IsReadOnly),
                    readWrite("enableFilter1", &C::getEnableFilter1, &C::setEnableFilter1,
                              &C::enableFilter1IsReadOnly),
                    readWrite("enableFilter2", &C::getEnableFilter2, &C::setEnableFilter2,
                              &C::enableFilter2IsReadOnly),
                    readWrite("enableFilter3", &C::getEnableFilter3, &C::setEnableFilter3,
                              &C::enableFilter3IsReadOnly),
                    readWrite("enableFilter4", &C::getEnableFilter4, &C::setEnableFilter4,
                              &C::enableFilter4IsReadOnly),
                    readWrite("enableFilter8", &C::getEnableFilter8, &C::setEnableFilter8,
                              &C::enableFilter8IsReadOnly),
                    readWrite("enableFilter9", &C::getEnableFilter9, &C::setEnableFilter9,
                              &C::enableFilter9IsReadOnly),
                    readWrite("filter1Parameter1", &C::getFilter1Parameter1, &C::setFilter1Parameter1,
                              &C::filter1Parameter1IsReadOnly),
                    readWrite("filter1Parameter2", &C::getFilter1Parameter2, &C::setFilter1Parameter2,
                              &C::filter1Parameter2IsReadOnly),
                    readWrite("filter1Parameter3", &C::getFilter1Parameter3, &C::setFilter1Parameter3,
                              &C::filter1Parameter3IsReadOnly),
                    readWrite("filter1Parameter4", &C::getFilter1Parameter4, &C::setFilter1Parameter4,
                              &C::filter1Parameter4IsReadOnly),
                    readWrite("filter2Parameter1", &C::getFilter2Parameter1, &C::setFilter2Parameter1,
                              &C::filter2Parameter1IsReadOnly),
                    readWrite("filter3Parameter1", &C::getFilter3Parameter1, &C::setFilter3Parameter1,
                              &C::filter3Parameter1IsReadOnly),
                    // Flag 0: changes of these two raise no PropertyChanged event in any context.
                    readWrite("filter3Parameter2", &C::getFilter3Parameter2, &C::setFilter3Parameter2,
                              &C::filter3Parameter2IsReadOnly, 0),
                    readWrite("filter3Parameter3", &C::getFilter3Parameter3, &C::setFilter3Parameter3,
                              &C::filter3Parameter3IsReadOnly, 0),
                    readWrite("filter4Parameter1", &C::getFilter4Parameter1, &C::setFilter4Parameter1,
                              &C::filter4Parameter1IsReadOnly),
                    readWrite("filter8Parameter1", &C::getFilter8Parameter1, &C::setFilter8Parameter1,
                              &C::filter8Parameter1IsReadOnly),
                    readWrite("filter9Parameter1", &C::getFilter9Parameter1, &C::setFilter9Parameter1,
                              &C::filter9Parameter1IsReadOnly),
                    readWrite("filter9Parameter2", &C::getFilter9Parameter2, &C::setFilter9Parameter2,
                              &C::filter9Parameter2IsReadOnly),
                    readWrite("filter9Parameter3", &C::getFilter9Parameter3, &C::setFilter9Parameter3,
                              &C::filter9Parameter3IsReadOnly),
                    readWrite("filter9Parameter4", &C::getFilter9Parameter4, &C::setFilter9Parameter4,
                              &C::filter9Parameter4IsReadOnly),
            },
            PropertyTable<Node>::rows);
    static_assert(NodePropertyTablesDetail::followsList(
                          rows KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_LISTED_PROPERTY_ROW)),
                  "a row of KESTRAVION_DEPTH_NODE_OUTPUTS is missing, out of order or bound elsewhere");
    static_assert(NodePropertyTablesDetail::followsList(
                          rows KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_LISTED_PROPERTY_ROW)),
                  "a row of KESTRAVION_DEPTH_NODE_SETTINGS is missing, out of order or bound elsewhere");
};

template <>
struct PropertyTable<UnsupportedNode>
{
    static constexpr auto rows = std::tuple_cat(std::tuple{readOnly("reason", &UnsupportedNode::getReason)},
                                                PropertyTable<Node>::rows);
};

#undef KESTRAVION_LISTED_PROPERTY_ROW

} // namespace Kestravion
