// The V4L2 back end's camera controls and UVC extension-unit controls.
#include "plugins/backends/v4l2/V4l2ControlTable.h"
#include "plugins/backends/v4l2/V4l2Impl.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"

#include <cerrno>
#include <cstddef>
#include <limits>

namespace Kestravion::Plugin {
namespace {

// Between writing a control and reading it back.
constexpr unsigned long readBackDelayMs = 5;

// The driver's V4L2_CID_EXPOSURE_AUTO value for each exposure mode (manual, aperture priority, auto,
// shutter priority).
constexpr int32_t exposureAutoValues[] = {V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_APERTURE_PRIORITY,
                                          V4L2_EXPOSURE_AUTO, V4L2_EXPOSURE_SHUTTER_PRIORITY};

// The driver's records hold a control's length in 16 bits.
uint16_t transferSize(uint32_t length)
{
    // A plain cast would keep only the low 16 bits, so a length of 65537 would go out as 1.
    // Lengths up to 65535 pass, zero included.
    if (length > std::numeric_limits<uint16_t>::max())
        throw IOPluginException(Utils::Format("control length % does not fit a UVC request") % length);
    return static_cast<uint16_t>(length);
}

} // namespace

// Answers for the requested ranges and remembers the result twice: m_rangeCache decides later
// which defaults applyDefaultControls writes, and m_available is what isCameraControlAvailable
// reads.
void V4l2Impl::getCameraControlRanges(IO::getCameraControlRangesRequest* request)
{
    // The request's ranges replace the whole cache, so an entry that isn't requested holds what
    // the caller passed in, not an earlier answer of the driver. Its m_available flags, however,
    // stay as they were.
    m_rangeCache = request->ranges();
    for (std::size_t index = 0; index < v4l2RangeRecords.size(); ++index) {
        CameraControlRange& range = m_rangeCache.ranges[index];
        if (!range.requested)
            continue;
        const V4l2RangeRecord& record = v4l2RangeRecords[index];
        readRange(range, record.id, record.autoId, record.autoOnDefault);
        // One range can answer for several control numbers, which then share its availability;
        // noControl marks a slot without one.
        for (const int control : record.controls) {
            if (control != noControl)
                m_available[static_cast<std::size_t>(control)] = range.available;
        }
    }
    // readRange returns before it touches the auto flags when the main control can't be queried,
    // so flags brought in by the request would survive. Clearing them here keeps an unavailable
    // range from claiming an automatic mode.
    for (const std::size_t index : {CameraControlRanges::EXPOSURE, CameraControlRanges::WHITE_BALANCE}) {
        CameraControlRange& range = m_rangeCache.ranges[index];
        if (!range.available)
            range.autoAvailable = range.autoDefault = false;
    }
    request->ranges() = m_rangeCache;
}

// Failures are logged, not thrown, so one missing control doesn't stop the caller's loop over the
// others. With the node closed the range is left exactly as the request had it.
void V4l2Impl::readRange(CameraControlRange& range, uint32_t id, uint32_t autoId, int32_t autoOnDefault)
{
    const int fd = descriptor();
    if (fd < 0) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR,
                        "V4l2Impl: getCameraControlRange failed - no video file descriptor.");
        return;
    }
    v4l2_queryctrl query{};
    query.id = id;
    if (m_kernel.ioctl(fd, VIDIOC_QUERYCTRL, &query) != 0) {
        // The error number and its text are taken before the log call, which may itself change
        // errno.
        const int error = errno;
        const std::string text = Utils::getLastError();
        range.available = false;
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "V4l2Impl: getCameraControlRange failed, control might not be available - name = %, "
                        "id = 0x%{:x8}, error = % (%)",
                        v4l2ControlName(id), id, error, text);
        return;
    }
    range.min = query.minimum;
    range.max = query.maximum;
    range.step = query.step;
    range.defaultValue = query.default_value;
    range.available = true;
    // An autoId of 0 means the control has no automatic counterpart; the auto flags then keep the
    // caller's values.
    if (autoId == 0)
        return;
    v4l2_queryctrl autoQuery{};
    autoQuery.id = autoId;
    if (m_kernel.ioctl(fd, VIDIOC_QUERYCTRL, &autoQuery) != 0) {
        const int error = errno;
        const std::string text = Utils::getLastError();
        // Only the automatic side is given up: available stays true with its limits filled in.
        // applyDefaultControls asks for both flags for white balance and exposure, and so skips
        // such a control.
        range.autoAvailable = range.autoDefault = false;
        Utils::writeLog(Utils::ZQ_LOG_ERROR,
                        "V4l2Impl: getCameraControlRange (special case) failed - name = %, id = 0x%{:x8}, "
                        "error = % (%)",
                        v4l2ControlName(id), id, error, text);
        return;
    }
    range.autoAvailable = true;
    range.autoDefault = autoQuery.default_value == autoOnDefault;
}

