// Implementation objects whose every operation writes down who called it with what, and answers what the
// test set: the stand-ins behind request handlers, stubs and in-process paths under test.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// One operation call as it arrived: "Class::operation", the calling context and the arguments as text.
struct Call
{
    std::string operation;
    ContextImpl* caller;
    std::string arguments;

    bool operator==(const Call& other) const = default;
};

// For the failure messages of tests.
inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << call.operation << "(" << call.arguments << ") from "
               << static_cast<const void*>(call.caller);
}

// Where a buffer result points; a Pointer without buffer when set is false.
struct PointerAnswer
{
    bool set = true;
    std::uint64_t segment = 0x1122334455667788;
    std::int32_t index = 5;
    std::int32_t offset = 640;
    std::int32_t size = 1280;
    std::int32_t bufferSize = 8192;
};

// What every operation of a result type answers. The defaults differ from each other and from zero, so
// that a result written in the wrong encoding, or taken from the wrong field, shows in the bytes.
struct Answers
{
    bool flag = true;
    std::int32_t int32 = 0x1A2B3C4D;
    std::uint32_t uint32 = 0xC0FFEE42;
    std::uint64_t uint64 = 0x0102030405060708;
    float real = 6.5f;
    CoordinateSystemType coordinateSystemType = COORDINATE_SYSTEM_TYPE_RIGHT_HANDED;
    ExposureAuto exposureAuto = EXPOSURE_AUTO_SHUTTER_PRIORITY;
    std::string text = "answered";
    std::vector<std::string> texts{"near", "far"};
    std::vector<std::uint32_t> uint32s{3, 0xFFFFFFF0};
    std::vector<float> reals{0.5f, -2.25f, 9.75f};
    Version version{3, 1, 4, 15};
    DepthNodeValues::Acceleration acceleration{0.25f, -9.75f, 1.5f};
    StereoCameraParameters stereoCameraParameters{
            IntrinsicParameters(320, 240, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f),
            IntrinsicParameters(640, 480, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 15.5f, 16.5f, 17.5f, 18.5f),
            ExtrinsicParameters(19.5f, 20.5f, 21.5f, 22.5f, 23.5f, 24.5f, 25.5f, 26.5f, 27.5f, 28.5f, 29.5f,
                                30.5f)};
    DepthNodeValues::Configuration depthConfiguration{FRAME_FORMAT_QVGA, 30,
                                                      DepthNodeValues::CAMERA_MODE_LONG_RANGE, true};
    ColorNodeValues::Configuration colorConfiguration{FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_60HZ,
                                                      COMPRESSION_TYPE_MJPEG};
    AudioNodeValues::Configuration audioConfiguration{2, 16, 48000};
    std::vector<DepthNodeValues::Configuration> depthConfigurations{
            {FRAME_FORMAT_QQVGA, 60, DepthNodeValues::CAMERA_MODE_CLOSE_MODE, false}};
    std::vector<ColorNodeValues::Configuration> colorConfigurations{
            {FRAME_FORMAT_VGA, 15, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2}};
    std::vector<AudioNodeValues::Configuration> audioConfigurations{{1, 8, 16000}};
    PointerAnswer pointer;
    // Object results: each call hands out one more reference on each.
    std::vector<Utils::SmartPtr<NodeImpl>> nodes;
    std::vector<Utils::SmartPtr<DeviceImpl>> devices;
    Utils::SmartPtr<Depth::IMUDataImpl> imuData;
};

// The calls the recording objects that share it received, in order, and what they answer. A test sets
// the answers and the failure before the calls; the calls may come from any thread.
class CallLog
{
public:
    Answers answers;
    // Runs after each call is written down, with the call's "Class::operation"; a test sets it to throw
    // what that operation, or every one, should raise.
    std::function<void(const std::string& operation)> failure;

