// Kestravion::DeviceImpl: the implementation class behind the Device handle.
#pragma once

#include "remote/InterfaceImpl.h"

namespace Kestravion {

// The device server derives from it.
class DeviceImpl : public virtual InterfaceImpl
{
public:
    DeviceImpl();
    ~DeviceImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

} // namespace Kestravion
