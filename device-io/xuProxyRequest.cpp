// The extension-unit requests, with the buffers they own.
#include "device-io/xuProxyRequest.h"

#include <cstring>

namespace Kestravion::IO {

xuProxyRequest::xuProxyRequest(AVDeviceInterface* device, RequestType type, uint32_t unit, int32_t selector,
                               uint32_t length, const void* data)
    : deviceRequest(device, type)
    , m_unit(unit)
    , m_selector(selector)
    , m_length(length)
    , m_data(length)
{
    if (data && length != 0)
        std::memcpy(m_data.data(), data, length);
}

xuProxyRequest::~xuProxyRequest() = default;

xuSendRequest::xuSendRequest(AVDeviceInterface* device, uint32_t unit, int32_t selector, uint32_t length,
                             const void* data)
    : xuProxyRequest(device, RequestType_XUSEND, unit, selector, length, data)
{}

xuSendRequest::~xuSendRequest() = default;

xuRecvRequest::xuRecvRequest(AVDeviceInterface* device, uint32_t unit, int32_t selector, uint32_t length,
                             const void* data, bool readOnly)
    : xuProxyRequest(device, RequestType_XURECV, unit, selector, length, data)
    , m_readOnly(readOnly)
{}

xuRecvRequest::~xuRecvRequest() = default;

void xuRecvRequest::copyDataTo(void* destination) const
{
    if (destination && length() != 0)
        std::memcpy(destination, data(), length());
}

xuLenRequest::xuLenRequest(AVDeviceInterface* device, uint32_t unit, uint32_t selector)
    : deviceRequest(device, RequestType_XULEN)
    , m_unit(unit)
    , m_selector(selector)
{}

xuLenRequest::~xuLenRequest() = default;

} // namespace Kestravion::IO
