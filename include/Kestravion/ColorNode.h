// Kestravion::ColorNode: the handle on a colour node (the colour camera).
#pragma once

#include <Kestravion/ColorNodeEvents.h>
#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Handle.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

class Interface;
class Node;

// The nested records (ColorNode::Configuration, ...) come from ColorNodeValues.
class ColorNode : public KVR::Handle<ColorNode>, public ColorNodeValues, public ColorNodeEvents
{
public:
    ColorNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a ColorNode.
    ColorNode(const Interface& other);
    ColorNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;

    // Every method below runs in this process on a standalone context and in the server otherwise; the
    // failures are the node's, in both modes. Any method raises InvalidOperationException on an unset
    // handle without reaching the node.

    // Identity of the camera function, the same answers as through any node handle on this node.
    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    std::int32_t getVID();
    std::int32_t getPID();
    std::int32_t getRevision();
    std::int32_t getMediaInterface();

    // Whether the samples this context receives carry the decoded colour map and the compressed frame;
    // each context has its own switches, both off until it sets them, and needs no control to set them.
    // The colour map is the picture in the capture configuration's frame size, rows from the top without
    // padding: for YUY2 the camera's YUYV bytes (Y0 U Y1 V for each pair of pixels, 2 bytes a pixel), for
    // MJPEG the decoded picture as 8-bit B, G, R (3 bytes a pixel); the compressed data is the frame as the
    // camera sent it.
    bool getEnableColorMap();
    void setEnableColorMap(bool value);
    bool enableColorMapIsReadOnly();
    bool getEnableCompressedData();
    void setEnableCompressedData(bool value);
    bool enableCompressedDataIsReadOnly();

    // The active configuration, one of getConfigurations(); setting it needs control of the node
    // (Context::requestControl), without which it raises UnauthorizedAccessException. A record the node does
    // not offer raises ArgumentException for the parameter "Configuration": "argument \"Configuration\":
    // [VGA, 60 fps, YUY2, _50Hz] is not a valid configuration" for that record.
    Configuration getConfiguration();
    void setConfiguration(Configuration configuration);
    bool configurationIsReadOnly();
    KVR::Vector<Configuration> _p_getConfigurations();
    std::vector<Configuration> getConfigurations() { return _p_getConfigurations().unmarshal(); }

    // Camera controls, shared by every context; the setters need control of the node and a value in the
    // range the device reports, and a value outside it raises ArgumentException whose message gives that
    // range (PropertyBase.h). The setter of a control the device lacks raises InvalidOperationException
    // "<Name> is not supported by this device" ("Gamma is not supported by this device"; the emulated KV150
    // has brightness, contrast, saturation and hue alone). A read-only test answers true while the calling
    // context lacks control, for a control the device lacks, for exposure while exposureAuto is automatic,
    // and once the node is being removed.
    int getBrightness();
    void setBrightness(int value);
    bool brightnessIsReadOnly();
    int getContrast();
    void setContrast(int value);
    bool contrastIsReadOnly();
    int getSaturation();
    void setSaturation(int value);
    bool saturationIsReadOnly();
    int getHue();
    void setHue(int value);
    bool hueIsReadOnly();
    int getGamma();
    void setGamma(int value);
    bool gammaIsReadOnly();
    int getWhiteBalance();
    void setWhiteBalance(int value);
    bool whiteBalanceIsReadOnly();
    int getSharpness();
    void setSharpness(int value);
    bool sharpnessIsReadOnly();
    int getGain();
    void setGain(int value);
    bool gainIsReadOnly();
    int getExposure();
    void setExposure(int value);
    bool exposureIsReadOnly();
    ExposureAuto getExposureAuto();
    void setExposureAuto(ExposureAuto value);
    bool exposureAutoIsReadOnly();
    bool getExposureAutoPriority();
    void setExposureAutoPriority(bool value);
    bool exposureAutoPriorityIsReadOnly();
    bool getWhiteBalanceAuto();
    void setWhiteBalanceAuto(bool value);
    bool whiteBalanceAutoIsReadOnly();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::ColorNode> : KVR::HandleHash<Kestravion::ColorNode>
{};