void V4l2Impl::isCameraControlAvailable(IO::isCameraControlAvailableRequest* request)
{
    // Widened to a signed 64-bit number so that a negative control fails the first comparison
    // instead of turning into a huge index. The range tests come before the lookup: 12 reads the
    // last entry, 13 and -1 give 0.
    const auto control = static_cast<int64_t>(request->control());
    *request->available() =
            control >= 0 && control < static_cast<int64_t>(m_available.size()) && m_available[control] ? 1
                                                                                                       : 0;
}

void V4l2Impl::setCameraControl(IO::setCameraControlRequest* request)
{
    setControl(request->control(), request->value());
}

// On a closed node this does nothing and reports nothing, unlike the extension-unit transfers,
// which throw.
void V4l2Impl::writeControl(uint32_t id, int32_t value)
{
    const int fd = descriptor();
    if (fd < 0)
        return;
    v4l2_control control{};
    control.id = id;
    control.value = value;
    if (m_kernel.ioctl(fd, VIDIOC_S_CTRL, &control) != 0)
        throw ConfigurationPluginException(Utils::formatLastError(
                Utils::Format("camera control failed % => %") % v4l2ControlName(id) % value));
}

void V4l2Impl::setControl(IO::CameraControlsEnum control, IO::CameraControlValue value)
{
    switch (control) {
    case IO::CAMERA_CONTROL_BRIGHTNESS:
    case IO::CAMERA_CONTROL_CONTRAST:
    case IO::CAMERA_CONTROL_SATURATION:
    case IO::CAMERA_CONTROL_HUE:
    case IO::CAMERA_CONTROL_GAMMA:
    case IO::CAMERA_CONTROL_SHARPNESS:
    case IO::CAMERA_CONTROL_GAIN:
        // The enum value itself is the index, so v4l2DirectControls has to stay in the order of
        // the enum.
        writeControl(v4l2DirectControls[static_cast<std::size_t>(control)], value.value);
        return;
    case IO::CAMERA_CONTROL_WHITE_BALANCE:
        // Only the low byte of the mode counts: 0x100 is manual, 0x101 automatic. Automatic is
        // switched off before the temperature is written, because a driver may refuse or ignore a
        // temperature while it is on.
        if ((value.mode & 0xFF) == 0) {
            writeControl(V4L2_CID_AUTO_WHITE_BALANCE, 0);
            writeControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, value.value);
        } else {
            writeControl(V4L2_CID_AUTO_WHITE_BALANCE, 1);
        }
        return;
    case IO::CAMERA_CONTROL_EXPOSURE:
        // Also guards the index into exposureAutoValues, which has four entries.
        if (value.mode < 0 || value.mode > 3) {
            // formatLastError as the message has always been built, though no system call failed.
            throw ConfigurationPluginException(Utils::formatLastError(
                    Utils::Format("Exposure auto camera control invalid value %") % value.mode));
        }
        // The mode goes first, since the exposure time can be set only in a mode that leaves it to
        // the user: manual (0) and shutter priority (3). For modes 1 and 2 the value is dropped.
        writeControl(V4L2_CID_EXPOSURE_AUTO, exposureAutoValues[value.mode]);
        if (value.mode == 0 || value.mode == 3)
            writeControl(V4L2_CID_EXPOSURE_ABSOLUTE, value.value);
        return;
    case IO::CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY:
        writeControl(V4L2_CID_EXPOSURE_AUTO_PRIORITY, value.value & 0xFF);
        return;
    case IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY:
        // Any value other than 1 or 2, negative ones included, turns the filter off.
        writeControl(V4L2_CID_POWER_LINE_FREQUENCY, value.value == 1 ? V4L2_CID_POWER_LINE_FREQUENCY_50HZ
                                                    : value.value == 2
                                                            ? V4L2_CID_POWER_LINE_FREQUENCY_60HZ
                                                            : V4L2_CID_POWER_LINE_FREQUENCY_DISABLED);
        return;
    default:
        throw NotSupportedPluginException("Not supported");
    }
}

// Relies on the ranges cached by the last getCameraControlRanges, and writes only controls marked
// available there. The first control the device refuses throws and leaves those after it
// unwritten.
void V4l2Impl::applyDefaultControls(const CameraControls& controls)
{
    const auto& ranges = m_rangeCache.ranges;
    const auto available = [&ranges](CameraControlRanges::Index index) { return ranges[index].available; };
    const auto withAuto = [&ranges](CameraControlRanges::Index index) {
        return ranges[index].available && ranges[index].autoAvailable;
    };
    if (available(CameraControlRanges::BRIGHTNESS))
        writeControl(V4L2_CID_BRIGHTNESS, controls.brightness);
    if (available(CameraControlRanges::CONTRAST))
        writeControl(V4L2_CID_CONTRAST, controls.contrast);
    if (available(CameraControlRanges::SATURATION))
        writeControl(V4L2_CID_SATURATION, controls.saturation);
    if (available(CameraControlRanges::HUE))
        writeControl(V4L2_CID_HUE, controls.hue);
    if (available(CameraControlRanges::GAMMA))
        writeControl(V4L2_CID_GAMMA, controls.gamma);
    // setControl writes the automatic control in either mode, so a device without one would fail
    // here even for a fixed temperature; hence withAuto.
    if (withAuto(CameraControlRanges::WHITE_BALANCE))
        setControl(IO::CAMERA_CONTROL_WHITE_BALANCE,
                   {controls.whiteBalance, controls.whiteBalanceAuto ? 1 : 0});
    if (available(CameraControlRanges::SHARPNESS))
        writeControl(V4L2_CID_SHARPNESS, controls.sharpness);
    // The configured mode is passed on unchecked, so one outside 0 to 3 throws in setControl.
    if (withAuto(CameraControlRanges::EXPOSURE))
        setControl(IO::CAMERA_CONTROL_EXPOSURE, {controls.exposure, controls.exposureAuto});
    // Left alone for manual exposure (mode 0), where no automatic exposure is there to trade frame
    // rate for light.
    if (available(CameraControlRanges::EXPOSURE_AUTO_PRIORITY) && controls.exposureAuto != 0)
        writeControl(V4L2_CID_EXPOSURE_AUTO_PRIORITY, controls.exposureAutoPriority ? 1 : 0);
    if (available(CameraControlRanges::GAIN))
        writeControl(V4L2_CID_GAIN, controls.gain);
}

