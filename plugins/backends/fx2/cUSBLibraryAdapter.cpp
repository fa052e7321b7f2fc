// The FX2 back end's USB side: device search, control and bulk transfers, and the four-transfer reader.
#include "plugins/backends/fx2/cUSBLibraryAdapter.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <cstring>
#include <libusb.h>
#include <string>

namespace Kestravion::Plugin {
namespace {

using Utils::Threading::AutoLock;

constexpr unsigned int controlTimeoutMs = 2000;
constexpr unsigned int readerTransferTimeoutMs = 500;
constexpr int claimedInterface = 0;
constexpr uint8_t vendorIn = 0xC0;
constexpr uint8_t vendorOut = 0x40;
// The fastest a USB 2.0 bulk endpoint moves data: 13 packets of 512 bytes in each of 8000 microframes.
constexpr long long usb2BulkBytesPerSecond = 13LL * 512 * 8000;
constexpr long long bulkWriteBaseMs = 2000;
// A cancelled transfer comes back at once; this bounds the wait should the device never answer.
constexpr long long cancelWaitMs = 2000;
// The reader's transfers all complete within their own time-out once nothing is resubmitted.
constexpr long long drainWaitMs = 2 * readerTransferTimeoutMs + 1000;
constexpr unsigned long pausedSleepMs = 30;
constexpr unsigned long donePollMs = 10;
// A transfer whose submission failed is submitted again this often; a stream with none in flight whose
// submissions have failed this long has ended. Deadlines and the start of a run of failures are kept in the
// clock's microseconds: cut to whole milliseconds, a wait begun late in a millisecond would end up to a
// millisecond early.
constexpr long resubmitRetryMs = 20;
constexpr long long recoveryLimitMs = 2000;

std::string errorName(int error)
{
    return libusb_error_name(error);
}

[[noreturn]] void failIO(const std::string& what, int error)
{
    throw IOPluginException(Utils::Format("% failure: %") % what % errorName(error));
}

[[noreturn]] void failConfiguration(const std::string& what, int error)
{
    throw ConfigurationPluginException(Utils::Format("% failure: %") % what % errorName(error));
}

// The error a finished transfer's status stands for.
int statusError(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return LIBUSB_ERROR_OVERFLOW;
    case LIBUSB_TRANSFER_CANCELLED:
        return LIBUSB_ERROR_INTERRUPTED;
    default:
        return LIBUSB_ERROR_IO;
    }
}

// Detaches a kernel driver from interface 0 and claims it; fail(what, error) reports a failure.
template <typename Fail>
void claimInterfaceZero(libusb_device_handle* handle, Fail fail)
{
    const int active = libusb_kernel_driver_active(handle, claimedInterface);
    if (active < 0)
        fail("libusb_kernel_driver_active", active);
    if (active == 1) {
        const int detached = libusb_detach_kernel_driver(handle, claimedInterface);
        if (detached < 0)
            fail("libusb_detach_kernel_driver", detached);
    }
    const int claimed = libusb_claim_interface(handle, claimedInterface);
    if (claimed < 0)
        fail("libusb_claim_interface", claimed);
}

void LIBUSB_CALL onBulkWriteComplete(libusb_transfer* transfer)
{
    *static_cast<int*>(transfer->user_data) = 1;
}

// A transfer the device never gave back stays with libusb, and so does the flag its callback sets.
void abandon(std::unique_ptr<libusb_transfer, void (*)(libusb_transfer*)>& transfer,
             std::unique_ptr<int>& flag)
{
    (void)transfer.release();
    (void)flag.release();
}

} // namespace

cUSBLibraryAdapter::cUSBLibraryAdapter()
    : m_frameTimeoutMs(defaultFx2FrameTimeoutMs)
{
    for (TransferSlot& slot : m_slots)
        slot.adapter = this;
}

cUSBLibraryAdapter::~cUSBLibraryAdapter()
{
    shutdown();
}

void cUSBLibraryAdapter::initializeLibrary()
{
    if (m_context)
        return;
    const int result = libusb_init(&m_context);
    if (result < 0) {
        m_context = nullptr;
        throw InitializationPluginException(Utils::Format("Failed to initialize libusb: %") %
                                            errorName(result));
    }
}

