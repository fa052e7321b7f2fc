// The command records that set one sensor parameter of a parameter interpreter: integer, float, bool and
// region of interest.
#pragma once

#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Sets parameter to the value its subclass carries. Only the subclasses are built. The executing plug-in
// decides what to do with it: the TI CDK node hands it to its interpreter, alone or inside a system-state
// record.
class setParameterRequest : public xuRequest
{
public:
    setParameterRequest(XURequestType type, ParameterType parameter);
    explicit setParameterRequest(const setParameterRequest* other);
    ~setParameterRequest() override;

    ParameterType parameter;
};

// Kind XU_REQUEST_SET_INT_PARAMETER.
class setIntParameterRequest : public setParameterRequest
{
public:
    setIntParameterRequest(ParameterType parameter, int32_t value);
    explicit setIntParameterRequest(const setIntParameterRequest* other);
    ~setIntParameterRequest() override;

    setIntParameterRequest* clone() const override;

    int32_t value;
};

// Kind XU_REQUEST_SET_FLOAT_PARAMETER.
class setFloatParameterRequest : public setParameterRequest
{
public:
    setFloatParameterRequest(ParameterType parameter, float value);
    explicit setFloatParameterRequest(const setFloatParameterRequest* other);
    ~setFloatParameterRequest() override;

    setFloatParameterRequest* clone() const override;

    float value;
};

// Kind XU_REQUEST_SET_BOOL_PARAMETER.
class setBoolParameterRequest : public setParameterRequest
{
public:
    setBoolParameterRequest(ParameterType parameter, bool value);
    explicit setBoolParameterRequest(const setBoolParameterRequest* other);
    ~setBoolParameterRequest() override;

    setBoolParameterRequest* clone() const override;

    bool value;
};

// Kind XU_REQUEST_SET_REGION_OF_INTEREST, always for PARAMETER_TYPE_REGION_OF_INTEREST.
class setRegionOfInterestRequest : public setParameterRequest
{
public:
    explicit setRegionOfInterestRequest(RegionOfInterestInternal regionOfInterest);
    explicit setRegionOfInterestRequest(const setRegionOfInterestRequest* other);
    ~setRegionOfInterestRequest() override;

    setRegionOfInterestRequest* clone() const override;

    RegionOfInterestInternal regionOfInterest;
};

} // namespace Kestravion::IO
