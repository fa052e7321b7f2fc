// The USB transfer requests: vendor control transfers in and out, and bulk transfers out.
#pragma once

#include "device-io/deviceRequest.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

// Type 19: a vendor control transfer from the device into the request's buffer of length bytes. The back end
// chooses the request-type byte.
class readControlTransferRequest : public deviceRequest
{
public:
    readControlTransferRequest(AVDeviceInterface* device, uint8_t request, uint16_t value, uint16_t index,
                               uint16_t length);
    ~readControlTransferRequest() override;

    uint8_t request() const { return m_request; }
    uint16_t value() const { return m_value; }
    uint16_t index() const { return m_index; }
    uint16_t length() const { return m_length; }
    // The request's zero-filled buffer of length() bytes, which the back end fills.
    uint8_t* buffer() { return m_buffer.data(); }
    // Copies the length() bytes read to destination; for the proxy, after the request completed in time.
    void copyBufferTo(uint8_t* destination) const;

private:
    uint8_t m_request;
    uint16_t m_value;
    uint16_t m_index;
    uint16_t m_length;
    std::vector<uint8_t> m_buffer;
};

// Type 20: a vendor control transfer of a copy of the caller's length bytes to the device. Null data counts
// as no bytes.
class writeControlTransferRequest : public deviceRequest
{
public:
    writeControlTransferRequest(AVDeviceInterface* device, uint8_t request, uint16_t value, uint16_t index,
                                const uint8_t* data, uint16_t length);
    ~writeControlTransferRequest() override;

    uint8_t request() const { return m_request; }
    uint16_t value() const { return m_value; }
    uint16_t index() const { return m_index; }
    const uint8_t* data() const { return m_data.data(); }
    uint16_t length() const { return m_length; }

private:
    uint8_t m_request;
    uint16_t m_value;
    uint16_t m_index;
    std::vector<uint8_t> m_data;
    uint16_t m_length;
};

// Type 21: a bulk transfer of a copy of the caller's length bytes to an endpoint. Null data counts as no
// bytes; a negative length copies nothing and reaches the back end as it was given.
class writeBulkTransferRequest : public deviceRequest
{
public:
    writeBulkTransferRequest(AVDeviceInterface* device, uint8_t endpoint, const uint8_t* data,
                             int32_t length);
    ~writeBulkTransferRequest() override;

    uint8_t endpoint() const { return m_endpoint; }
    const uint8_t* data() const { return m_data.data(); }
    int32_t length() const { return m_length; }

private:
    uint8_t m_endpoint;
    std::vector<uint8_t> m_data;
    int32_t m_length;
};

} // namespace Kestravion::IO
