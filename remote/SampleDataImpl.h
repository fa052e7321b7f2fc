// The implementation classes behind the sample and button-event data handles, with the operations of their
// remote methods.
#pragma once

#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/SmartPtr.h"
#include "remote/InterfaceImpl.h"

#include <cstdint>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace Kestravion {

// Every getter takes the calling context first and ignores it: a sample's fields are what its node stored
// when it built the sample, read without a lock.
namespace Depth {

class IMUDataImpl;

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual Pointer<short> getConfidenceMap(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<short> getPhaseMap(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<short> getDepthMap(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<float> getDepthMapFloatingPoint(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<Vertex> getVertices(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<FPVertex> getVerticesFloatingPoint(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<UV> getUvMap(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual DepthNodeValues::Acceleration getAcceleration(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual DepthNodeValues::Configuration
    getCaptureConfiguration(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::string _p_getCaptureConfigurationName(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
    // The sample's IMU report, one reference for the receiver; none without one.
    virtual Utils::SmartPtr<IMUDataImpl> getImuData(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::vector<std::uint32_t>
    _p_getExposureHistogram(ContextImpl* caller) const KESTRAVION_OPERATION;
    // A CoordinateSystemType value.
    virtual std::int32_t getCoordinateSystemType(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint32_t getActiveLasers(ContextImpl* caller) const KESTRAVION_OPERATION;
};

class IMUDataImpl : public virtual InterfaceImpl
{
public:
    IMUDataImpl();
    ~IMUDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual bool isValid(ContextImpl* caller) const KESTRAVION_OPERATION;
    // A DepthIMUData data type value.
    virtual std::int32_t getDataType(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::vector<float> _p_getValues(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getLastError(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getAccuracy(ContextImpl* caller) const KESTRAVION_OPERATION;
};

class ButtonEventDataImpl : public virtual InterfaceImpl
{
public:
    ButtonEventDataImpl();
    ~ButtonEventDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    // A button id value.
    virtual std::int32_t getButtonID(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const KESTRAVION_OPERATION;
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

    virtual Pointer<unsigned char> getColorMap(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Pointer<unsigned char> getCompressedData(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Configuration getCaptureConfiguration(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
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

    virtual Pointer<unsigned char> getAudioData(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual Configuration getCaptureConfiguration(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfCapture(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::uint64_t getTimeOfArrival(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
    virtual std::int32_t getCumulativeDroppedSampleCount(ContextImpl* caller) const KESTRAVION_OPERATION;
};

} // namespace Audio

} // namespace Kestravion

#pragma GCC diagnostic pop
