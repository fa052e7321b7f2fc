// The command record that writes a block of bytes to a chip behind the camera's controller in one transfer.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

// Kind XU_REQUEST_WRITE_I2C_DATA: bytes holds the register address, then the data. The executing plug-in
// bounds the length.
class writeI2CDataRequest : public xuRequest
{
public:
    writeI2CDataRequest(unsigned int slaveAddress, std::vector<uint8_t> bytes);
    explicit writeI2CDataRequest(const writeI2CDataRequest* other);
    ~writeI2CDataRequest() override;

    writeI2CDataRequest* clone() const override;

    uint32_t slaveAddress;
    std::vector<uint8_t> bytes;
};

} // namespace Kestravion::IO
