// The UVC driver between a host and a bridge model: the checks a transfer passes before it reaches the
// camera.
#pragma once

#include "camera-model/BridgeModel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Kestravion::CameraModel {

// What the driver between a host and the camera does.
struct ModelTransport
{
    // As the UVC driver: a SET_CUR or GET_CUR whose size is not the control's length fails with ENOBUFS and
    // never reaches the camera.
    bool checkSizes = true;
    // The release of the kernel the driver belongs to ("2.6.32-5-686"); empty for a current kernel. It
    // decides which calls there are: the query call (UVCIOC_CTRL_QUERY), and with it the only way to ask
    // for a control's length, came with 2.6.35; the older get and set calls went with 3.10.
    std::string kernelRelease{};
};

// The driver's rules, applied by everything that stands in for the driver (the model test back end, the
// emulated kernel): an unknown unit or control fails with ENOENT, a wrong size with ENOBUFS (when the
// transport checks sizes), a length query on a kernel without the query call with ENOTTY (the camera is
// never asked), and the camera's own refusals with the errno it gives (EIO for a stalled control, ...).
// Results are 0 or that errno; nothing throws.
//
// Threads: any; the model serialises the transfers.
class ExtensionUnitDriver
{
public:
    explicit ExtensionUnitDriver(ModelTransport transport = {});

    const ModelTransport& transport() const { return m_transport; }
    // Whether the kernel offers the query call (UVCIOC_CTRL_QUERY, GET_LEN among its queries), and the
    // older get and set calls.
    bool hasQueryCall() const { return m_queryCall; }
    bool hasOlderCalls() const { return m_olderCalls; }

    // SET_CUR of bytes.
    int setCurrent(BridgeModel& model, unsigned int unit, unsigned int selector,
                   std::span<const uint8_t> bytes) const;
    // GET_CUR into buffer, which keeps its bytes when the transfer fails.
    int getCurrent(BridgeModel& model, unsigned int unit, unsigned int selector,
                   std::span<uint8_t> buffer) const;
    // GET_LEN; ENOTTY without the query call.
    int getLength(BridgeModel& model, unsigned int unit, unsigned int selector, uint16_t& length) const;

private:
    // 0 when a transfer of size bytes may go to the control, else the errno.
    int checkSize(BridgeModel& model, unsigned int unit, unsigned int selector, std::size_t size) const;

    ModelTransport m_transport;
    bool m_queryCall;
    bool m_olderCalls;
};

} // namespace Kestravion::CameraModel
