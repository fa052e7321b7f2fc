// The I2C register write record.
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

setI2CRegisterRequest::setI2CRegisterRequest(unsigned int slaveAddress, unsigned int registerAddress,
                                             unsigned int value, unsigned int addressLength,
                                             unsigned int valueLength)
    : xuRequest(XU_REQUEST_SET_I2C_REGISTER)
    , slaveAddress(slaveAddress)
    , registerAddress(registerAddress)
    , value(value)
    , addressLength(addressLength)
    , valueLength(valueLength)
{}

setI2CRegisterRequest::setI2CRegisterRequest(const setI2CRegisterRequest* other)
    : xuRequest(other)
    , slaveAddress(other->slaveAddress)
    , registerAddress(other->registerAddress)
    , value(other->value)
    , addressLength(other->addressLength)
    , valueLength(other->valueLength)
{}

setI2CRegisterRequest::~setI2CRegisterRequest() = default;

setI2CRegisterRequest* setI2CRegisterRequest::clone() const
{
    return Utils::makeCounted<setI2CRegisterRequest>(this).detach();
}

} // namespace Kestravion::IO