    // The name that object arguments equal to object take in the argument text.
    void label(const InterfaceImpl* object, std::string name)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_labels[object] = std::move(name);
    }

    std::vector<Call> takeCalls()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return std::exchange(m_calls, {});
    }

    template <typename... Arguments>
    void record(const std::string& operation, ContextImpl* caller, const Arguments&... arguments)
    {
        std::ostringstream text;
        [[maybe_unused]] const char* separator = "";
        ((text << separator << describe(arguments), separator = ", "), ...);
        {
            Utils::Threading::AutoLock lock(m_lock);
            m_calls.push_back({operation, caller, text.str()});
        }
        if (failure)
            failure(operation);
    }

    // The argument text of one value, as record() writes it.
    static std::string describe(bool value) { return value ? "true" : "false"; }
    static std::string describe(std::int32_t value) { return std::to_string(value); }
    static std::string describe(std::uint32_t value) { return std::to_string(value) + "u"; }
    static std::string describe(float value)
    {
        std::ostringstream text;
        text << value << 'f';
        return text.str();
    }
    template <typename E>
    requires std::is_enum_v<E>
    static std::string describe(E value)
    {
        return "enum " + std::to_string(static_cast<std::int32_t>(value));
    }
    static std::string describe(const std::string& value) { return '"' + value + '"'; }
    static std::string describe(const DepthNodeValues::Configuration& value)
    {
        return "{" + describe(value.frameFormat) + ", " + describe(value.framerate) + ", " +
               describe(value.mode) + ", " + describe(value.saturation) + "}";
    }
    static std::string describe(const ColorNodeValues::Configuration& value)
    {
        return "{" + describe(value.frameFormat) + ", " + describe(value.framerate) + ", " +
               describe(value.powerLineFrequency) + ", " + describe(value.compression) + "}";
    }
    static std::string describe(const AudioNodeValues::Configuration& value)
    {
        return "{" + describe(value.channels) + ", " + describe(value.bitsPerSample) + ", " +
               describe(value.sampleRate) + "}";
    }
    static std::string describe(const std::vector<std::uint32_t>& values)
    {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i ? ", " : "") + describe(values[i]);
        return text + "]";
    }
    std::string describe(const InterfaceImpl* object)
    {
        if (!object)
            return "null";
        Utils::Threading::AutoLock lock(m_lock);
        const auto found = m_labels.find(object);
        return found == m_labels.end() ? "unlabelled object" : found->second;
    }

private:
    std::vector<Call> m_calls KESTRAVION_GUARDED_BY(m_lock);
    std::map<const InterfaceImpl*, std::string> m_labels KESTRAVION_GUARDED_BY(m_lock);
    Utils::Threading::Mutex m_lock;
};

// What an operation of result type T answers.
template <typename T>
struct AnswerOf;

#define KESTRAVION_TEST_ANSWER(Type, field)                                                                  \
    template <>                                                                                              \
    struct AnswerOf<Type>                                                                                    \
    {                                                                                                        \
        static Type from(const Answers& answers) { return answers.field; }                                   \
    };

KESTRAVION_TEST_ANSWER(bool, flag)
KESTRAVION_TEST_ANSWER(std::int32_t, int32)
KESTRAVION_TEST_ANSWER(std::uint32_t, uint32)
KESTRAVION_TEST_ANSWER(std::uint64_t, uint64)
KESTRAVION_TEST_ANSWER(float, real)
KESTRAVION_TEST_ANSWER(CoordinateSystemType, coordinateSystemType)
KESTRAVION_TEST_ANSWER(ExposureAuto, exposureAuto)
KESTRAVION_TEST_ANSWER(std::string, text)
KESTRAVION_TEST_ANSWER(std::vector<std::string>, texts)
KESTRAVION_TEST_ANSWER(std::vector<std::uint32_t>, uint32s)
KESTRAVION_TEST_ANSWER(std::vector<float>, reals)
KESTRAVION_TEST_ANSWER(Version, version)
KESTRAVION_TEST_ANSWER(DepthNodeValues::Acceleration, acceleration)
KESTRAVION_TEST_ANSWER(StereoCameraParameters, stereoCameraParameters)
KESTRAVION_TEST_ANSWER(DepthNodeValues::Configuration, depthConfiguration)
KESTRAVION_TEST_ANSWER(ColorNodeValues::Configuration, colorConfiguration)
KESTRAVION_TEST_ANSWER(AudioNodeValues::Configuration, audioConfiguration)
KESTRAVION_TEST_ANSWER(std::vector<DepthNodeValues::Configuration>, depthConfigurations)
KESTRAVION_TEST_ANSWER(std::vector<ColorNodeValues::Configuration>, colorConfigurations)
KESTRAVION_TEST_ANSWER(std::vector<AudioNodeValues::Configuration>, audioConfigurations)
KESTRAVION_TEST_ANSWER(std::vector<Utils::SmartPtr<NodeImpl>>, nodes)
KESTRAVION_TEST_ANSWER(std::vector<Utils::SmartPtr<DeviceImpl>>, devices)
KESTRAVION_TEST_ANSWER(Utils::SmartPtr<Depth::IMUDataImpl>, imuData)

