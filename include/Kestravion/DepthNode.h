// Kestravion::DepthNode: the handle on a depth node (the time-of-flight sensor).
#pragma once

#include <Kestravion/DepthNodeEvents.h>
#include <Kestravion/Handle.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <string>
#include <utility>
#include <vector>

namespace Kestravion {

class Interface;
class Node;

// The nested records (DepthNode::Configuration, ...) come from DepthNodeValues.
//
// Every method below runs on the node itself in a standalone process and as one request to the server
// otherwise; both paths raise the same exceptions. A method on an unset handle raises
// InvalidOperationException and does nothing else. The _p_ methods carry their results in the library's
// own containers; their std-typed wrappers copy them in the caller's code.
//
// Coordinate systems (coordinateSystemType, LeftHanded by default): the origin at the depth camera, x to
// the right and z away from the camera along its axis, as the depth image shows them; y runs up in
// LeftHanded and down, with the image rows, in RightHanded. Only the sign of y differs: in the vertex maps
// and the Y planes, the acceleration, and the stereo parameters' second rotation row and translation
// component (ProjectionHelper.h); the UV map is the same in both.
//
// The maps hold one value a pixel of the depth image, row by row from the top:
// - confidenceMap (short): the strength of the pixel's signal, 0 to 32767, no unit;
// - phaseMap (short): the measured phase, 0 to 32767 for one turn (getRange() metres), negative for a
//   pixel without a measurement;
// - depthMap (short): z in millimetres, 32001 and above for a pixel without depth (too weak, saturated,
//   ...); with depthMap3Planes the x, y and z planes one after another;
// - depthMapFloatingPoint (float): z in metres, negative for a pixel without depth; three planes likewise;
// - vertices (Vertex): x, y, z in millimetres, (0, 0, 32001 and above) for a pixel without depth;
// - verticesFloatingPoint (FPVertex): x, y, z in metres, (0, 0, negative) for a pixel without depth;
// - uvMap (UV): where the pixel lies in the colour image, divided by the colour image's width and height:
//   u from 0 at its left edge, v from 0 at its top row growing downwards, both below 1; (-FLT_MAX, -FLT_MAX)
//   for a pixel without depth or outside the colour image. ProjectionHelper::getUVMapping, set to the
//   node's coordinate system, gives the same from the sample's stereo parameters and floating-point depth,
//   within the precision of the node's look-up tables (ProjectionHelper.h).
//
// Configuration names of the form DEFF1FR30CM0S1D0A1 read DEFF<frame format>FR<frame rate>CM<camera
// mode>S<saturation>D<dealiasing>A<accumulation count>: the FrameFormat value (1: QQVGA), the frame rate the
// configuration names, the CameraMode value (0: close mode, 1: long range), saturation and dealiasing as 0
// or 1, and the number of frames accumulated into one sample. Other cameras name their configurations in
// forms of their own (ID_0B90_0103_FPS25_QVGA_SHORTRANGE on a KV290 board): read a configuration's fields
// from getConfiguration(), not from its name.
//
// The rate a configuration names is not always the rate the node delivers: a camera whose frame format
// fixes its rate streams at that rate whatever the configuration names (the KV150 delivers 60 samples a
// second under each of its configurations, the "30 fps" ones included). The rate a node really delivers is
// what its samples show: their count over a second, or 1,000,000 over the difference of two successive
// samples' getTimeOfCapture().
//
// Sample times (getTimeOfCapture and getTimeOfArrival of Depth::SampleData, and of the colour and audio
// samples) are microseconds of the system's monotonic clock (CLOCK_MONOTONIC, counted from an origin the
// system fixes, such as its start, not from the epoch), in both modes the same clock: a program compares
// them with its own clock_gettime(CLOCK_MONOTONIC). The time of capture is the camera driver's time stamp
// of the frame (for an FX2 board and for audio, the library's own reading as it read the frame); the time
// of arrival is the library's reading when the node took the frame in.
class DepthNode : public KVR::Handle<DepthNode>, public DepthNodeValues, public DepthNodeEvents
{
public:
    DepthNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a DepthNode.
    DepthNode(const Interface& other);
    DepthNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;
    ButtonPressedEvent& buttonPressedEvent() const;
    ButtonReleasedEvent& buttonReleasedEvent() const;

    // Identity of the camera function, the same answers as through a Node handle on this node.
    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    int getVID();
    int getPID();
    int getRevision();
    int getMediaInterface();

