// The implementation classes behind the sample and button-event data handles, with the operations of their
// remote methods.
#pragma once

#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "remote/InterfaceImpl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

// Every getter takes the calling context first and ignores it: a sample's fields are what its node stored
// when it built the sample, read without a lock.
namespace Depth {

// Gives each kind of sample, the IMU report and the button event an abstract class: the getters
// are pure virtual, while typeID() and getType() are already implemented, so a concrete class
// supplies the getters alone. A depth sample leads to its IMU report through getImuData(), which
// is why that class is named here ahead of its definition. The depth, color and audio samples
// repeat the time and dropped-count getters without a common base for them, so a change to one of
// these has to be made in all three.
class IMUDataImpl;

// Virtual inheritance keeps a single InterfaceImpl in a concrete class that reaches it by more
// than one base. The most derived class then constructs that InterfaceImpl.
class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual Pointer<short> getConfidenceMap(ContextImpl* caller) const = 0;
    virtual Pointer<short> getPhaseMap(ContextImpl* caller) const = 0;
    virtual Pointer<short> getDepthMap(ContextImpl* caller) const = 0;
    virtual Pointer<float> getDepthMapFloatingPoint(ContextImpl* caller) const = 0;
    virtual Pointer<Vertex> getVertices(ContextImpl* caller) const = 0;
    virtual Pointer<FPVertex> getVerticesFloatingPoint(ContextImpl* caller) const = 0;
    virtual Pointer<UV> getUvMap(ContextImpl* caller) const = 0;
    // Returned as the node-side type, as is the configuration below, not as Depth::Acceleration.
    // The twins have the same fields but are separate types, so giving out the sample-side one
    // takes a conversion.
    virtual DepthNodeValues::Acceleration getAcceleration(ContextImpl* caller) const = 0;
    virtual StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) const = 0;
    virtual DepthNodeValues::Configuration getCaptureConfiguration(ContextImpl* caller) const = 0;
    virtual std::string _p_getCaptureConfigurationName(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const = 0;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const = 0;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const = 0;
    // The sample's IMU report, one reference for the receiver; none without one.
    virtual Utils::SmartPtr<IMUDataImpl> getImuData(ContextImpl* caller) const = 0;
    // Returned by value: the receiver owns its vector and may change it without touching the
    // sample.
    virtual std::vector<std::uint32_t> _p_getExposureHistogram(ContextImpl* caller) const = 0;
    // A CoordinateSystemType value.
    virtual std::int32_t getCoordinateSystemType(ContextImpl* caller) const = 0;
    virtual std::uint32_t getActiveLasers(ContextImpl* caller) const = 0;
};

// Counted apart from the depth sample that hands it out, so a receiver's reference keeps the
// report alive after the sample has gone.
class IMUDataImpl : public virtual InterfaceImpl
{
public:
    IMUDataImpl();
    ~IMUDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual bool isValid(ContextImpl* caller) const = 0;
    // A DepthIMUData data type value.
    virtual std::int32_t getDataType(ContextImpl* caller) const = 0;
    // The type does not fix the number of values, so a receiver has to look at the vector's size
    // before it indexes.
    virtual std::vector<float> _p_getValues(ContextImpl* caller) const = 0;
    virtual std::int32_t getLastError(ContextImpl* caller) const = 0;
    virtual std::int32_t getAccuracy(ContextImpl* caller) const = 0;
};

// Unlike the samples, an event carries no capture time, configuration or dropped counts: the
// arrival time is its only time.
class ButtonEventDataImpl : public virtual InterfaceImpl
{
public:
    ButtonEventDataImpl();
    ~ButtonEventDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    // A button id value.
    virtual std::int32_t getButtonID(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const = 0;
};

} // namespace Depth

namespace Color {

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual Pointer<unsigned char> getColorMap(ContextImpl* caller) const = 0;
    virtual Pointer<unsigned char> getCompressedData(ContextImpl* caller) const = 0;
    // The unqualified name finds Color::Configuration, the sample-side type, where the depth
    // sample returns the node-side one.
    virtual Configuration getCaptureConfiguration(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const = 0;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const = 0;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const = 0;
};

} // namespace Color

namespace Audio {

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual Pointer<unsigned char> getAudioData(ContextImpl* caller) const = 0;
    // Here the same unqualified name means Audio::Configuration.
    virtual Configuration getCaptureConfiguration(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const = 0;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const = 0;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const = 0;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const = 0;
};

} // namespace Audio

} // namespace Kestravion
