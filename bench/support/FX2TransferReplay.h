// Sending an FX2 board's recorded vendor requests again, bare, through a device proxy: the cost of the
// transfers alone, against which the FX2 nodes' benchmarks weigh the nodes' own work.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "device-io/VideoDeviceProxy.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Bench {

// Each vendor request as the board saw it, in order: an IN request reads as many bytes as it answered;
// afterEach(transfer) runs after each one.
template <typename AfterEach>
void replayVendorRequests(IO::VideoDeviceProxy& proxy,
                          const std::vector<CameraModel::FX2CameraBoardModel::Transfer>& transfers,
                          AfterEach afterEach)
{
    std::vector<uint8_t> buffer;
    for (const auto& transfer : transfers) {
        if (transfer.in) {
            buffer.resize(transfer.data.size());
            proxy.read(transfer.request, transfer.value, transfer.index, buffer.data(),
                       static_cast<uint16_t>(buffer.size()));
        } else {
            proxy.write(transfer.request, transfer.value, transfer.index, transfer.data.data(),
                        static_cast<uint16_t>(transfer.data.size()));
        }
        afterEach(transfer);
    }
}

inline void replayVendorRequests(IO::VideoDeviceProxy& proxy,
                                 const std::vector<CameraModel::FX2CameraBoardModel::Transfer>& transfers)
{
    replayVendorRequests(proxy, transfers, [](const CameraModel::FX2CameraBoardModel::Transfer&) {});
}

} // namespace Kestravion::Bench