    // The active configuration and the ones offered. Several configurations may share one public record:
    // getConfigurations lists each record once, getConfigurationList names every configuration. Setting
    // one, by record or by name, needs the calling context's control of the node
    // (Context::requestControl); without it the setters raise UnauthorizedAccessException "context does not
    // have control over the node, please use Kestravion::Context::requestControl() before using this
    // functionality". With it, setConfiguration of a record the node does not offer raises ArgumentException
    // for the parameter "Configuration": "argument \"Configuration\": [QVGA, 7 fps, LongRange, saturation
    // disabled] is not a valid configuration" for that record.
    //
    // A change of configuration while the node streams stops and restarts its stream (about half a second on
    // the emulated KV150), and the node's getters and setters called meanwhile wait for the rest of the
    // change: those of the program's other threads and those of other programs alike. In client mode every
    // other call of the same program waits for it too, whatever its object: a program's connection carries
    // one request at a time.
    Configuration getConfiguration();
    void setConfiguration(Configuration configuration);
    bool configurationIsReadOnly();
    // A name among getConfigurationList(). A null name raises ArgumentException for the parameter "name",
    // with the message "argument \"name\": must not be null"; so does a name the node does not have, once
    // the control is held: "argument \"name\": \"NOPE\" doesn't match any known configuration" for "NOPE".
    void setConfigurationByName(const char* name);
    KVR::String _p_getConfigurationName();
    std::string getConfigurationName() { return KVR::toStdString(_p_getConfigurationName()); }
    KVR::Vector<Configuration> _p_getConfigurations();
    std::vector<Configuration> getConfigurations() { return _p_getConfigurations().unmarshal(); }
    KVR::Vector<KVR::String> _p_getConfigurationList();
    std::vector<std::string> getConfigurationList()
    {
        const KVR::Vector<KVR::String> names = _p_getConfigurationList();
        std::vector<std::string> result;
        result.reserve(static_cast<std::size_t>(names.size()));
        for (int i = 0; i < names.size(); ++i)
            result.push_back(KVR::toStdString(names[i]));
        return result;
    }

    // Output maps and the accelerometer: switches of the calling context alone, which need no control; their
    // read-only tests answer true only for what the node does not offer, or once it is being removed.
    bool getEnableConfidenceMap();
    void setEnableConfidenceMap(bool enableConfidenceMap);
    bool enableConfidenceMapIsReadOnly();

    bool getEnablePhaseMap();
    void setEnablePhaseMap(bool enablePhaseMap);
    bool enablePhaseMapIsReadOnly();

    bool getEnableDepthMap();
    void setEnableDepthMap(bool enableDepthMap);
    bool enableDepthMapIsReadOnly();

    bool getEnableDepthMapFloatingPoint();
    void setEnableDepthMapFloatingPoint(bool enableDepthMapFloatingPoint);
    bool enableDepthMapFloatingPointIsReadOnly();

    bool getEnableVertices();
    void setEnableVertices(bool enableVertices);
    bool enableVerticesIsReadOnly();

    bool getEnableVerticesFloatingPoint();
    void setEnableVerticesFloatingPoint(bool enableVerticesFloatingPoint);
    bool enableVerticesFloatingPointIsReadOnly();

    bool getDepthMap3Planes();
    void setDepthMap3Planes(bool depthMap3Planes);
    bool depthMap3PlanesIsReadOnly();

    bool getDepthMapFloatingPoint3Planes();
    void setDepthMapFloatingPoint3Planes(bool depthMapFloatingPoint3Planes);
    bool depthMapFloatingPoint3PlanesIsReadOnly();

    bool getEnableUvMap();
    void setEnableUvMap(bool enableUvMap);
    bool enableUvMapIsReadOnly();

    bool getEnableAccelerometer();
    void setEnableAccelerometer(bool enableAccelerometer);
    bool enableAccelerometerIsReadOnly();

    // Settings of the node, shared by every context; the setters need control of the node, and each read-only
    // test answers true while the calling context lacks it, for a setting the camera does not support, and
    // once the node is being removed. A value outside its range raises ArgumentException (PropertyBase.h):
    // confidenceThreshold the camera's own range, illuminationLevel 1-100, highSensitivityMode 0-2,
    // highSensitivityModeParameter1 0-65535, highSensitivityModeParameter2 a power of two from 2 to 16,
    // filter1Parameter1, 3 and 4 0-32000, filter1Parameter2 0-100000, filter2Parameter1 1-8,
    // filter3Parameter1 and 2 0-1, filter3Parameter3, filter4Parameter1 and filter8Parameter1 0-32000,
    // filter9Parameter1 1-100, filter9Parameter2 0.01-100, filter9Parameter3 0.01-15, filter9Parameter4
    // 0.01-2; a highSensitivityModeParameter2 in that range but no power of two names the parameter
    // "HighSensitivityModeParameter2": "argument \"HighSensitivityModeParameter2\": 6 is not a power of two".
    //
    // A setting the camera does not support is refused after the control test and before its value is looked
    // at, with the text "<Name> is not supported by this device" ("IlluminationLevel is not supported by this
    // device"): as NotSupportedException for highSensitivityMode, illuminationLevel and enableAccelerometer,
    // as InvalidOperationException for highSensitivityModeParameter1 and 2, _noFan and enableUvMap. Of these
    // the KV150 supports illuminationLevel and enableUvMap alone.
    //
    // The KV150 writes an illumination level to the camera at once, which only a streaming node has open: on
    // a node that does not stream, a new level raises IOException "couldn't perform I/O: node is stopped" and
    // the level stays as it was; set it once the node streams. Other cameras take a level while their node
    // does not stream (measured on the KV170 and the KV175).
    CoordinateSystemType getCoordinateSystemType();
    void setCoordinateSystemType(CoordinateSystemType coordinateSystemType);
    bool coordinateSystemTypeIsReadOnly();