#undef KESTRAVION_TEST_ANSWER

// The capture configurations of samples carry the node configurations' fields.
template <>
struct AnswerOf<Color::Configuration>
{
    static Color::Configuration from(const Answers& answers)
    {
        const ColorNodeValues::Configuration& c = answers.colorConfiguration;
        return {c.frameFormat, c.framerate, c.powerLineFrequency, c.compression};
    }
};

template <>
struct AnswerOf<Audio::Configuration>
{
    static Audio::Configuration from(const Answers& answers)
    {
        const AudioNodeValues::Configuration& c = answers.audioConfiguration;
        return {c.channels, c.bitsPerSample, c.sampleRate};
    }
};

template <typename T>
struct AnswerOf<Pointer<T>>
{
    static Pointer<T> from(const Answers& answers)
    {
        const PointerAnswer& p = answers.pointer;
        if (!p.set)
            return {};
        return {p.segment, p.index, p.offset, p.size, p.bufferSize};
    }
};

// The part every recording object shares: the log it writes to, if any. Without a log an operation
// records nothing and answers the defaults, so that objects of tests that never look at the calls can
// be used from any thread.
class Recording
{
public:
    void recordInto(CallLog* log) { m_log = log; }

protected:
    template <typename Result, typename... Arguments>
    Result answer(std::string operation, ContextImpl* caller, const Arguments&... arguments) const
    {
        called(std::move(operation), caller, arguments...);
        return AnswerOf<Result>::from(m_log ? m_log->answers : defaults());
    }

    template <typename... Arguments>
    void called(std::string operation, ContextImpl* caller, const Arguments&... arguments) const
    {
        if (m_log)
            m_log->record(operation, caller, arguments...);
    }

private:
    static const Answers& defaults()
    {
        static const Answers answers;
        return answers;
    }

    CallLog* m_log = nullptr;
};