void cUSBLibraryAdapter::openDevice(uint8_t bus, uint8_t address)
{
    // A second open would otherwise leak the first handle and its claims.
    closeDevice();
    if (!m_context)
        throw StreamingPluginException("failed to list devices; libusb is not initialised");
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    if (count < 0)
        throw StreamingPluginException(Utils::Format("failed to list devices; %") %
                                       errorName(static_cast<int>(count)));
    struct ListFree
    {
        libusb_device** list;
        ~ListFree() { libusb_free_device_list(list, 1); }
    } const listFree{list};

    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list[i];
        if (libusb_get_bus_number(device) != bus || libusb_get_device_address(device) != address)
            continue;
        libusb_device_handle* handle = nullptr;
        const int opened = libusb_open(device, &handle);
        if (opened < 0)
            throw StreamingPluginException(Utils::Format("failed to open device; %") % errorName(opened));
        m_handle = handle;
        m_bulkInEndpoint = 0;
        libusb_device_descriptor descriptor{};
        const int described = libusb_get_device_descriptor(device, &descriptor);
        if (described < 0) {
            closeDevice();
            throw StreamingPluginException(Utils::Format("failed to get device descriptor; %") %
                                           errorName(described));
        }
        for (uint8_t c = 0; c < descriptor.bNumConfigurations; ++c) {
            libusb_config_descriptor* configuration = nullptr;
            const int read = libusb_get_config_descriptor(device, c, &configuration);
            if (read < 0) {
                closeDevice();
                throw StreamingPluginException(Utils::Format("failed to get config descriptor; %") %
                                               errorName(read));
            }
            for (int n = 0; n < configuration->bNumInterfaces; ++n) {
                const libusb_interface& interface = configuration->interface[n];
                for (int a = 0; a < interface.num_altsetting; ++a) {
                    const libusb_interface_descriptor& setting = interface.altsetting[a];
                    for (int e = 0; e < setting.bNumEndpoints; ++e) {
                        const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                        if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 &&
                            (endpoint.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK)
                            m_bulkInEndpoint = endpoint.bEndpointAddress;
                    }
                }
            }
            libusb_free_config_descriptor(configuration);
        }
        return;
    }
    throw StreamingPluginException("failed to find device");
}

void cUSBLibraryAdapter::closeDevice()
{
    if (!m_handle)
        return;
    // Transfers in flight use the handle.
    stopReader();
    libusb_close(m_handle);
    m_handle = nullptr;
}

void cUSBLibraryAdapter::setFrameRate(int framesPerSecond)
{
    m_frameTimeoutMs.store(fx2FrameTimeoutMs(framesPerSecond));
}

void cUSBLibraryAdapter::startReader(uint8_t endpoint, int size)
{
    if (m_reader)
        return;
    if (!m_handle)
        throw ConfigurationPluginException("the device is not open");
    if (size <= 0 || size > maxFx2TransferBytes)
        throw ConfigurationPluginException(Utils::Format("transfer size % outside 1 to %") % size %
                                           maxFx2TransferBytes);
    m_readerEndpoint = endpoint;
    claimInterfaceZero(m_handle, failConfiguration);
    for (TransferSlot& slot : m_slots) {
        const AutoLock lock(slot.mutex);
        slot.buffer.assign(static_cast<std::size_t>(size), 0);
        slot.length = 0;
        slot.capacity = size;
        slot.consumed = false;
        slot.stopped = false;
        slot.inFlight = false;
    }
    {
        const AutoLock lock(m_frameMutex);
        m_done = false;
        m_deviceGone = false;
        m_refusalLogged = false;
        m_latest = nullptr;
        m_submitFailingSince = 0;
        m_submitFailureLogged = false;
        m_endLogged = false;
    }
    m_reader = std::make_unique<Utils::Threading::Thread>(this, nullptr, "ASyncReader");
    m_reader->start(true);
}

