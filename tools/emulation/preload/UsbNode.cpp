// The emulated usbdevfs node: URB submit, reap and discard, synchronous control and bulk transfers,
// interface claims and driver queries, answered from the FX2 board model or, for a CDK board, the CDK board
// model with the frames its sensor measures, or, for an FPGA camera board, its model with the frames it
// measures, or, for a hub or a camera's video and audio device, from its descriptors alone.
#include "emulation/preload/UsbNode.h"

#include "camera-model/CdkBoardStacks.h"
#include "camera-model/FX2BoardModel.h"
#include "emulation/CameraDescription.h"
#include "emulation/UsbStandardDevice.h"
#include "emulation/preload/CdkCameraBoard.h"
#include "emulation/preload/FpgaCameraBoard.h"
#include "emulation/preload/NodeDescriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <thread>

namespace Kestravion::Emulation {
namespace {

using Clock = std::chrono::steady_clock;
using Board = CameraModel::FX2BoardModel;

// A synchronous transfer without a time-out of its own waits at most this long for an answer never given.
constexpr auto longestSyncWait = std::chrono::seconds(5);
// With no packet size limit announced, libusb submits a large bulk transfer as one URB instead of
// pieces of 16 KiB. The frame schedule depends on that, as submit() counts each bulk IN URB on the
// frame endpoint as one frame.
constexpr uint32_t capabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
// The kernel's USB_SPEED_HIGH.
constexpr int highSpeed = 3;

// The board behind a device: the FX2 board model, the CDK board and its sensor's frames for a CDK board's
// ids, an FPGA camera board for a device that describes one, or, for a device that answers the standard
// requests alone, none: its bulk transfers stall.
class BoardModel
{
public:
    void useCdkBoard(CameraModel::CdkStack stack) { m_cdk = std::make_unique<CdkCameraBoard>(stack); }
    void useFpgaBoard(const FpgaBoard& board, const UsbDevice& device)
    {
        m_fpga = std::make_unique<FpgaCameraBoard>(board, device);
    }
    // Builds the device from its descriptors and its three strings, in the order manufacturer,
    // product, serial. Once set, it takes precedence over the other models in control(), bulkOut()
    // and bulkIn().
    void useStandardRequestsOnly(const UsbDevice& device, uint8_t hubPorts)
    {
        m_standard = std::make_unique<UsbStandardDevice>(
                device.descriptors,
                std::array<std::string_view, 3>{device.manufacturer, device.product, device.serial},
                hubPorts);
    }

    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length)
    {
        // The models are asked in a fixed order: standard requests, FPGA, CDK, then FX2. boardOf()
        // can set both a CDK and an FPGA model on one device, and then the FPGA board answers.
        if (m_standard)
            return m_standard->control(requestType, request, value, index, data, length);
        if (m_fpga)
            return m_fpga->control(requestType, request, value, index, data, length);
        return m_cdk ? m_cdk->control(requestType, request, value, index, data, length)
                     : m_fx2.control(requestType, request, value, index, data, length);
    }
    // Bytes taken, or a negative result: BoardFile turns -2 into a transfer that stays unanswered
    // and any other negative value into a stall (EPIPE).
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length)
    {
        if (m_standard)
            return -1;
        if (m_fpga)
            return m_fpga->bulkOut(endpoint, data, length);
        return m_cdk ? m_cdk->bulkOut(endpoint, data, length) : m_fx2.bulkOut(endpoint, data, length);
    }
    // completedMicros reaches the FX2 model alone. A synchronous transfer leaves it at 0;
    // advance() passes the steady clock's microseconds.
    int bulkIn(uint8_t endpoint, uint8_t* data, int length, uint64_t completedMicros = 0)
    {
        if (m_standard)
            return -1;
        if (m_fpga)
            return m_fpga->bulkIn(endpoint, data, length);
        return m_cdk ? m_cdk->bulkIn(endpoint, data, length)
                     : m_fx2.bulkIn(endpoint, data, length, completedMicros);
    }
    // Bulk IN frames of the frame endpoint come this far apart.
    std::chrono::microseconds framePeriod()
    {
        if (m_fpga)
            return m_fpga->framePeriod();
        // Whole microseconds, rounded down: a rate of 30 frames a second would give 33333.
        return m_cdk ? m_cdk->framePeriod() : std::chrono::microseconds(1000000 / Board::framesPerSecond);
    }

private:
    // Present in each BoardModel and used when none of the three pointers below is set, so a
    // device needs no call to get it.
    Board m_fx2;
    std::unique_ptr<CdkCameraBoard> m_cdk;
    std::unique_ptr<FpgaCameraBoard> m_fpga;
    std::unique_ptr<UsbStandardDevice> m_standard;
};

