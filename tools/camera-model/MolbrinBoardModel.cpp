// The Molbrin board's FPGA controller behind the FX2: its indirect register window and clock counters.
#include "camera-model/MolbrinBoardModel.h"

namespace Kestravion::CameraModel {
namespace {

// Turns writes to the controller's command registers into window contents and clock divisions,
// from which the modulation frequency is computed on demand. Counts go first into the loaded
// divisions and reach the running ones only with a start command; modulationMHz looks at the
// running ones alone. An upload start puts both sets back to the image's division.
constexpr uint32_t molbrinVersionRegister = 0;
constexpr uint32_t windowCommand = 200;
constexpr uint32_t windowData = 201;
constexpr uint32_t clockCommandRegister = 65;
constexpr uint32_t clockCountsRegister = 66;
constexpr uint32_t clockCounterRegister = 67;
constexpr uint32_t loadBit = 0x1;
constexpr uint32_t startBits = 0x6;
constexpr uint32_t modulationCounters[] = {0, 3, 6};

} // namespace

MolbrinBoardModel::MolbrinBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion)
    : m_board(firmwareVersion)
{
    m_board.countsWords(true);
    controller().set(molbrinVersionRegister, controllerVersion);
    controller().onWrite(windowCommand, [this](uint32_t command) {
        // The data register must be set before the command: 0x15 has low bits 01 and stores into
        // window register 0x15 >> 2 = 5.
        if ((command & 3) == 1)
            m_window.write((command >> 2) & 0x7F, controller().value(windowData) & 0xFF);
    });
    controller().onWrite(clockCommandRegister, [this](uint32_t command) { clockCommand(command); });
    m_board.onUploadStart([this] { runImageClocks(); });
    // Gives a frequency before the first upload too: 1200 / 25 = 48 MHz.
    runImageClocks();
}

void MolbrinBoardModel::runImageClocks()
{
    // The loaded set is reset as well, or a later start would bring back divisions from before the
    // upload.
    m_loaded.fill(imageDivision);
    m_running.fill(imageDivision);
}

void MolbrinBoardModel::clockCommand(uint32_t command)
{
    // Loading comes before starting, so one command with all three bits runs the counts it brings.
    // Counts of 0x0A0A divide by 10 + 10 = 20, which is 60 MHz; counter numbers 18 to 31 are
    // ignored.
    if ((command & loadBit) != 0) {
        const uint32_t counter = controller().value(clockCounterRegister) >> 2 & 0x1F;
        const uint32_t counts = controller().value(clockCountsRegister);
        if (counter < counterCount)
            m_loaded[counter] = (counts >> 8 & 0xFF) + (counts & 0xFF);
    }
    // Both start bits are required. All counters switch together, so loading 0, 3 and 6 one after
    // the other never shows a mixed state.
    if ((command & startBits) == startBits)
        m_running = m_loaded;
}

float MolbrinBoardModel::modulationMHz() const
{
    const uint32_t division = m_running[modulationCounters[0]];
    for (const uint32_t counter : modulationCounters)
        if (m_running[counter] != division)
            return 0.0F;
    return division == 0 ? 0.0F : static_cast<float>(clockSourceMHz / division);
}

} // namespace Kestravion::CameraModel