int cUSBLibraryAdapter::submit(TransferSlot& slot)
{
    const int result = slot.transfer ? libusb_submit_transfer(slot.transfer) : LIBUSB_ERROR_NO_MEM;
    if (result == 0) {
        slot.inFlight = true;
        m_outstanding.fetch_add(1);
        const AutoLock lock(m_frameMutex);
        m_done = false;
        m_submitFailingSince = 0;
        m_submitFailureLogged = false;
        return 0;
    }
    if (result == LIBUSB_ERROR_NO_DEVICE)
        return result;
    bool first = false;
    {
        const AutoLock lock(m_frameMutex);
        if (m_submitFailingSince == 0)
            m_submitFailingSince = Utils::Clock::nowUs();
        first = !m_submitFailureLogged;
        m_submitFailureLogged = true;
    }
    if (first)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to submit transfer: %", errorName(result));
    return result;
}

bool cUSBLibraryAdapter::resubmitWaitingSlots()
{
    bool waiting = false;
    bool gone = false;
    for (TransferSlot& slot : m_slots) {
        const AutoLock lock(slot.mutex);
        if (slot.stopped || slot.inFlight)
            continue;
        const int result = submit(slot);
        if (result == LIBUSB_ERROR_NO_DEVICE) {
            slot.stopped = true;
            gone = true;
        } else if (result < 0) {
            waiting = true;
        }
    }
    if (gone) {
        {
            const AutoLock frame(m_frameMutex);
            m_deviceGone = true;
        }
        m_frameSignal.set();
    }
    return waiting;
}

int cUSBLibraryAdapter::run(void*)
{
    {
        const AutoLock lock(m_frameMutex);
        m_done = true;
    }
    {
        const AutoLock state(m_stateMutex);
        for (TransferSlot& slot : m_slots) {
            const AutoLock lock(slot.mutex);
            slot.transfer = libusb_alloc_transfer(0);
            if (!slot.transfer) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to submit transfer: %",
                                errorName(LIBUSB_ERROR_NO_MEM));
                continue;
            }
            libusb_fill_bulk_transfer(slot.transfer, m_handle, m_readerEndpoint | LIBUSB_ENDPOINT_IN,
                                      slot.buffer.data(), slot.capacity, onTransferComplete, &slot,
                                      readerTransferTimeoutMs);
            // A failed submission is made again by the loop below.
            if (!m_paused)
                static_cast<void>(submit(slot));
        }
        m_running = true;
    }
    while (!exitRequested()) {
        bool paused = false;
        {
            const AutoLock state(m_stateMutex);
            paused = m_paused;
        }
        if (paused) {
            Utils::Threading::ThreadBase::sleep(pausedSleepMs);
            continue;
        }
        timeval wait{1, 0};
        if (resubmitWaitingSlots())
            wait = timeval{0, resubmitRetryMs * 1000};
        libusb_handle_events_timeout_completed(m_context, &wait, nullptr);
    }
    {
        const AutoLock state(m_stateMutex);
        m_running = false;
    }
    // Transfers in flight come back cancelled at once instead of at their time-out.
    for (TransferSlot& slot : m_slots) {
        if (slot.transfer)
            libusb_cancel_transfer(slot.transfer);
    }
    const long long deadline = Utils::Clock::nowUs() + drainWaitMs * 1000;
    bool done = false;
    while (Utils::Clock::nowUs() < deadline) {
        {
            const AutoLock lock(m_frameMutex);
            done = m_done;
        }
        if (done)
            break;
        timeval tick{0, 100 * 1000};
        if (libusb_handle_events_timeout_completed(m_context, &tick, nullptr) < 0)
            break;
    }
    for (TransferSlot& slot : m_slots) {
        // A transfer the device never gave back stays allocated: freeing it would leave libusb a dangling
        // transfer.
        if (done && slot.transfer)
            libusb_free_transfer(slot.transfer);
        slot.transfer = nullptr;
    }
    if (!done)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "% transfers still in flight after the reader stopped",
                        m_outstanding.load());
    m_frameSignal.timedWait(0);
    return 0;
}

