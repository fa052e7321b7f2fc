// The extension-unit requests: send, receive and length of one UVC extension-unit control.
#pragma once

#include "device-io/deviceRequest.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

// One control of one extension unit, with a buffer of length bytes that the request owns: the constructor
// copies the caller's bytes into it, the back end sends from it or receives into it.
class xuProxyRequest : public deviceRequest
{
public:
    // data: length bytes of the caller, or null for a zero-filled buffer.
    xuProxyRequest(AVDeviceInterface* device, RequestType type, uint32_t unit, int32_t selector,
                   uint32_t length, const void* data);
    ~xuProxyRequest() override;

    uint32_t unit() const { return m_unit; }
    int32_t selector() const { return m_selector; }
    uint32_t length() const { return m_length; }
    // The request's buffer of length() bytes.
    void* data() { return m_data.data(); }
    const void* data() const { return m_data.data(); }

private:
    uint32_t m_unit;
    int32_t m_selector;
    uint32_t m_length;
    std::vector<unsigned char> m_data;
};

// Type 3: writes the buffer to the control.
class xuSendRequest : public xuProxyRequest
{
public:
    xuSendRequest(AVDeviceInterface* device, uint32_t unit, int32_t selector, uint32_t length,
                  const void* data);
    ~xuSendRequest() override;
};

// Type 4: reads the control into the buffer. With readOnly clear the back end first writes the buffer (the
// caller's bytes, copied in) to the control and then reads the control into the same buffer.
class xuRecvRequest : public xuProxyRequest
{
public:
    xuRecvRequest(AVDeviceInterface* device, uint32_t unit, int32_t selector, uint32_t length,
                  const void* data, bool readOnly);
    ~xuRecvRequest() override;

    bool readOnly() const { return m_readOnly; }
    // Copies the length() received bytes to destination; for the proxy, after the request completed in time.
    void copyDataTo(void* destination) const;

private:
    bool m_readOnly;
};

// Type 16: asks for the control's length.
class xuLenRequest : public deviceRequest
{
public:
    xuLenRequest(AVDeviceInterface* device, uint32_t unit, uint32_t selector);
    ~xuLenRequest() override;

    uint32_t unit() const { return m_unit; }
    uint32_t selector() const { return m_selector; }
    // Where the back end stores the length; 0 until it does.
    int32_t* lengthOut() { return &m_length; }
    int32_t getLength() const { return m_length; }

private:
    uint32_t m_unit;
    uint32_t m_selector;
    int32_t m_length = 0;
};

} // namespace Kestravion::IO