// The operations of one property of a list of remote/NodeImpl.h, recorded under the recordedClass name of
// the class they are expanded in.
#define KESTRAVION_RECORD_PROPERTY_OPERATIONS(Name, name, Type)                                              \
    Type get##Name(ContextImpl* caller) override                                                             \
    {                                                                                                        \
        return answer<Type>(std::string(recordedClass) + "::get" #Name, caller);                             \
    }                                                                                                        \
    void set##Name(ContextImpl* caller, Type value) override                                                 \
    {                                                                                                        \
        called(std::string(recordedClass) + "::set" #Name, caller, value);                                   \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl* caller) override                                                      \
    {                                                                                                        \
        return answer<bool>(std::string(recordedClass) + "::" #name "IsReadOnly", caller);                   \
    }

// The configuration property of a node kind and its list of configurations, in the kind's own record.
#define KESTRAVION_RECORD_CONFIGURATION_OPERATIONS(Configuration)                                            \
    Configuration getConfiguration(ContextImpl* caller) override                                             \
    {                                                                                                        \
        return answer<Configuration>(std::string(recordedClass) + "::getConfiguration", caller);             \
    }                                                                                                        \
    void setConfiguration(ContextImpl* caller, const Configuration& configuration) override                  \
    {                                                                                                        \
        called(std::string(recordedClass) + "::setConfiguration", caller, configuration);                    \
    }                                                                                                        \
    bool configurationIsReadOnly(ContextImpl* caller) override                                               \
    {                                                                                                        \
        return answer<bool>(std::string(recordedClass) + "::configurationIsReadOnly", caller);               \
    }                                                                                                        \
    std::vector<Configuration> _p_getConfigurations(ContextImpl* caller) override                            \
    {                                                                                                        \
        return answer<std::vector<Configuration>>(std::string(recordedClass) + "::_p_getConfigurations",     \
                                                  caller);                                                   \
    }

// The context operations; TestContext adds what a context needs besides.
class RecordingContext : public ContextImpl, public Recording
{
public:
    void registerNode(ContextImpl* caller, NodeImpl* node) override
    {
        called("Context::registerNode", caller, node);
    }
    void unregisterNode(ContextImpl* caller, NodeImpl* node) override
    {
        called("Context::unregisterNode", caller, node);
    }
    void startNodes(ContextImpl* caller) override { called("Context::startNodes", caller); }
    void stopNodes(ContextImpl* caller) override { called("Context::stopNodes", caller); }
    void requestControl(ContextImpl* caller, DeviceImpl* device) override
    {
        called("Context::requestControl", caller, device);
    }
    void requestControl(ContextImpl* caller, DeviceImpl* device, std::int32_t timeoutMs) override
    {
        called("Context::requestControl", caller, device, timeoutMs);
    }
    void requestControl(ContextImpl* caller, NodeImpl* node) override
    {
        called("Context::requestControl", caller, node);
    }
    void requestControl(ContextImpl* caller, NodeImpl* node, std::int32_t timeoutMs) override
    {
        called("Context::requestControl", caller, node, timeoutMs);
    }
    void releaseControl(ContextImpl* caller, DeviceImpl* device) override
    {
        called("Context::releaseControl", caller, device);
    }
    void releaseControl(ContextImpl* caller, NodeImpl* node) override
    {
        called("Context::releaseControl", caller, node);
    }
    Version getServerVersion(ContextImpl* caller) override
    {
        return answer<Version>("Context::getServerVersion", caller);
    }
    std::vector<Utils::SmartPtr<NodeImpl>> getRegisteredNodes(ContextImpl* caller) override
    {
        return answer<std::vector<Utils::SmartPtr<NodeImpl>>>("Context::getRegisteredNodes", caller);
    }
    std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl* caller) override
    {
        return answer<std::vector<Utils::SmartPtr<DeviceImpl>>>("Context::getDevices", caller);
    }
};

class RecordingDevice : public DeviceImpl, public Recording
{
public:
    std::string _p_getSerialNumber(ContextImpl* caller) override
    {
        return answer<std::string>("Device::_p_getSerialNumber", caller);
    }
    std::int32_t getModel(ContextImpl* caller) override
    {
        return answer<std::int32_t>("Device::getModel", caller);
    }
    std::int32_t getCapabilities(ContextImpl* caller) override
    {
        return answer<std::int32_t>("Device::getCapabilities", caller);
    }
    std::int32_t getTofControllerVersion(ContextImpl* caller) override
    {
        return answer<std::int32_t>("Device::getTofControllerVersion", caller);
    }
    std::int32_t getUsbBackendVersion(ContextImpl* caller) override
    {
        return answer<std::int32_t>("Device::getUsbBackendVersion", caller);
    }
    bool getOverheating(ContextImpl* caller) override
    {
        return answer<bool>("Device::getOverheating", caller);
    }
    bool getOverheated(ContextImpl* caller) override { return answer<bool>("Device::getOverheated", caller); }
    StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) override
    {
        return answer<StereoCameraParameters>("Device::getStereoCameraParameters", caller);
    }
    std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl* caller) override
    {
        return answer<std::vector<Utils::SmartPtr<NodeImpl>>>("Device::_p_getNodes", caller);
    }
};

// The operations every kind of node shares, over the node class Base.
template <typename Base>
class RecordingNodeOf : public Base, public Recording
{
public:
    std::string _p_getSerialNumber(ContextImpl* caller) override
    {
        return this->template answer<std::string>("Node::_p_getSerialNumber", caller);
    }
    std::int32_t getVID(ContextImpl* caller) override
    {
        return this->template answer<std::int32_t>("Node::getVID", caller);
    }
    std::int32_t getPID(ContextImpl* caller) override
    {
        return this->template answer<std::int32_t>("Node::getPID", caller);
    }
    std::int32_t getRevision(ContextImpl* caller) override
    {
        return this->template answer<std::int32_t>("Node::getRevision", caller);
    }
    std::int32_t getMediaInterface(ContextImpl* caller) override
    {
        return this->template answer<std::int32_t>("Node::getMediaInterface", caller);
    }
};

using RecordingNode = RecordingNodeOf<NodeImpl>;

class RecordingAudioNode : public RecordingNodeOf<AudioNodeImpl>
{
public:
    KESTRAVION_RECORD_CONFIGURATION_OPERATIONS(AudioNodeValues::Configuration)
    KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_RECORD_PROPERTY_OPERATIONS)

private:
    static constexpr const char* recordedClass = "AudioNode";
};

class RecordingColorNode : public RecordingNodeOf<ColorNodeImpl>
{
public:
    KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_RECORD_PROPERTY_OPERATIONS)
    KESTRAVION_RECORD_CONFIGURATION_OPERATIONS(ColorNodeValues::Configuration)
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_RECORD_PROPERTY_OPERATIONS)

private:
    static constexpr const char* recordedClass = "ColorNode";
};

