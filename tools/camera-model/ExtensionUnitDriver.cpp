// The UVC driver's rules for extension-unit transfers.
#include "camera-model/ExtensionUnitDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace Kestravion::CameraModel {

namespace {

// Whether release is at least major.minor.patch; an empty release is a current kernel.
bool releaseAtLeast(const std::string& release, int major, int minor, int patch)
{
    if (release.empty())
        return true;
    int parts[3] = {0, 0, 0};
    // Parsing stops at the first character that does not fit: "2.6.32-5-686" gives 2, 6, 32, and
    // "3.10" leaves the patch at 0.
    std::sscanf(release.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    const int wanted[3] = {major, minor, patch};
    // The first differing part decides: 3.2.0 is at least 2.6.35 although 2 is less than 6.
    return !std::lexicographical_compare(parts, parts + 3, wanted, wanted + 3);
}

} // namespace

// The releases are read from m_transport, since the parameter has been moved from; m_transport
// must stay declared first. "2.6.32" has the older calls alone, "3.2.0" has both kinds, and an
// empty release has the query call alone.
ExtensionUnitDriver::ExtensionUnitDriver(ModelTransport transport)
    : m_transport(std::move(transport))
    , m_queryCall(releaseAtLeast(m_transport.kernelRelease, 2, 6, 35))
    , m_olderCalls(!releaseAtLeast(m_transport.kernelRelease, 3, 10, 0))
{}

// Asks the model itself and not getLength, so sizes are checked even where the kernel has no query
// call.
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
    // A wrong size ends here, before send.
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
        // The reply goes into its own vector first, so an exception leaves the caller's buffer
        // untouched.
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
    if (!m_queryCall)
        return ENOTTY;
    try {
        // Assigned once len has returned, so length keeps its old value on failure.
        length = model.len(unit, selector);
    } catch (const BridgeModelError& failure) {
        return failure.error();
    }
    return 0;
}

} // namespace Kestravion::CameraModel