void cUSBLibraryAdapter::onTransferComplete(libusb_transfer* transfer)
{
    TransferSlot& slot = *static_cast<TransferSlot*>(transfer->user_data);
    cUSBLibraryAdapter& adapter = *slot.adapter;
    {
        const AutoLock lock(slot.mutex);
        slot.inFlight = false;
        bool wake = false;
        bool gone = false;
        if (transfer->status == LIBUSB_TRANSFER_COMPLETED && transfer->actual_length > 0 &&
            !slot.buffer.empty()) {
            slot.length = transfer->actual_length;
            slot.consumed = false;
            wake = true;
        } else if (transfer->status == LIBUSB_TRANSFER_NO_DEVICE) {
            slot.stopped = true;
            gone = true;
        } else {
            // A failed or timed-out transfer may have left part of a frame in the buffer.
            slot.consumed = true;
        }
        // A resubmission that fails otherwise is made again by the reader's loop.
        if (!slot.stopped && adapter.submit(slot) == LIBUSB_ERROR_NO_DEVICE) {
            slot.stopped = true;
            gone = true;
        }
        if (wake || gone) {
            {
                const AutoLock frame(adapter.m_frameMutex);
                adapter.m_latest = &slot;
                adapter.m_deviceGone = adapter.m_deviceGone || gone;
            }
            adapter.m_frameSignal.set();
        }
    }
    adapter.lowerOutstanding();
}

void cUSBLibraryAdapter::lowerOutstanding()
{
    if (m_outstanding.fetch_sub(1) == 1) {
        const AutoLock lock(m_frameMutex);
        m_done = m_outstanding.load() == 0;
    }
}

bool cUSBLibraryAdapter::waitDone(long long maxMs)
{
    const long long deadline = Utils::Clock::nowUs() + maxMs * 1000;
    for (;;) {
        {
            const AutoLock lock(m_frameMutex);
            if (m_done)
                return true;
        }
        if (Utils::Clock::nowUs() >= deadline)
            return false;
        Utils::Threading::ThreadBase::sleep(donePollMs);
    }
}

void cUSBLibraryAdapter::markSlotsStopped()
{
    for (TransferSlot& slot : m_slots) {
        const AutoLock lock(slot.mutex);
        slot.stopped = true;
    }
}

void cUSBLibraryAdapter::exit()
{
    // Marked before the reader may see the request: a transfer that it then cancels and that completes
    // before the slots were marked would be submitted again, and left in flight after the reader ended.
    {
        const AutoLock state(m_stateMutex);
        markSlotsStopped();
        Runnable::exit();
    }
    if (m_context)
        libusb_interrupt_event_handler(m_context);
}

void cUSBLibraryAdapter::pause()
{
    bool wait = false;
    {
        const AutoLock state(m_stateMutex);
        if (!m_paused && m_running && !exitRequested()) {
            markSlotsStopped();
            wait = true;
        }
    }
    // The reader goes on handling events meanwhile, so the wait is outside the state mutex it reads.
    if (wait && !waitDone(drainWaitMs))
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "% transfers still in flight after pausing",
                        m_outstanding.load());
    const AutoLock state(m_stateMutex);
    m_paused = true;
}

void cUSBLibraryAdapter::resume()
{
    bool submitAll = false;
    {
        const AutoLock state(m_stateMutex);
        submitAll = m_paused && m_running && !exitRequested();
    }
    if (submitAll && !waitDone(drainWaitMs))
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "% transfers still in flight when resuming",
                        m_outstanding.load());
    const AutoLock state(m_stateMutex);
    if (submitAll && m_running && !exitRequested()) {
        for (TransferSlot& slot : m_slots) {
            const AutoLock lock(slot.mutex);
            // Cleared first: a transfer that completes at once is resubmitted. One that fails to go is
            // submitted again by the reader.
            slot.stopped = false;
            if (!slot.inFlight)
                static_cast<void>(submit(slot));
        }
    }
    m_paused = false;
}