class RecordingDepthNode : public RecordingNodeOf<DepthNodeImpl>
{
public:
    void setConfigurationByName(ContextImpl* caller, const std::string& name) override
    {
        called("DepthNode::setConfigurationByName", caller, name);
    }
    std::uint32_t getPrvNumber(ContextImpl* caller) override
    {
        return answer<std::uint32_t>("DepthNode::getPrvNumber", caller);
    }
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_RECORD_PROPERTY_OPERATIONS)
    KESTRAVION_RECORD_CONFIGURATION_OPERATIONS(DepthNodeValues::Configuration)
    float getRange(ContextImpl* caller) override { return answer<float>("DepthNode::getRange", caller); }
    std::uint32_t getImuFwVersion(ContextImpl* caller) override
    {
        return answer<std::uint32_t>("DepthNode::getImuFwVersion", caller);
    }
    std::vector<std::uint32_t> _p_getImuLedsColor(ContextImpl* caller) override
    {
        return answer<std::vector<std::uint32_t>>("DepthNode::_p_getImuLedsColor", caller);
    }
    void _p_setImuLedsColor(ContextImpl* caller, const std::vector<std::uint32_t>& colors) override
    {
        called("DepthNode::_p_setImuLedsColor", caller, colors);
    }
    bool imuLedsColorIsReadOnly(ContextImpl* caller) override
    {
        return answer<bool>("DepthNode::imuLedsColorIsReadOnly", caller);
    }
    std::vector<std::string> _p_getConfigurationList(ContextImpl* caller) override
    {
        return answer<std::vector<std::string>>("DepthNode::_p_getConfigurationList", caller);
    }
    std::string _p_getConfigurationName(ContextImpl* caller) override
    {
        return answer<std::string>("DepthNode::_p_getConfigurationName", caller);
    }
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_RECORD_PROPERTY_OPERATIONS)

private:
    static constexpr const char* recordedClass = "DepthNode";
};

class RecordingUnsupportedNode : public RecordingNodeOf<UnsupportedNodeImpl>
{
public:
    std::string _p_getReason(ContextImpl* caller) override
    {
        return answer<std::string>("UnsupportedNode::_p_getReason", caller);
    }
};

#undef KESTRAVION_RECORD_PROPERTY_OPERATIONS
#undef KESTRAVION_RECORD_CONFIGURATION_OPERATIONS

// The time stamps and drop counts that every kind of sample answers, over the sample class Base, recorded
// under the name the derived class gives.
template <typename Base>
class RecordingSampleOf : public Base, public Recording
{
public:
    explicit RecordingSampleOf(const char* recordedClass)
        : m_class(recordedClass)
    {}

    std::uint64_t getTimeOfCapture(ContextImpl* caller) const override
    {
        return this->template answer<std::uint64_t>(m_class + "::getTimeOfCapture", caller);
    }
    std::uint64_t getTimeOfArrival(ContextImpl* caller) const override
    {
        return this->template answer<std::uint64_t>(m_class + "::getTimeOfArrival", caller);
    }
    std::int32_t getDroppedSampleCount(ContextImpl* caller) const override
    {
        return this->template answer<std::int32_t>(m_class + "::getDroppedSampleCount", caller);
    }
    std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const override
    {
        return this->template answer<std::int32_t>(m_class + "::getCumulativeDroppedSampleCount", caller);
    }

private:
    const std::string m_class;
};

class RecordingDepthSampleData : public RecordingSampleOf<Depth::SampleDataImpl>
{
public:
    RecordingDepthSampleData()
        : RecordingSampleOf("Depth::SampleData")
    {}

