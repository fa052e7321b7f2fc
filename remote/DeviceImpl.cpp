// The implementation class behind the Device handle: its type id and type.
#include "remote/DeviceImpl.h"

#include "remote/ClassTable.h"

namespace Kestravion {

DeviceImpl::DeviceImpl() = default;

DeviceImpl::~DeviceImpl() = default;

std::int32_t DeviceImpl::typeID() const
{
    return typeIDOf<Device>;
}

Type DeviceImpl::getType() const
{
    return Device::type();
}

} // namespace Kestravion
