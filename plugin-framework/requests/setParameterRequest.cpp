// The parameter command records.
#include "plugin-framework/requests/setParameterRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

// Builds and copies the commands that set one parameter. Each subclass constructor fixes the
// request kind, passes it up with the parameter and then stores its own value. Copying runs the
// same chain from a pointer to the source, so clone() yields a record with equal kind, parameter
// and value. Pairing a parameter with the right value type is left to the caller.
setParameterRequest::setParameterRequest(XURequestType type, ParameterType parameter)
    : xuRequest(type)
    , parameter(parameter)
{}

// Reads through other at once, so it must not be null. The base takes the kind from the source, so
// none is passed.
setParameterRequest::setParameterRequest(const setParameterRequest* other)
    : xuRequest(other)
    , parameter(other->parameter)
{}

setParameterRequest::~setParameterRequest() = default;

// A value of 5 gives a record of type 30 holding 5, and so does its clone.
setIntParameterRequest::setIntParameterRequest(ParameterType parameter, int32_t value)
    : setParameterRequest(XU_REQUEST_SET_INT_PARAMETER, parameter)
    , value(value)
{}

setIntParameterRequest::setIntParameterRequest(const setIntParameterRequest* other)
    : setParameterRequest(other)
    , value(other->value)
{}

setIntParameterRequest::~setIntParameterRequest() = default;

setIntParameterRequest* setIntParameterRequest::clone() const
{
    // Passing this selects the pointer constructor, as xuRequest deletes the usual copy
    // constructor; detach() then hands the reference to the caller.
    return Utils::makeCounted<setIntParameterRequest>(this).detach();
}

setFloatParameterRequest::setFloatParameterRequest(ParameterType parameter, float value)
    : setParameterRequest(XU_REQUEST_SET_FLOAT_PARAMETER, parameter)
    , value(value)
{}

setFloatParameterRequest::setFloatParameterRequest(const setFloatParameterRequest* other)
    : setParameterRequest(other)
    , value(other->value)
{}

setFloatParameterRequest::~setFloatParameterRequest() = default;

setFloatParameterRequest* setFloatParameterRequest::clone() const
{
    return Utils::makeCounted<setFloatParameterRequest>(this).detach();
}

setBoolParameterRequest::setBoolParameterRequest(ParameterType parameter, bool value)
    : setParameterRequest(XU_REQUEST_SET_BOOL_PARAMETER, parameter)
    , value(value)
{}

setBoolParameterRequest::setBoolParameterRequest(const setBoolParameterRequest* other)
    : setParameterRequest(other)
    , value(other->value)
{}

setBoolParameterRequest::~setBoolParameterRequest() = default;

setBoolParameterRequest* setBoolParameterRequest::clone() const
{
    return Utils::makeCounted<setBoolParameterRequest>(this).detach();
}

// Takes no parameter argument: kind and parameter are fixed together, so they cannot disagree.
setRegionOfInterestRequest::setRegionOfInterestRequest(RegionOfInterestInternal regionOfInterest)
    : setParameterRequest(XU_REQUEST_SET_REGION_OF_INTEREST, PARAMETER_TYPE_REGION_OF_INTEREST)
    , regionOfInterest(regionOfInterest)
{}

setRegionOfInterestRequest::setRegionOfInterestRequest(const setRegionOfInterestRequest* other)
    : setParameterRequest(other)
    , regionOfInterest(other->regionOfInterest)
{}

setRegionOfInterestRequest::~setRegionOfInterestRequest() = default;

setRegionOfInterestRequest* setRegionOfInterestRequest::clone() const
{
    return Utils::makeCounted<setRegionOfInterestRequest>(this).detach();
}

} // namespace Kestravion::IO