    bool get_noFan();
    void set_noFan(bool noFan);
    bool _noFanIsReadOnly();

    int getConfidenceThreshold();
    void setConfidenceThreshold(int confidenceThreshold);
    bool confidenceThresholdIsReadOnly();

    int getIlluminationLevel();
    void setIlluminationLevel(int illuminationLevel);
    bool illuminationLevelIsReadOnly();

    bool getEnableDenoising();
    void setEnableDenoising(bool enableDenoising);
    bool enableDenoisingIsReadOnly();

    int getHighSensitivityMode();
    void setHighSensitivityMode(int highSensitivityMode);
    bool highSensitivityModeIsReadOnly();

    int getHighSensitivityModeParameter1();
    void setHighSensitivityModeParameter1(int highSensitivityModeParameter1);
    bool highSensitivityModeParameter1IsReadOnly();

    int getHighSensitivityModeParameter2();
    void setHighSensitivityModeParameter2(int highSensitivityModeParameter2);
    bool highSensitivityModeParameter2IsReadOnly();

    bool getEnableFilter1();
    void setEnableFilter1(bool enableFilter1);
    bool enableFilter1IsReadOnly();

    bool getEnableFilter2();
    void setEnableFilter2(bool enableFilter2);
    bool enableFilter2IsReadOnly();

    bool getEnableFilter3();
    void setEnableFilter3(bool enableFilter3);
    bool enableFilter3IsReadOnly();

    bool getEnableFilter4();
    void setEnableFilter4(bool enableFilter4);
    bool enableFilter4IsReadOnly();

    bool getEnableFilter8();
    void setEnableFilter8(bool enableFilter8);
    bool enableFilter8IsReadOnly();

    bool getEnableFilter9();
    void setEnableFilter9(bool enableFilter9);
    bool enableFilter9IsReadOnly();

    int getFilter1Parameter1();
    void setFilter1Parameter1(int filter1Parameter1);
    bool filter1Parameter1IsReadOnly();

    int getFilter1Parameter2();
    void setFilter1Parameter2(int filter1Parameter2);
    bool filter1Parameter2IsReadOnly();

    int getFilter1Parameter3();
    void setFilter1Parameter3(int filter1Parameter3);
    bool filter1Parameter3IsReadOnly();

    int getFilter1Parameter4();
    void setFilter1Parameter4(int filter1Parameter4);
    bool filter1Parameter4IsReadOnly();

    int getFilter2Parameter1();
    void setFilter2Parameter1(int filter2Parameter1);
    bool filter2Parameter1IsReadOnly();

    float getFilter3Parameter1();
    void setFilter3Parameter1(float filter3Parameter1);
    bool filter3Parameter1IsReadOnly();

    float getFilter3Parameter2();
    void setFilter3Parameter2(float filter3Parameter2);
    bool filter3Parameter2IsReadOnly();

    int getFilter3Parameter3();
    void setFilter3Parameter3(int filter3Parameter3);
    bool filter3Parameter3IsReadOnly();

    int getFilter4Parameter1();
    void setFilter4Parameter1(int filter4Parameter1);
    bool filter4Parameter1IsReadOnly();

    int getFilter8Parameter1();
    void setFilter8Parameter1(int filter8Parameter1);
    bool filter8Parameter1IsReadOnly();

    int getFilter9Parameter1();
    void setFilter9Parameter1(int filter9Parameter1);
    bool filter9Parameter1IsReadOnly();

    float getFilter9Parameter2();
    void setFilter9Parameter2(float filter9Parameter2);
    bool filter9Parameter2IsReadOnly();

    float getFilter9Parameter3();
    void setFilter9Parameter3(float filter9Parameter3);
    bool filter9Parameter3IsReadOnly();

    float getFilter9Parameter4();
    void setFilter9Parameter4(float filter9Parameter4);
    bool filter9Parameter4IsReadOnly();

    // Read from the camera; getRange() is the distance in metres that one turn of phase stands for.
    unsigned int getPrvNumber();
    float getRange();
    unsigned int getImuFwVersion();

    // One colour (0xRRGGBB) per IMU LED; empty when the camera has none.
    KVR::Vector<unsigned int> _p_getImuLedsColor();
    std::vector<unsigned int> getImuLedsColor() { return _p_getImuLedsColor().unmarshal(); }
    void _p_setImuLedsColor(KVR::Vector<unsigned int> colors);
    void setImuLedsColor(std::vector<unsigned int> colors)
    {
        _p_setImuLedsColor(KVR::Vector<unsigned int>::marshal(std::move(colors)));
    }
    bool imuLedsColorIsReadOnly();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::DepthNode> : KVR::HandleHash<Kestravion::DepthNode>
{};