void cUSBLibraryAdapter::freeSlots()
{
    for (TransferSlot& slot : m_slots) {
        const AutoLock lock(slot.mutex);
        if (slot.buffer.empty())
            continue;
        std::vector<uint8_t>().swap(slot.buffer);
        slot.length = 0;
        slot.capacity = 0;
        slot.consumed = false;
        slot.stopped = true;
    }
}

void cUSBLibraryAdapter::stopReader()
{
    if (!m_reader)
        return;
    m_reader->exit();
    m_reader->join();
    m_reader.reset();
    freeSlots();
    {
        const AutoLock lock(m_frameMutex);
        m_latest = nullptr;
    }
    {
        const AutoLock state(m_stateMutex);
        m_paused = false;
    }
    const int released = libusb_release_interface(m_handle, claimedInterface);
    if (released < 0)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to release interface: %", errorName(released));
}

bool cUSBLibraryAdapter::streamEnded()
{
    {
        const AutoLock lock(m_frameMutex);
        if (m_outstanding.load() > 0 || m_submitFailingSince == 0 ||
            Utils::Clock::nowUs() - m_submitFailingSince < recoveryLimitMs * 1000)
            return false;
        if (m_endLogged)
            return true;
        m_endLogged = true;
    }
    Utils::writeLog(Utils::ZQ_LOG_ERROR, "no transfer could be submitted for % ms: the stream ends",
                    recoveryLimitMs);
    return true;
}

void cUSBLibraryAdapter::refuseFrame(const char* why)
{
    {
        const AutoLock lock(m_frameMutex);
        if (m_refusalLogged)
            return;
        m_refusalLogged = true;
    }
    Utils::writeLog(Utils::ZQ_LOG_ERROR, "frame refused: %", why);
}

cUSBLibraryAdapter::FrameResult cUSBLibraryAdapter::readFrame(uint8_t* destination, int size, int& count,
                                                              const RegionOfInterestInternal& region,
                                                              const FourCC& pixelFormat, int32_t frameWidth,
                                                              int32_t frameHeight)
{
    count = 0;
    {
        const AutoLock lock(m_frameMutex);
        if (m_deviceGone)
            return FRAME_GONE;
    }
    if (streamEnded())
        return FRAME_ENDED;
    const bool signalled = m_frameSignal.timedWait(static_cast<unsigned long>(m_frameTimeoutMs.load())) == 0;
    TransferSlot* slot = nullptr;
    {
        const AutoLock lock(m_frameMutex);
        if (m_deviceGone) {
            // Passed on, so that every other waiting read wakes too.
            m_frameSignal.set();
            return FRAME_GONE;
        }
        slot = m_latest;
    }
    if (!signalled || !slot || size < 0)
        return FRAME_NONE;
    const AutoLock lock(slot->mutex);
    if (slot->buffer.empty() || slot->consumed)
        return FRAME_NONE;
    slot->consumed = true;
    if (slot->length != slot->capacity)
        return FRAME_NONE;
    const auto length = static_cast<std::size_t>(slot->length);
    const auto room = static_cast<std::size_t>(size);
    if (region.x == 0 && region.y == 0 && region.width == frameWidth && region.height == frameHeight) {
        if (length > room) {
            refuseFrame("the transfer is larger than the caller's buffer");
            return FRAME_NONE;
        }
        std::memcpy(destination, slot->buffer.data(), length);
    } else {
        const Fx2FrameGeometry geometry{frameWidth, frameHeight, pixelFormat.bytesPerPixel};
        if (const char* why = fx2RegionRefusal(region, geometry, length, room)) {
            refuseFrame(why);
            return FRAME_NONE;
        }
        fx2ExpandRegion(slot->buffer.data(), destination, room, region, geometry);
    }
    count = slot->length;
    return FRAME_DELIVERED;
}

int cUSBLibraryAdapter::controlTransfer(uint8_t requestType, uint8_t* data, uint16_t length, uint8_t request,
                                        uint16_t value, uint16_t index)
{
    if (!m_handle)
        throw IOPluginException("Failed to perform control transfer: the device is not open");
    int result = LIBUSB_ERROR_TIMEOUT;
    while (!m_abort.load()) {
        result = libusb_control_transfer(m_handle, requestType, request, value, index, data, length,
                                         controlTimeoutMs);
        if (result != LIBUSB_ERROR_TIMEOUT)
            break;
    }
    if (result < 0)
        throw IOPluginException(Utils::Format("Failed to perform control transfer: %") % errorName(result));
    return result;
}

