// The block write record.
#include "plugin-framework/requests/writeI2CDataRequest.h"
#include "foundation/counting/MakeCounted.h"

#include <utility>

namespace Kestravion::IO {

// Takes the block by value and moves it in, so a temporary vector is stored without copying its
// bytes; the length goes unchecked here.
writeI2CDataRequest::writeI2CDataRequest(unsigned int slaveAddress, std::vector<uint8_t> bytes)
    : xuRequest(XU_REQUEST_WRITE_I2C_DATA)
    , slaveAddress(slaveAddress)
    , bytes(std::move(bytes))
{}

// Copies bytes, so a clone's buffer is separate from its source's.
writeI2CDataRequest::writeI2CDataRequest(const writeI2CDataRequest* other)
    : xuRequest(other)
    , slaveAddress(other->slaveAddress)
    , bytes(other->bytes)
{}

writeI2CDataRequest::~writeI2CDataRequest() = default;

writeI2CDataRequest* writeI2CDataRequest::clone() const
{
    return Utils::makeCounted<writeI2CDataRequest>(this).detach();
}

} // namespace Kestravion::IO
