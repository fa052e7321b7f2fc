// writeSystemState of a full QVGA-D camera mode against the sensor model, beside the same register
// transfers issued straight to the model's callbacks: the interpreter should cost at most 1.5 times the
// transfers it makes.
#include "camera-model/CdkSensorModel.h"
#include "plugins/cdk/interp-d/TICDK_ParamInterp_QVGADImpl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace Kestravion;
using CameraModel::CdkSensorModel;

HardwareVersionInternal qvgaDBoards()
{
    HardwareVersionInternal version;
    version.tofFirmwareLoaded = true;
    version.tofFirmwareVersion = 0x102;
    version.controllerBoard = {0x102, 0x2000, 0, 0, 1, true};
    version.sensorBoard = {0x103, 0x1100, 0, 0, 1, true};
    version.board54 = {0x107, 0x2100, 0, 0, 1, true};
    version.board55 = {0x108, 0x2100, 0, 0, 1, true};
    return version;
}

template <typename T>
void add(std::vector<uint8_t>& state, ParameterType type, T value)
{
    state.push_back(static_cast<uint8_t>(type));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    state.insert(state.end(), bytes, bytes + sizeof value);
}

// 18 MHz with dealiasing at 12 MHz, 25 fps, the full image, both illumination boards.
std::vector<uint8_t> fullState()
{
    std::vector<uint8_t> state;
    add(state, PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 100.0f);
    add(state, PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, 50.0f);
    add(state, PARAMETER_TYPE_MIXING_VOLTAGE, 0.5f);
    add(state, PARAMETER_TYPE_FRAME_RATE, 25.0f);
    add(state, PARAMETER_TYPE_MICRO_FRAME_NUMBER, 4);
    add(state, PARAMETER_TYPE_INTEGRATION_TIME, 2.0f);
    add(state, PARAMETER_TYPE_MODULATION_FREQUENCY, 18.0f);
    add(state, PARAMETER_TYPE_DEALIASING_ON, uint8_t{0xFF});
    add(state, PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f);
    add(state, PARAMETER_TYPE_MIXING_SIGNALS_MODE, 2);
    add(state, PARAMETER_TYPE_ILLUMINATION_MODE, 1);
    add(state, PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    add(state, PARAMETER_TYPE_REGION_OF_INTEREST, std::array<uint16_t, 4>{0, 0, 320, 240});
    return state;
}

// A model whose modulation read divides by the state's sub-frame count, as the board's configuration sets it.
void prepare(CdkSensorModel& model)
{
    model.setSensorRegister(387, 0x46);
}

void BM_WriteSystemState(benchmark::State& state)
{
    CdkSensorModel model(CdkSensorModel::Sensor::QVGA_D);
    prepare(model);
    TICDK_ParamInterp_QVGADImpl interpreter;
    if (interpreter.initialize(&model, CdkSensorModel::readRegister, CdkSensorModel::writeRegister,
                               {0x0451, 0x9100, 0, 0}, qvgaDBoards()) != ERROR_CODE_OK) {
        state.SkipWithError("the interpreter refused the boards");
        return;
    }
    const std::vector<uint8_t> record = fullState();
    for (auto _ : state) {
        const ErrorCode result =
                interpreter.writeSystemState(record.data(), static_cast<unsigned int>(record.size()));
        benchmark::DoNotOptimize(result);
        model.clearTransfers();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteSystemState);

// The transfers one writeSystemState makes, replayed: each read into a buffer, each write of the bytes the
// interpreter sent.
void BM_SameTransfersStraightToTheModel(benchmark::State& state)
{
    CdkSensorModel model(CdkSensorModel::Sensor::QVGA_D);
    prepare(model);
    TICDK_ParamInterp_QVGADImpl interpreter;
    interpreter.initialize(&model, CdkSensorModel::readRegister, CdkSensorModel::writeRegister,
                           {0x0451, 0x9100, 0, 0}, qvgaDBoards());
    const std::vector<uint8_t> record = fullState();
    if (interpreter.writeSystemState(record.data(), static_cast<unsigned int>(record.size())) !=
        ERROR_CODE_OK) {
        state.SkipWithError("the state was refused");
        return;
    }
    const std::vector<CdkSensorModel::Transfer> transfers = model.transfers();
    model.clearTransfers();
    unsigned char bytes[4] = {};
    for (auto _ : state) {
        for (const CdkSensorModel::Transfer& transfer : transfers) {
            const auto length = static_cast<uint32_t>(transfer.bytes.size());
            ErrorCode result = ERROR_CODE_OK;
            if (transfer.direction == CdkSensorModel::Direction::READ) {
                result = CdkSensorModel::readRegister(&model, transfer.device, transfer.registerAddress,
                                                      bytes, length);
            } else {
                std::memcpy(bytes, transfer.bytes.data(), length);
                result = CdkSensorModel::writeRegister(&model, transfer.device, transfer.registerAddress,
                                                       bytes, length);
            }
            benchmark::DoNotOptimize(result);
        }
        model.clearTransfers();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["transfers"] = static_cast<double>(transfers.size());
}
BENCHMARK(BM_SameTransfersStraightToTheModel);

} // namespace
