// The USB transfer requests, with the buffers they own.
#include "device-io/TransferRequests.h"

#include <algorithm>
#include <cstring>

namespace Kestravion::IO {
namespace {

// A copy of the caller's count bytes; nothing for a null pointer or a count below 1.
std::vector<uint8_t> copyOf(const uint8_t* data, int64_t count)
{
    // Tested before the pointer arithmetic below, which a null pointer or a negative count would
    // make invalid.
    if (!data || count <= 0)
        return {};
    return std::vector<uint8_t>(data, data + count);
}

} // namespace

// The buffer is sized once from length and zero-filled, so bytes that a short transfer does not
// fill read as 0.
readControlTransferRequest::readControlTransferRequest(AVDeviceInterface* device, uint8_t request,
                                                       uint16_t value, uint16_t index, uint16_t length)
    : deviceRequest(device, RequestType_ReadControlTransfer)
    , m_request(request)
    , m_value(value)
    , m_index(index)
    , m_length(length)
    , m_buffer(length)
{}

readControlTransferRequest::~readControlTransferRequest() = default;

void readControlTransferRequest::copyBufferTo(uint8_t* destination) const
{
    // An empty vector's data() may be null, which memcpy does not accept even for 0 bytes. The
    // destination must have room for length() bytes.
    if (destination && m_length != 0)
        std::memcpy(destination, m_buffer.data(), m_length);
}

// The length follows the copy: null data with length 8 gives an empty buffer and length 0, so the
// back end is not told to read bytes that are not there.
writeControlTransferRequest::writeControlTransferRequest(AVDeviceInterface* device, uint8_t request,
                                                         uint16_t value, uint16_t index, const uint8_t* data,
                                                         uint16_t length)
    : deviceRequest(device, RequestType_WriteControlTransfer)
    , m_request(request)
    , m_value(value)
    , m_index(index)
    , m_data(copyOf(data, length))
    , m_length(data ? length : 0)
{}

writeControlTransferRequest::~writeControlTransferRequest() = default;

// With null data a positive length drops to 0 but a negative one is kept: 8 becomes min(8, 0) = 0,
// and -5 stays -5. With data present the length is stored unchanged.
writeBulkTransferRequest::writeBulkTransferRequest(AVDeviceInterface* device, uint8_t endpoint,
                                                   const uint8_t* data, int32_t length)
    : deviceRequest(device, RequestType_WriteBulkTransfer)
    , m_endpoint(endpoint)
    , m_data(copyOf(data, length))
    , m_length(data ? length : std::min<int32_t>(length, 0))
{}

writeBulkTransferRequest::~writeBulkTransferRequest() = default;

} // namespace Kestravion::IO
