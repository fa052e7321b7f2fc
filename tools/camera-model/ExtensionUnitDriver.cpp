// The UVC driver's rules for extension-unit transfers.
#include "camera-model/ExtensionUnitDriver.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace Kestravion::CameraModel {

ExtensionUnitDriver::ExtensionUnitDriver(ModelTransport transport)
    : m_transport(transport)
{}

int ExtensionUnitDriver::checkSize(BridgeModel& model, unsigned int unit, unsigned int selector,
                                   std::size_t size) const
{
    if (!m_transport.checkSizes)
        return 0;
    try {
        return model.controlLength(unit, selector) == size ? 0 : ENOBUFS;
    } catch (const BridgeModelError& failure) {
        return failure.error();
    }
}

int ExtensionUnitDriver::setCurrent(BridgeModel& model, unsigned int unit, unsigned int selector,
                                    std::span<const uint8_t> bytes) const
{
    if (const int error = checkSize(model, unit, selector, bytes.size()))
        return error;
    try {
        model.send(unit, selector, bytes);
    } catch (const BridgeModelError& failure) {
        return failure.error();
    }
    return 0;
}

int ExtensionUnitDriver::getCurrent(BridgeModel& model, unsigned int unit, unsigned int selector,
                                    std::span<uint8_t> buffer) const
{
    if (const int error = checkSize(model, unit, selector, buffer.size()))
        return error;
    try {
        const std::vector<uint8_t> reply = model.recv(unit, selector, buffer.size());
        std::memcpy(buffer.data(), reply.data(), buffer.size());
    } catch (const BridgeModelError& failure) {
        return failure.error();
    }
    return 0;
}

int ExtensionUnitDriver::getLength(BridgeModel& model, unsigned int unit, unsigned int selector,
                                   uint16_t& length) const
{
    try {
        length = model.len(unit, selector);
    } catch (const BridgeModelError& failure) {
        return failure.error();
    }
    return 0;
}

} // namespace Kestravion::CameraModel