void V4l2Impl::checkOpenForTransfer() const
{
    // The callers fetch the descriptor again for their ioctl. That holds because open, close and
    // the transfers share the I/O request thread, so the node can't close in between.
    if (descriptor() < 0)
        throw IOPluginException("couldn't perform I/O: node is stopped");
}

// data must hold at least length bytes: the record carries just the pointer and the size. Both
// record layouts ask for the same SET_CUR, and m_access picks the one the running kernel takes.
void V4l2Impl::sendCurrent(uint32_t unit, int32_t selector, uint32_t length, void* data)
{
    checkOpenForTransfer();
    const uint16_t size = transferSize(length);
    const auto byteUnit = static_cast<uint8_t>(unit);
    const auto byteSelector = static_cast<uint8_t>(selector);
    int result = 0;
    if (m_access == ExtensionUnitAccess::Legacy) {
        UvcLegacyControl control{byteUnit, byteSelector, size, static_cast<uint8_t*>(data)};
        result = m_kernel.ioctl(descriptor(), uvcLegacySet, &control);
    } else if (m_access == ExtensionUnitAccess::Query) {
        UvcControlQuery query{byteUnit, byteSelector, uvcSetCurrent, size, static_cast<uint8_t*>(data)};
        result = m_kernel.ioctl(descriptor(), uvcControlQuery, &query);
    }
    if (result != 0)
        throw IOPluginException(Utils::formatLastError("failed to send SET_CUR command"));
}

void V4l2Impl::send(IO::xuSendRequest* request)
{
    sendCurrent(request->unit(), request->selector(), request->length(), request->data());
}

void V4l2Impl::recv(IO::xuRecvRequest* request)
{
    // Needed for the read-only path, which doesn't pass through the check in sendCurrent.
    checkOpenForTransfer();
    // The same buffer serves both ways: its contents are sent as the command, then overwritten by
    // the answer. If the send throws, nothing is read back.
    if (!request->readOnly()) {
        sendCurrent(request->unit(), request->selector(), request->length(), request->data());
        Utils::Threading::ThreadBase::sleep(readBackDelayMs);
    }
    const uint16_t size = transferSize(request->length());
    const auto unit = static_cast<uint8_t>(request->unit());
    const auto selector = static_cast<uint8_t>(request->selector());
    auto* data = static_cast<uint8_t*>(request->data());
    int result = 0;
    if (m_access == ExtensionUnitAccess::Legacy) {
        UvcLegacyControl control{unit, selector, size, data};
        result = m_kernel.ioctl(descriptor(), uvcLegacyGet, &control);
    } else if (m_access == ExtensionUnitAccess::Query) {
        UvcControlQuery query{unit, selector, uvcGetCurrent, size, data};
        result = m_kernel.ioctl(descriptor(), uvcControlQuery, &query);
    }
    if (result != 0)
        throw IOPluginException(Utils::formatLastError("failed to send GET_CUR command"));
}

void V4l2Impl::len(IO::xuLenRequest* request)
{
    checkOpenForTransfer();
    // The legacy calls used here offer just set and get, so the length is reported as -1, without
    // an exception.
    if (m_access != ExtensionUnitAccess::Query) {
        *request->lengthOut() = -1;
        return;
    }
    // Bytes 0x3C 0x00 give 60, and 0x00 0x02 give 512. When the query fails, the exception leaves
    // before lengthOut is written.
    uint8_t answer[2] = {0, 0};
    UvcControlQuery query{static_cast<uint8_t>(request->unit()), static_cast<uint8_t>(request->selector()),
                          uvcGetLength, sizeof answer, answer};
    if (m_kernel.ioctl(descriptor(), uvcControlQuery, &query) != 0)
        throw IOPluginException(Utils::formatLastError("failed to get control length command"));
    // UVC sends the length little-endian.
    *request->lengthOut() = answer[0] | answer[1] << 8;
}

} // namespace Kestravion::Plugin