// A device as every open file of it sees it: the board and who claims interface 0.
struct BoardState
{
    std::mutex mutex;
    BoardModel model;
    // The BoardFile that holds interface 0, or null. It is compared by address and not
    // dereferenced, so it needs no more than the reset in that file's destructor.
    const void* claimedBy = nullptr;
};

struct PendingUrb
{
    // The caller's own record, not a copy. Its address identifies the URB for a discard and is
    // what a reap hands back, so it must stay valid until then.
    usbdevfs_urb* urb;
    // The earliest time at which advance() may complete the URB. Control and bulk OUT URBs carry
    // the time of their submission and so are due at once.
    Clock::time_point due;
    // A control request the board never answers, or a bulk IN endpoint that never sends.
    bool never;
};

// One open file of a board. A URB goes from submit() into m_pending, from there through advance()
// or discard() into m_completed, and leaves by reap(). No thread runs behind it: poll() and reap()
// move the due URBs along when they are called. advance() takes the board's mutex while m_mutex is
// held, so code that holds the board's mutex must not ask for m_mutex.
class BoardFile : public UsbFile
{
public:
    BoardFile(const ControlArea& control, BoardState& board, std::size_t device)
        : m_control(control)
        , m_board(board)
        , m_device(device)
        , m_connection(control.connection())
    {}

    ~BoardFile() override
    {
        // The board outlives its files, so a claim left behind by a closed file would answer EBUSY
        // to all later ones.
        const std::lock_guard lock(m_board.mutex);
        if (m_board.claimedBy == this)
            m_board.claimedBy = nullptr;
    }

    int ioctl(unsigned long request, void* argument) override
    {
        // Checked before the argument is touched, for each request alike.
        if (!connected())
            return -ENODEV;
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            *static_cast<uint32_t*>(argument) = capabilities;
            return 0;
        case USBDEVFS_GET_SPEED:
            return highSpeed;
        case USBDEVFS_CLAIMINTERFACE:
            return claim(*static_cast<unsigned int*>(argument));
        case USBDEVFS_RELEASEINTERFACE:
            return release(*static_cast<unsigned int*>(argument));
        case USBDEVFS_GETDRIVER:
            // No kernel driver is bound to the interface, which is how libusb learns that it has
            // nothing to detach.
            return -ENODATA;
        case USBDEVFS_IOCTL: {
            const auto* command = static_cast<const usbdevfs_ioctl*>(argument);
            // A disconnect finds no driver to detach and gets ENODATA; any other wrapped request,
            // such as a connect, succeeds without effect.
            return command->ioctl_code == USBDEVFS_DISCONNECT ? -ENODATA : 0;
        }
        case USBDEVFS_CONNECTINFO: {
            auto* info = static_cast<usbdevfs_connectinfo*>(argument);
            info->devnum = 0;
            info->slow = 0;
            return 0;
        }
        // Accepted without reading the argument and without changing the board or the URBs in
        // flight.
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESET:
            return 0;
        case USBDEVFS_SUBMITURB:
            return submit(static_cast<usbdevfs_urb*>(argument));
        case USBDEVFS_DISCARDURB:
            return discard(static_cast<usbdevfs_urb*>(argument));
        case USBDEVFS_REAPURBNDELAY:
            return reap(static_cast<void**>(argument), false);
        case USBDEVFS_REAPURB:
            return reap(static_cast<void**>(argument), true);
        case USBDEVFS_CONTROL:
            return control(*static_cast<usbdevfs_ctrltransfer*>(argument));
        case USBDEVFS_BULK:
            return bulk(*static_cast<usbdevfs_bulktransfer*>(argument));
        default:
            return -ENOTTY;
        }
    }

    short poll(short events, Clock::time_point& wakeAt) override
    {
        if (!connected())
            return POLLERR | POLLHUP;
        const std::lock_guard lock(m_mutex);
        // Brings the queues up to date first, as a frame may have fallen due since the last call.
        advance(Clock::now());
        // A URB that is never answered has no due time to wake for; it leaves the queue only by a
        // discard.
        for (const PendingUrb& pending : m_pending)
            if (!pending.never)
                wakeAt = std::min(wakeAt, pending.due);
        return m_completed.empty() ? 0 : static_cast<short>(events & (POLLOUT | POLLWRNORM));
    }

