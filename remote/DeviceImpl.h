// Kestravion::DeviceImpl: the implementation class behind the Device handle, with the operations of its
// remote methods.
#pragma once

#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "remote/InterfaceImpl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

class NodeImpl;

// The device server derives from it. Every operation takes the calling context first.
class DeviceImpl : public virtual InterfaceImpl
{
public:
    DeviceImpl();
    ~DeviceImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;

    virtual std::string _p_getSerialNumber(ContextImpl* caller) = 0;
    // Device::Model and Device::Capabilities values.
    virtual std::int32_t getModel(ContextImpl* caller) = 0;
    virtual std::int32_t getCapabilities(ContextImpl* caller) = 0;
    virtual std::int32_t getTofControllerVersion(ContextImpl* caller) = 0;
    virtual std::int32_t getUsbBackendVersion(ContextImpl* caller) = 0;
    virtual bool getOverheating(ContextImpl* caller) = 0;
    virtual bool getOverheated(ContextImpl* caller) = 0;
    virtual StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) = 0;
    // The device's nodes in its order, one reference each for the receiver.
    virtual std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl* caller) = 0;
};

} // namespace Kestravion