int cUSBLibraryAdapter::controlRead(uint8_t* data, uint16_t length, uint8_t request, uint16_t value,
                                    uint16_t index)
{
    return controlTransfer(vendorIn, data, length, request, value, index);
}

int cUSBLibraryAdapter::controlWrite(const uint8_t* data, uint16_t length, uint8_t request, uint16_t value,
                                     uint16_t index)
{
    // An OUT transfer only reads its buffer; libusb's signature is shared with IN transfers.
    return controlTransfer(vendorOut, const_cast<uint8_t*>(data), length, request, value, index);
}

void cUSBLibraryAdapter::bulkWrite(uint8_t endpoint, const uint8_t* data, int length)
{
    if (!m_handle)
        throw IOPluginException("Failed to perform bulk transfer: the device is not open");
    if (length < 0)
        throw IOPluginException(Utils::Format("Failed to perform bulk transfer: %") %
                                errorName(LIBUSB_ERROR_INVALID_PARAM));
    claimInterfaceZero(m_handle, failIO);
    struct Release
    {
        libusb_device_handle* handle;
        ~Release() { libusb_release_interface(handle, claimedInterface); }
    } const release{m_handle};

    std::unique_ptr<libusb_transfer, void (*)(libusb_transfer*)> transfer(libusb_alloc_transfer(0),
                                                                          libusb_free_transfer);
    if (!transfer)
        throw IOPluginException(Utils::Format("Failed to perform bulk transfer: %") %
                                errorName(LIBUSB_ERROR_NO_MEM));
    const long long allowedMs =
            bulkWriteBaseMs + static_cast<long long>(length) * 1000 / usb2BulkBytesPerSecond;
    auto completed = std::make_unique<int>(0);
    // An OUT transfer only reads its buffer.
    libusb_fill_bulk_transfer(transfer.get(), m_handle, endpoint, const_cast<uint8_t*>(data), length,
                              onBulkWriteComplete, completed.get(), static_cast<unsigned int>(allowedMs));
    const int submitted = libusb_submit_transfer(transfer.get());
    if (submitted < 0)
        throw IOPluginException(Utils::Format("Failed to perform bulk transfer: %") % errorName(submitted));
    bool aborted = false;
    long long cancelDeadline = 0;
    while (!*completed) {
        if (!aborted && m_abort.load()) {
            aborted = true;
            libusb_cancel_transfer(transfer.get());
            cancelDeadline = Utils::Clock::nowUs() + cancelWaitMs * 1000;
        }
        if (aborted && Utils::Clock::nowUs() >= cancelDeadline) {
            abandon(transfer, completed);
            throw IOPluginException("I/O has been cancelled");
        }
        timeval tick{0, 50 * 1000};
        libusb_handle_events_timeout_completed(m_context, &tick, completed.get());
    }
    if (aborted && transfer->status == LIBUSB_TRANSFER_CANCELLED)
        throw IOPluginException("I/O has been cancelled");
    if (transfer->status == LIBUSB_TRANSFER_TIMED_OUT)
        throw TimeoutPluginException(Utils::Format("Failed to perform bulk transfer: %") %
                                     errorName(LIBUSB_ERROR_TIMEOUT));
    if (transfer->status != LIBUSB_TRANSFER_COMPLETED)
        throw IOPluginException(Utils::Format("Failed to perform bulk transfer: %") %
                                errorName(statusError(transfer->status)));
    if (transfer->actual_length < length)
        throw IOPluginException(Utils::Format("Failed to perform bulk transfer: % transferred - % expected") %
                                transfer->actual_length % length);
}

void cUSBLibraryAdapter::shutdown()
{
    closeDevice();
    if (m_context) {
        libusb_exit(m_context);
        m_context = nullptr;
    }
}

} // namespace Kestravion::Plugin