private:
    // A file opened before an unplug stays dead after the board is plugged in again.
    bool connected() const { return m_control.plugged() && m_control.connection() == m_connection; }

    // Only interface 0 exists. A second claim by the file that holds it succeeds; another file
    // gets EBUSY until the holder releases it or closes.
    int claim(unsigned int interface)
    {
        if (interface != 0)
            return -EINVAL;
        const std::lock_guard lock(m_board.mutex);
        if (m_board.claimedBy && m_board.claimedBy != this)
            return -EBUSY;
        m_board.claimedBy = this;
        return 0;
    }

    int release(unsigned int interface)
    {
        // Locked before the test, as claimedBy may change under another file's claim.
        const std::lock_guard lock(m_board.mutex);
        if (interface != 0 || m_board.claimedBy != this)
            return -EINVAL;
        m_board.claimedBy = nullptr;
        return 0;
    }

    // Runs a control request on the board: bytes, -1 for a stall, -2 for no answer.
    int boardControl(const usb_ctrlrequest& setup, uint8_t* data)
    {
        const std::lock_guard lock(m_board.mutex);
        return m_board.model.control(setup.bRequestType, setup.bRequest, setup.wValue, setup.wIndex, data,
                                     setup.wLength);
    }

    // Runs control and bulk OUT transfers on the board at once and schedules bulk IN transfers. A
    // stall is no failure of the submission: the call returns 0 and the caller finds -EPIPE in the
    // URB's status when it reaps it. Malformed URBs are refused before they enter m_pending and so
    // are not reaped.
    int submit(usbdevfs_urb* urb)
    {
        if (!urb || urb->buffer_length < 0 || (urb->buffer_length > 0 && !urb->buffer))
            return -EINVAL;
        auto* buffer = static_cast<uint8_t*>(urb->buffer);
        const auto now = Clock::now();
        PendingUrb pending{urb, now, false};
        urb->status = 0;
        urb->actual_length = 0;
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            // A control URB's buffer starts with the 8-byte setup packet; the data stage follows
            // it in the same buffer.
            if (urb->buffer_length < static_cast<int>(sizeof(usb_ctrlrequest)))
                return -EINVAL;
            usb_ctrlrequest setup{};
            std::memcpy(&setup, buffer, sizeof setup);
            // The data stage must fit behind the setup packet: a buffer of 72 bytes has room for a
            // wLength of 64, and 65 is refused. Without this the board would read or write past
            // the caller's buffer.
            if (setup.wLength > urb->buffer_length - static_cast<int>(sizeof setup))
                return -EINVAL;
            const int result = boardControl(setup, buffer + sizeof setup);
            // The URB is queued all the same and stays pending, so the caller's own time-out and
            // discard end it as on hardware.
            if (result == -2)
                pending.never = true;
            else if (result < 0)
                urb->status = -EPIPE;
            else
                urb->actual_length = result;
        } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
            if ((urb->endpoint & USB_DIR_IN) == 0) {
                const std::lock_guard lock(m_board.mutex);
                const int taken = m_board.model.bulkOut(urb->endpoint, buffer, urb->buffer_length);
                if (taken == -2)
                    pending.never = true;
                else if (taken < 0)
                    urb->status = -EPIPE;
                else
                    urb->actual_length = taken;
            } else if (urb->endpoint == Board::frameEndpoint) {
                // A submission refused on demand (ControlArea::failIoctl with the device's index).
                if (const int error = m_control.takeIoctlFailure(m_device, USBDEVFS_SUBMITURB))
                    return -error;
                // Read in a scope of its own, so that the board's mutex is free again before
                // m_mutex is taken; advance() nests the two the other way round and a nested lock
                // here could deadlock with it.
                std::chrono::microseconds period{};
                {
                    const std::lock_guard lock(m_board.mutex);
                    period = m_board.model.framePeriod();
                }
                const std::lock_guard lock(m_mutex);
                // With a period of 33 ms, three URBs submitted together at time 0 fall due at 0,
                // 33 and 66 ms. After a pause m_nextFrame lies in the past and max() starts again
                // from now, so the missed frames do not arrive in a burst.
                pending.due = std::max(now, m_nextFrame);
                m_nextFrame = pending.due + period;
            } else {
                // No other IN endpoint sends anything, so the URB waits for its discard.
                pending.never = true;
            }
        } else {
            return -EINVAL;
        }
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(pending);
        // A blocked reap must look again, as the new URB may be due before the time it sleeps
        // until.
        m_changed.notify_all();
        return 0;
    }

    // Completes the URBs due by now, in order of submission.
    void advance(Clock::time_point now)
    {
        // The caller holds m_mutex. A URB not yet due is stepped over rather than waited for, so a
        // control URB submitted after a frame URB that is due later completes before it.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->never || it->due > now) {
                ++it;
                continue;
            }
            usbdevfs_urb* urb = it->urb;
            if (urb->type == USBDEVFS_URB_TYPE_BULK && (urb->endpoint & USB_DIR_IN)) {
                const std::lock_guard lock(m_board.mutex);
                // The data is fetched at completion and not at submission, so the frame shows the
                // board as it is when the transfer ends, and the time handed to the model is that
                // moment.
                const auto completed = std::chrono::duration_cast<std::chrono::microseconds>(
                        Clock::now().time_since_epoch());
                const int sent =
                        m_board.model.bulkIn(urb->endpoint, static_cast<uint8_t*>(urb->buffer),
                                             urb->buffer_length, static_cast<uint64_t>(completed.count()));
                // An IN transfer the board has nothing for, or stalls, completes as an empty one:
                // a negative result becomes length 0 and the status stays 0.
                urb->actual_length = std::max(sent, 0);
            }
            m_completed.push_back(urb);
            it = m_pending.erase(it);
        }
    }

    // Cancels a URB still pending. It is not dropped but completed with -ENOENT, so the caller
    // still has to reap it. A URB that already completed is not found and gives EINVAL; its result
    // waits in m_completed.
    int discard(usbdevfs_urb* urb)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                        [urb](const PendingUrb& pending) { return pending.urb == urb; });
        if (found == m_pending.end())
            return -EINVAL;
        urb->status = -ENOENT;
        urb->actual_length = 0;
        m_pending.erase(found);
        m_completed.push_back(urb);
        return 0;
    }

    // Hands out the oldest completed URB. Without wait an empty queue gives EAGAIN at once; with
    // wait the loop sleeps and advances until a URB completes or the device goes away.
    int reap(void** out, bool wait)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Tested again in each round, so that a blocked reap ends with ENODEV after an unplug.
            if (!connected())
                return -ENODEV;
            advance(Clock::now());
            if (!m_completed.empty()) {
                *out = m_completed.front();
                m_completed.pop_front();
                return 0;
            }
            if (!wait)
                return -EAGAIN;
            // At most 10 ms at a time, since submit() alone signals m_changed: an unplug, or a URB
            // that another thread discards, is noticed when the slice ends.
            auto wakeAt = Clock::now() + std::chrono::milliseconds(10);
            for (const PendingUrb& pending : m_pending)
                if (!pending.never)
                    wakeAt = std::min(wakeAt, pending.due);
            m_changed.wait_until(lock, wakeAt);
        }
    }

    static Clock::duration timeoutOf(unsigned int milliseconds)
    {
        return milliseconds == 0 ? Clock::duration(longestSyncWait) : std::chrono::milliseconds(milliseconds);
    }

    // A synchronous control transfer: a stall fails at once with EPIPE, and a request without an
    // answer waits out the time-out first. That wait comes after boardControl() has released the
    // board's mutex, so other files go on using the board.
    int control(const usbdevfs_ctrltransfer& transfer)
    {
        if (transfer.wLength > 0 && !transfer.data)
            return -EINVAL;
        const usb_ctrlrequest setup{transfer.bRequestType, transfer.bRequest, transfer.wValue,
                                    transfer.wIndex, transfer.wLength};
        const int result = boardControl(setup, static_cast<uint8_t*>(transfer.data));
        if (result == -2) {
            std::this_thread::sleep_for(timeoutOf(transfer.timeout));
            return -ETIMEDOUT;
        }
        return result < 0 ? -EPIPE : result;
    }

    // A synchronous bulk transfer, run outside the URB queues and the frame schedule.
    int bulk(const usbdevfs_bulktransfer& transfer)
    {
        if (transfer.len > 0 && !transfer.data)
            return -EINVAL;
        // Cut to 1 GiB, so that an unsigned length cannot turn negative in the int the models
        // take.
        const auto length = static_cast<int>(std::min<unsigned int>(transfer.len, 1u << 30));
        int result = -1;
        {
            const std::lock_guard lock(m_board.mutex);
            result = (transfer.ep & USB_DIR_IN)
                             ? m_board.model.bulkIn(transfer.ep, static_cast<uint8_t*>(transfer.data), length)
                             : m_board.model.bulkOut(transfer.ep, static_cast<const uint8_t*>(transfer.data),
                                                     length);
        }
        // On an IN endpoint each negative result means that no data came, which a caller sees as a
        // time-out; on an OUT endpoint only -2 does, and -1 is a stall.
        if (result == -2 || (result < 0 && (transfer.ep & USB_DIR_IN))) {
            std::this_thread::sleep_for(timeoutOf(transfer.timeout));
            return -ETIMEDOUT;
        }
        return result < 0 ? -EPIPE : result;
    }

    // Borrowed, as is the board below: both must outlive the file.
    const ControlArea& m_control;
    BoardState& m_board;
    const std::size_t m_device;
    // Fixed at the open; connected() compares it with the control area's current number.
    const uint32_t m_connection;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, like the two members after it, and kept in order of submission, which
    // decides the order among URBs due in the same round.
    std::deque<PendingUrb> m_pending;
    std::deque<usbdevfs_urb*> m_completed;
    // Starts at the clock's epoch, so the first frame URB is due as soon as it is submitted.
    Clock::time_point m_nextFrame{};
};

