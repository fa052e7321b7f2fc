// The base of the VC0258 and VC0345 bridge models.
#include "camera-model/VCBridgeModel.h"

#include <algorithm>
#include <cerrno>

namespace Kestravion::CameraModel {
namespace {

// Keeps the current bytes of each control and runs the requests the two bridges have in common. A
// SET_CUR goes through receive(), which validates it, pads it to the control's length, carries it
// out and stores the resulting frame; answer() later returns those stored bytes without running
// anything. The bridge registers also gate the subclass's controller frames through
// requireSensorControlSize().
constexpr unsigned int bridgeRegisterSelector = 4;
constexpr unsigned int firmwareVersionSelector = 7;
constexpr uint16_t sensorControlSizeRegister = 0x8102;

} // namespace

// Gives each control a zeroed buffer, so a GET_CUR before the first request answers zeros. Only
// the span is kept, not a copy of the table.
VCBridgeModel::VCBridgeModel(std::span<const Control> controls)
    : m_controlTable(controls)
{
    for (const Control& control : m_controlTable)
        m_controls[control.selector].assign(control.length, 0);
}

VCBridgeModel::~VCBridgeModel() = default;

uint8_t VCBridgeModel::bridgeRegister(uint16_t address) const
{
    const auto lock = guard();
    return static_cast<uint8_t>(m_bridgeRegisters.value(address));
}

void VCBridgeModel::setBridgeRegister(uint16_t address, uint8_t value)
{
    const auto lock = guard();
    m_bridgeRegisters.set(address, value);
}

std::vector<RegisterFile::Write> VCBridgeModel::bridgeRegisterWrites() const
{
    const auto lock = guard();
    return m_bridgeRegisters.writes();
}

void VCBridgeModel::setFirmwareVersion(uint32_t version)
{
    const auto lock = guard();
    auto& bytes = m_controls[firmwareVersionSelector];
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01. The buffer exists because
    // the subclass's table lists selector 7; its length of 4 keeps the shift at 24 or below.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(version >> (8 * i));
}

const VCBridgeModel::Control* VCBridgeModel::findControl(unsigned int unit, unsigned int selector) const
{
    // The parameter hides the class constant, hence the qualified name.
    if (unit != VCBridgeModel::unit)
        return nullptr;
    const auto control =
            std::find_if(m_controlTable.begin(), m_controlTable.end(),
                         [selector](const Control& entry) { return entry.selector == selector; });
    return control == m_controlTable.end() ? nullptr : &*control;
}

void VCBridgeModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    const Control* control = findControl(unit, selector);
    if (!control)
        throw BridgeModelError(ENOENT, "no such control");
    if (!control->writable)
        throw BridgeModelError(EIO, "control is read only");
    // A control shorter than its length is what the driver would have refused; the bridge sees the rest as 0.
    std::vector<uint8_t> frame(control->length, 0);
    // Bytes beyond the control's length are dropped.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), frame.size()), frame.begin());
    if (selector == bridgeRegisterSelector)
        bridgeRegisterRequest(frame);
    else
        request(selector, frame);
    // Reached only when the request succeeded: one that throws leaves the control's earlier bytes
    // as its answer.
    m_controls[selector] = std::move(frame);
}

std::vector<uint8_t> VCBridgeModel::answer(unsigned int unit, unsigned int selector, std::size_t size)
{
    if (!findControl(unit, selector))
        throw BridgeModelError(ENOENT, "no such control");
    // Works on a copy, so fitting it to the requested size, cut short or filled with zeros, leaves
    // the control as it was and a repeated GET_CUR gives the same bytes.
    std::vector<uint8_t> bytes = m_controls[selector];
    bytes.resize(size, 0);
    return bytes;
}

uint16_t VCBridgeModel::length(unsigned int unit, unsigned int selector) const
{
    const Control* control = findControl(unit, selector);
    if (!control)
        throw BridgeModelError(ENOENT, "no such control");
    return control->length;
}

void VCBridgeModel::bridgeRegisterRequest(std::vector<uint8_t>& frame)
{
    // The address is little-endian in bytes 1 and 2: [0x20, 0x02, 0x81, 0x04] writes 4 to register
    // 0x8102, which is what lets 4-byte controller frames through.
    const uint16_t address = address16(frame, 1);
    switch (frame[0]) {
    case 0x20:
        m_bridgeRegisters.write(address, frame[3]);
        break;
    case 0x00:
        frame[3] = static_cast<uint8_t>(m_bridgeRegisters.read(address));
        break;
    default:
        throw BridgeModelError(EIO, "unknown bridge register command");
    }
}

void VCBridgeModel::requireSensorControlSize(const std::vector<uint8_t>& frame) const
{
    // Uses value() rather than read(), so the check is not itself a register read.
    if (m_bridgeRegisters.value(sensorControlSizeRegister) != frame.size())
        throw BridgeModelError(EIO, "sensor-control size not set");
}

uint16_t VCBridgeModel::address16(const std::vector<uint8_t>& frame, std::size_t offset)
{
    return static_cast<uint16_t>(frame[offset] | frame[offset + 1] << 8);
}

} // namespace Kestravion::CameraModel
