// The audio back-end base.
#include "device-io/AudioDeviceInterface.h"

namespace Kestravion::IO {

AudioDeviceInterface::AudioDeviceInterface(GUID guid)
    : AVDeviceInterface(getImplType(), guid)
{}

AudioDeviceInterface::~AudioDeviceInterface() = default;

} // namespace Kestravion::IO