// Guards files() and also the table of boards, as openUsbNode() calls boardOf() with it held.
std::mutex registryMutex;

std::map<int, std::shared_ptr<UsbFile>>& files()
{
    static std::map<int, std::shared_ptr<UsbFile>> table;
    return table;
}

// Boards by device index: the device keeps its state across opens, as hardware does. A CDK board's serial
// string names its stack; a hub's ports are the devices below it.
BoardState& boardOf(const ControlArea& control, std::size_t index, const UsbDevice& device)
{
    static std::map<std::size_t, std::unique_ptr<BoardState>> boards;
    // The first lookup leaves an empty entry, which the next lines fill once; later opens find the
    // board with the state it had.
    auto& board = boards[index];
    if (!board) {
        board = std::make_unique<BoardState>();
        // Such a device returns early, so neither its ids nor an FPGA description can give it
        // another model.
        if (device.standardRequestsOnly) {
            const auto& devices = control.camera().devices;
            // For the hub at index 0 with three devices whose parent is 0, the count is 3 ports.
            const auto ports = std::count_if(devices.begin(), devices.end(), [index](const UsbDevice& below) {
                return below.parent == static_cast<int>(index);
            });
            board->model.useStandardRequestsOnly(device, static_cast<uint8_t>(ports));
            return *board;
        }
        if (device.vendorId == CameraModel::CdkBoardModel::vendorId &&
            device.productId == CameraModel::CdkBoardModel::productId)
            board->model.useCdkBoard(device.serial == "CDK-QVGA-A"    ? CameraModel::CdkStack::QVGA_A
                                     : device.serial == "CDK-FOREIGN" ? CameraModel::CdkStack::FOREIGN
                                                                      : CameraModel::CdkStack::QVGA_D);
        if (device.fpgaBoard)
            board->model.useFpgaBoard(*device.fpgaBoard, device);
    }
    return *board;
}

} // namespace

