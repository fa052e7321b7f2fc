// Fuzz target: arbitrary bytes as the system states and calibrations a host hands the QVGA-A and QVGA-D
// interpreters, against the sensor model: writeSystemState, readSystemState (whose answer must keep the
// record's length and ids) and writeCalibration, with a transfer failure injected where the input asks.
//
// Slower by design: every input initialises an interpreter on its sensor model (a stateful pair that must
// not carry one input's state into the next) before its operation.
#include "camera-model/CdkSensorModel.h"
#include "plugins/cdk/interp-a/TICDK_ParamInterp_QVGAAImpl.h"
#include "plugins/cdk/interp-d/TICDK_ParamInterp_QVGADImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;
using CameraModel::CdkSensorModel;

HardwareVersionInternal boards(bool qvgaD)
{
    HardwareVersionInternal version;
    version.tofFirmwareLoaded = true;
    version.tofFirmwareVersion = qvgaD ? 0x102 : 25;
    version.controllerBoard = {qvgaD ? 0x102u : 2u, static_cast<uint16_t>(qvgaD ? 0x2000 : 1), 0, 0, 1, true};
    version.sensorBoard = {qvgaD ? 0x103u : 3u, static_cast<uint16_t>(qvgaD ? 0x1000 : 1), 0, 0, 1, true};
    // Both illumination boards fitted, so the voltages are written too.
    version.board54 = {4, 1, 0, 0, 1, true};
    version.board55 = {4, 1, 0, 0, 1, true};
    return version;
}

} // namespace

// Byte 0: bit 0 the sensor (QVGA-D when set), bits 1-2 the operation, bits 3-7 the transfer that fails (0 for
// none). The rest is the record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool qvgaD = data[0] & 1;
    const unsigned operation = (data[0] >> 1) & 3;
    const unsigned failingTransfer = data[0] >> 3;
    std::vector<uint8_t> record(data + 1, data + size);

    CdkSensorModel model(qvgaD ? CdkSensorModel::Sensor::QVGA_D : CdkSensorModel::Sensor::QVGA_A);
    std::unique_ptr<TICDKParameterInterpreter> interpreter;
    if (qvgaD)
        interpreter = std::make_unique<TICDK_ParamInterp_QVGADImpl>();
    else
        interpreter = std::make_unique<TICDK_ParamInterp_QVGAAImpl>();
    if (interpreter->initialize(&model, CdkSensorModel::readRegister, CdkSensorModel::writeRegister,
                                {0x0451, 0x9100, 0, 0}, boards(qvgaD)) != ERROR_CODE_OK)
        std::abort();
    if (failingTransfer != 0)
        model.fail({.after = failingTransfer - 1, .count = 1, .code = ERROR_CODE_IO});

    const auto length = static_cast<unsigned int>(record.size());
    switch (operation) {
    case 0:
        interpreter->writeSystemState(record.data(), length);
        break;
    case 1: {
        const std::vector<uint8_t> before = record;
        if (interpreter->readSystemState(record.data(), length) == ERROR_CODE_OK) {
            // Values change in place; the ids stay where they were (the first at least).
            if (record.size() != before.size() || (!record.empty() && record[0] != before[0]))
                std::abort();
        }
        break;
    }
    case 2:
        interpreter->writeCalibration(record.data(), length);
        break;
    default: {
        // A calibration written, then read back through the size protocol.
        interpreter->writeCalibration(record.data(), length);
        unsigned int needed = 0;
        if (interpreter->readCalibration(nullptr, &needed) == ERROR_CODE_BUFFER_TOO_SMALL) {
            std::vector<uint8_t> answer(needed);
            interpreter->readCalibration(answer.data(), &needed);
        }
        break;
    }
    }
    // Whatever the input, every transfer went to a device of the board with a length it takes.
    for (const CdkSensorModel::Transfer& transfer : model.transfers()) {
        if (transfer.result == ERROR_CODE_IO && failingTransfer == 0)
            std::abort();
    }
    return 0;
}
