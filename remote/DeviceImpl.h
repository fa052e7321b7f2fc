// Kestravion::DeviceImpl: the implementation class behind the Device handle, with the operations of its
// remote methods.
#pragma once

#include <Kestravion/Values.h>

#include "foundation/SmartPtr.h"
#include "remote/InterfaceImpl.h"

#include <cstdint>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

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

    virtual std::string _p_getSerialNumber(ContextImpl* caller) KESTRAVION_OPERATION;
    // Device::Model and Device::Capabilities values.
    virtual std::int32_t getModel(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual std::int32_t getCapabilities(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual std::int32_t getTofControllerVersion(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual std::int32_t getUsbBackendVersion(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual bool getOverheating(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual bool getOverheated(ContextImpl* caller) KESTRAVION_OPERATION;
    virtual StereoCameraParameters getStereoCameraParameters(ContextImpl* caller) KESTRAVION_OPERATION;
    // The device's nodes in its order, one reference each for the receiver.
    virtual std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl* caller) KESTRAVION_OPERATION;
};

} // namespace Kestravion

#pragma GCC diagnostic pop