int openUsbNode(const ControlArea& control, const char* path, int flags, bool& handled)
{
    handled = false;
    // 13 is the length of the prefix; other paths are turned away before the devices are looked
    // at.
    if (!path || std::strncmp(path, "/dev/bus/usb/", 13) != 0)
        return -1;
    const CameraDescription& camera = control.camera();
    for (std::size_t i = 0; i < camera.devices.size(); ++i) {
        const UsbDevice& device = camera.devices[i];
        // Left unhandled: without descriptors there is nothing here to answer from, and the caller
        // passes the path on.
        if (device.descriptors.empty())
            continue;
        char node[32];
        // Numbers are padded to three digits as in the kernel's tree, so bus 1 and device 5 give
        // "/dev/bus/usb/001/005".
        std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", device.busNumber, device.deviceNumber);
        if (std::strcmp(path, node) != 0)
            continue;
        // The path is known to be this device's, so a failed open is reported and not passed on.
        handled = true;
        const int fd = openNodeDescriptor(control, flags);
        if (fd < 0)
            return -1;
        const std::lock_guard lock(registryMutex);
        files()[fd] = std::make_shared<BoardFile>(control, boardOf(control, i, device), i);
        return fd;
    }
    return -1;
}

int usbfsPassedOn(unsigned long request, int result)
{
    // ENODEV is kept, so that a device that has gone is not taken for one without a driver.
    if (result < 0 && request == USBDEVFS_GETDRIVER && errno != ENODEV)
        errno = ENODATA;
    return result;
}

// The returned pointer shares ownership: a call in progress keeps the file alive when another
// thread closes fd meanwhile.
std::shared_ptr<UsbFile> usbFileOf(int fd)
{
    const std::lock_guard lock(registryMutex);
    const auto found = files().find(fd);
    return found == files().end() ? nullptr : found->second;
}

void forgetUsbFile(int fd)
{
    // Declared before the lock and so destroyed after it: the file's destructor takes the board's
    // mutex, and that must not happen with the registry locked.
    std::shared_ptr<UsbFile> file;
    const std::lock_guard lock(registryMutex);
    const auto found = files().find(fd);
    if (found != files().end()) {
        file = std::move(found->second);
        files().erase(found);
    }
}

} // namespace Kestravion::Emulation