    Pointer<short> getConfidenceMap(ContextImpl* caller) const override
    {
        return answer<Pointer<short>>("Depth::SampleData::getConfidenceMap", caller);
    }
    Pointer<short> getPhaseMap(ContextImpl* caller) const override
    {
        return answer<Pointer<short>>("Depth::SampleData::getPhaseMap", caller);
    }
    Pointer<short> getDepthMap(ContextImpl* caller) const override
    {
        return answer<Pointer<short>>("Depth::SampleData::getDepthMap", caller);
    }
    Pointer<float> getDepthMapFloatingPoint(ContextImpl* caller) const override
    {
        return answer<Pointer<float>>("Depth::SampleData::getDepthMapFloatingPoint", caller);
    }
    Pointer<Vertex> getVertices(ContextImpl* caller) const override
    {
        return answer<Pointer<Vertex>>("Depth::SampleData::getVertices", caller);
    }
    Pointer<FPVertex> getVerticesFloatingPoint(ContextImpl* caller) const override
    {
        return answer<Pointer<FPVertex>>("Depth::SampleData::getVerticesFloatingPoint", caller);
    }
    Pointer<UV> getUvMap(ContextImpl* caller) const override
    {
        return answer<Pointer<UV>>("Depth::SampleData::getUvMap", caller);
    }
    DepthNodeValues::Acceleration getAcceleration(ContextImpl* caller) const override
    {
        return answer<DepthNodeValues::Acceleration>("Depth::SampleData::getAcceleration", caller);
    }
    StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) const override
    {
        return answer<StereoCameraParameters>("Depth::SampleData::getStereoCameraParameters", caller);
    }
    DepthNodeValues::Configuration getCaptureConfiguration(ContextImpl* caller) const override
    {
        return answer<DepthNodeValues::Configuration>("Depth::SampleData::getCaptureConfiguration", caller);
    }
    std::string _p_getCaptureConfigurationName(ContextImpl* caller) const override
    {
        return answer<std::string>("Depth::SampleData::_p_getCaptureConfigurationName", caller);
    }
    Utils::SmartPtr<Depth::IMUDataImpl> getImuData(ContextImpl* caller) const override
    {
        return answer<Utils::SmartPtr<Depth::IMUDataImpl>>("Depth::SampleData::getImuData", caller);
    }
    std::vector<std::uint32_t> _p_getExposureHistogram(ContextImpl* caller) const override
    {
        return answer<std::vector<std::uint32_t>>("Depth::SampleData::_p_getExposureHistogram", caller);
    }
    std::int32_t getCoordinateSystemType(ContextImpl* caller) const override
    {
        return answer<std::int32_t>("Depth::SampleData::getCoordinateSystemType", caller);
    }
    std::uint32_t getActiveLasers(ContextImpl* caller) const override
    {
        return answer<std::uint32_t>("Depth::SampleData::getActiveLasers", caller);
    }
};

class RecordingIMUData : public Depth::IMUDataImpl, public Recording
{
public:
    bool isValid(ContextImpl* caller) const override
    {
        return answer<bool>("Depth::IMUData::isValid", caller);
    }
    std::int32_t getDataType(ContextImpl* caller) const override
    {
        return answer<std::int32_t>("Depth::IMUData::getDataType", caller);
    }
    std::vector<float> _p_getValues(ContextImpl* caller) const override
    {
        return answer<std::vector<float>>("Depth::IMUData::_p_getValues", caller);
    }
    std::int32_t getLastError(ContextImpl* caller) const override
    {
        return answer<std::int32_t>("Depth::IMUData::getLastError", caller);
    }
    std::int32_t getAccuracy(ContextImpl* caller) const override
    {
        return answer<std::int32_t>("Depth::IMUData::getAccuracy", caller);
    }
};

class RecordingButtonEventData : public Depth::ButtonEventDataImpl, public Recording
{
public:
    std::int32_t getButtonID(ContextImpl* caller) const override
    {
        return answer<std::int32_t>("Depth::ButtonEventData::getButtonID", caller);
    }
    std::uint64_t getTimeOfArrival(ContextImpl* caller) const override
    {
        return answer<std::uint64_t>("Depth::ButtonEventData::getTimeOfArrival", caller);
    }
};

class RecordingColorSampleData : public RecordingSampleOf<Color::SampleDataImpl>
{
public:
    RecordingColorSampleData()
        : RecordingSampleOf("Color::SampleData")
    {}

    Pointer<unsigned char> getColorMap(ContextImpl* caller) const override
    {
        return answer<Pointer<unsigned char>>("Color::SampleData::getColorMap", caller);
    }
    Pointer<unsigned char> getCompressedData(ContextImpl* caller) const override
    {
        return answer<Pointer<unsigned char>>("Color::SampleData::getCompressedData", caller);
    }
    Color::Configuration getCaptureConfiguration(ContextImpl* caller) const override
    {
        return answer<Color::Configuration>("Color::SampleData::getCaptureConfiguration", caller);
    }
};

class RecordingAudioSampleData : public RecordingSampleOf<Audio::SampleDataImpl>
{
public:
    RecordingAudioSampleData()
        : RecordingSampleOf("Audio::SampleData")
    {}

    Pointer<unsigned char> getAudioData(ContextImpl* caller) const override
    {
        return answer<Pointer<unsigned char>>("Audio::SampleData::getAudioData", caller);
    }
    Audio::Configuration getCaptureConfiguration(ContextImpl* caller) const override
    {
        return answer<Audio::Configuration>("Audio::SampleData::getCaptureConfiguration", caller);
    }
};

} // namespace Kestravion::Test
