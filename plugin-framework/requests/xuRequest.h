// The base of every camera command record and the numbers of the command kinds.
#pragma once

#include "foundation/counting/Refcounted.h"

#include <cstdint>

namespace Kestravion::IO {

// What a command record asks the executing plug-in to do. Kinds without a record class here (33, 34, 35,
// 38) are understood only by the plug-ins that build them.
enum XURequestType : int32_t
{
    XU_REQUEST_UVC_COMMAND = 1,
    XU_REQUEST_SET_FLOAT_PARAMETER = 26,
    XU_REQUEST_SET_BOOL_PARAMETER = 28,
    XU_REQUEST_SET_INT_PARAMETER = 30,
    XU_REQUEST_SET_I2C_REGISTER = 32,
    XU_REQUEST_GET_I2C_REGISTER = 33,
    XU_REQUEST_SET_GPIO = 34,
    XU_REQUEST_GET_GPIO = 35,
    XU_REQUEST_SET_REGION_OF_INTEREST = 36,
    XU_REQUEST_INTRINSICS = 38,
    XU_REQUEST_SET_SYSTEM_STATE = 39,
    XU_REQUEST_SLEEP = 40,
    XU_REQUEST_WRITE_I2C_DATA = 42,
    XU_REQUEST_FIRMWARE_UPLOAD = 43,
};

// A command record: says what to do, never how. Held in Utils::SmartPtr made by the makeSmartPtr of the
// plug-in that built it, so a record keeps that plug-in's code loaded; a command list is a vector of them.
// Its class is defined in libKestravionPlugins (destructor out of line) so that a dynamic_cast gives the same
// answer in the host and in every plug-in. Records are built on one thread and read-only once in a list.
class xuRequest : public Utils::Refcounted
{
public:
    explicit xuRequest(XURequestType type);
    // A fresh record (count 1) of other's type.
    explicit xuRequest(const xuRequest* other);
    ~xuRequest() override;

    xuRequest(const xuRequest&) = delete;
    xuRequest& operator=(const xuRequest&) = delete;

    // A new record of the same class and contents with one reference, owned by the caller, who wraps it at
    // once (makeSmartPtr of the plug-in whose code it runs). It shares nothing with this one.
    virtual xuRequest* clone() const = 0;

    const XURequestType type;
};

} // namespace Kestravion::IO
