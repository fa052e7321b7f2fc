// The I2C register read record.
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

getI2CRegisterRequest::getI2CRegisterRequest(unsigned int slaveAddress, unsigned int registerAddress,
                                             uint8_t* destination, unsigned int addressLength,
                                             unsigned int valueLength)
    : xuRequest(XU_REQUEST_GET_I2C_REGISTER)
    , slaveAddress(slaveAddress)
    , registerAddress(registerAddress)
    , destination(destination)
    , addressLength(addressLength)
    , valueLength(valueLength)
{}

getI2CRegisterRequest::getI2CRegisterRequest(const getI2CRegisterRequest* other)
    : xuRequest(other)
    , slaveAddress(other->slaveAddress)
    , registerAddress(other->registerAddress)
    , destination(other->destination)
    , addressLength(other->addressLength)
    , valueLength(other->valueLength)
{}

getI2CRegisterRequest::~getI2CRegisterRequest() = default;

getI2CRegisterRequest* getI2CRegisterRequest::clone() const
{
    return Utils::makeCounted<getI2CRegisterRequest>(this).detach();
}

} // namespace Kestravion::IO
