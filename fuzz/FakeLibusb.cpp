// The fuzz targets' libusb: the calls of the FX2 back end answered from a fuzz input.
#include "FakeLibusb.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sys/time.h>
#include <vector>

// Answers the FX2 back end's libusb calls from fuzz input through one global board, which begin
// makes and end destroys. Answers are drawn in call order, so adding or removing a read shifts
// those after it. Submitted transfers queue in inFlight, cancelling moves them to cancelled, and
// the event call gives back at most one per call through complete. s_mutex guards the board and
// the counts, and s_changed wakes both a reader waiting for events and a target in
// waitUntilAnswered.
struct libusb_context
{};

struct libusb_device
{
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
};

struct libusb_device_handle
{};

namespace Kestravion::Fuzz::FakeLibusb {
namespace {

constexpr int s_errors[] = {LIBUSB_ERROR_TIMEOUT,  LIBUSB_ERROR_PIPE, LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_IO,
                            LIBUSB_ERROR_OVERFLOW, LIBUSB_ERROR_BUSY, LIBUSB_ERROR_ACCESS};
constexpr libusb_transfer_status s_statuses[] = {LIBUSB_TRANSFER_COMPLETED, LIBUSB_TRANSFER_TIMED_OUT,
                                                 LIBUSB_TRANSFER_STALL,     LIBUSB_TRANSFER_NO_DEVICE,
                                                 LIBUSB_TRANSFER_OVERFLOW,  LIBUSB_TRANSFER_ERROR};
// A handle_events waits at most this long in a threaded board, so a reader that is never interrupted still
// looks at its exit request.
constexpr auto s_idleWait = std::chrono::milliseconds(20);

// A configuration as libusb hands it out, with the storage its pointers point into: every alternate setting
// and every endpoint in descriptor order, an interface pointing at its run of settings and a setting at its
// run of endpoints. The storage is reserved for as many as the bytes can hold, so nothing moves.
struct ParsedConfiguration
{
    libusb_config_descriptor descriptor{};
    std::vector<libusb_interface> interfaces;
    std::vector<libusb_interface_descriptor> settings;
    std::vector<libusb_endpoint_descriptor> endpoints;
    // The last bulk IN endpoint in descriptor order, 0 for none.
    std::uint8_t lastBulkIn = 0;
};

// The lists hold transfers from submission until complete hands them to their callbacks. They
// don't own them: libusb_free_transfer does the freeing.
struct Board
{
    explicit Board(const std::uint8_t* data, std::size_t size, bool waits)
        : answers(data, size)
        , threaded(waits)
    {}

    Answers answers;
    bool threaded;
    // Stays set until a wait has ended, so an interruption that comes before the reader waits
    // isn't lost.
    bool interrupted = false;
    std::vector<libusb_transfer*> inFlight;
    // Cancelled and not yet given back.
    std::vector<libusb_transfer*> cancelled;
};

// Not recursive: present, outcome and answerFirst run with it held and must not lock it again.
std::mutex s_mutex;
std::condition_variable s_changed;
std::unique_ptr<Board> s_board;
libusb_context s_context;
libusb_device_handle s_handle;
std::map<const libusb_config_descriptor*, std::unique_ptr<ParsedConfiguration>> s_configurations;
std::uint8_t s_lastBulkIn = 0;
int s_claims = 0;
int s_transfers = 0;
int s_handles = 0;

// Whether the board answers; false once the input is used up (or before begin).
bool present()
{
    // That the input is used up shows only when a call asks, so those waiting on s_changed are
    // told here.
    const bool answering = s_board && !s_board->answers.exhausted();
    if (s_board && !answering)
        s_changed.notify_all();
    return answering;
}

// 0 for a call that goes, else the error its failure byte picks.
int outcome(int failOneIn)
{
    if (!present())
        return LIBUSB_ERROR_NO_DEVICE;
    // With failOneIn 16 a byte of 32 fails, as 32 % 16 is 0, and 33 goes through. The error is
    // drawn only on failure.
    if (s_board->answers.byte() % failOneIn != 0)
        return 0;
    return s_errors[s_board->answers.pick(std::size(s_errors))];
}

// The interface and endpoint descriptors after a configuration's header, in the order libusb groups them:
// an interface descriptor of the number before it is another alternate setting of that interface.
std::optional<std::unique_ptr<ParsedConfiguration>> parseConfiguration(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < LIBUSB_DT_CONFIG_SIZE || bytes[0] < LIBUSB_DT_CONFIG_SIZE ||
        bytes[1] != LIBUSB_DT_CONFIG || bytes[0] > bytes.size())
        return std::nullopt;
    auto parsed = std::make_unique<ParsedConfiguration>();
    libusb_config_descriptor& descriptor = parsed->descriptor;
    descriptor.bLength = bytes[0];
    descriptor.bDescriptorType = bytes[1];
    descriptor.wTotalLength = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    descriptor.bConfigurationValue = bytes[5];
    descriptor.bmAttributes = bytes[7];
    descriptor.MaxPower = bytes[8];
    // An interface descriptor takes at least 9 bytes and an endpoint 7, so 255 bytes reserve 28
    // and 36 entries. If a push_back moved the storage, the pointers already stored would dangle.
    parsed->interfaces.reserve(bytes.size() / LIBUSB_DT_INTERFACE_SIZE);
    parsed->settings.reserve(bytes.size() / LIBUSB_DT_INTERFACE_SIZE);
    parsed->endpoints.reserve(bytes.size() / LIBUSB_DT_ENDPOINT_SIZE);
    for (std::size_t at = bytes[0]; at + 2 <= bytes.size();) {
        const std::size_t length = bytes[at];
        // A length of 0 would keep the loop in the same place for ever, and 1 can't cover the type
        // byte.
        if (length < 2 || at + length > bytes.size())
            return std::nullopt;
        const std::uint8_t type = bytes[at + 1];
        if (type == LIBUSB_DT_INTERFACE && length >= LIBUSB_DT_INTERFACE_SIZE) {
            libusb_interface_descriptor setting{};
            setting.bLength = bytes[at];
            setting.bDescriptorType = type;
            setting.bInterfaceNumber = bytes[at + 2];
            setting.bAlternateSetting = bytes[at + 3];
            setting.bInterfaceClass = bytes[at + 5];
            // Settings numbered 0, 0, 1 make two interfaces, with 2 and 1 settings; 0, 1, 0 make
            // three, since only the setting just before is compared.
            if (parsed->settings.empty() ||
                parsed->settings.back().bInterfaceNumber != setting.bInterfaceNumber)
                parsed->interfaces.push_back(
                        libusb_interface{parsed->settings.data() + parsed->settings.size(), 0});
            ++parsed->interfaces.back().num_altsetting;
            parsed->settings.push_back(setting);
        } else if (type == LIBUSB_DT_ENDPOINT && length >= LIBUSB_DT_ENDPOINT_SIZE &&
                   !parsed->settings.empty()) {
            libusb_endpoint_descriptor endpoint{};
            endpoint.bLength = bytes[at];
            endpoint.bDescriptorType = type;
            endpoint.bEndpointAddress = bytes[at + 2];
            endpoint.bmAttributes = bytes[at + 3];
            endpoint.wMaxPacketSize = static_cast<std::uint16_t>(bytes[at + 4] | bytes[at + 5] << 8);
            endpoint.bInterval = bytes[at + 6];
            libusb_interface_descriptor& setting = parsed->settings.back();
            // The first endpoint after a setting marks where its run starts. The count comes from
            // the endpoints found, not from the interface descriptor's own byte, and stops at 255
            // because a wrap to 0 would move the pointer.
            if (setting.bNumEndpoints == 0)
                setting.endpoint = parsed->endpoints.data() + parsed->endpoints.size();
            if (setting.bNumEndpoints < 255)
                ++setting.bNumEndpoints;
            parsed->endpoints.push_back(endpoint);
            if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 &&
                (endpoint.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK)
                parsed->lastBulkIn = endpoint.bEndpointAddress;
        }
        // Other types, descriptors too short for their type and endpoints ahead of any interface
        // are stepped over without failing.
        at += length;
    }
    descriptor.bNumInterfaces =
            static_cast<std::uint8_t>(std::min<std::size_t>(parsed->interfaces.size(), 255));
    descriptor.interface = parsed->interfaces.data();
    return parsed;
}

// Completes transfer with status and, for a completed one, the length the board sent; the callback runs
// without the lock.
void complete(std::unique_lock<std::mutex>& lock, libusb_transfer* transfer, libusb_transfer_status status,
              int actualLength)
{
    // The result is set first so that the callback sees it. The callback may submit, cancel or
    // free transfers, which takes s_mutex and would deadlock under the lock. It may free this very
    // transfer, so nothing here touches it afterwards.
    transfer->status = status;
    transfer->actual_length = actualLength;
    lock.unlock();
    transfer->callback(transfer);
    lock.lock();
}

// The next answer for the first transfer in flight: its completion, or none yet.
void answerFirst(std::unique_lock<std::mutex>& lock)
{
    libusb_transfer* transfer = s_board->inFlight.front();
    // Seven choices for six statuses: a pick of 6 leaves the transfer at the front, to be asked
    // about again by a later event call. The caller has checked that inFlight isn't empty.
    const std::size_t pick = s_board->answers.pick(std::size(s_statuses) + 1);
    if (pick == std::size(s_statuses))
        return;
    // Taken off before the callback runs, so that a callback submitting the same transfer again
    // queues it at the back as a new entry.
    s_board->inFlight.erase(s_board->inFlight.begin());
    const libusb_transfer_status status = s_statuses[pick];
    int actual = 0;
    if (status == LIBUSB_TRANSFER_COMPLETED) {
        const bool whole = s_board->answers.byte() % 4 == 0;
        const auto asked = s_board->answers.value<std::uint16_t>();
        // The added 1 lets the full length come up: for a length of 512, 600 gives 600 % 513 = 87
        // and 512 stays 512. The 16-bit value is drawn for a whole transfer too.
        actual = whole ? transfer->length : static_cast<int>(asked % (transfer->length + 1U));
        const std::uint8_t fill = s_board->answers.byte();
        if ((transfer->endpoint & LIBUSB_ENDPOINT_IN) != 0)
            std::fill_n(transfer->buffer, actual, fill);
    }
    complete(lock, transfer, status, actual);
}

} // namespace

// Replaces a board still there and zeroes the counts, so a target has to read them before its next
// begin.
void begin(const std::uint8_t* data, std::size_t size, bool threaded)
{
    const std::lock_guard lock(s_mutex);
    s_board = std::make_unique<Board>(data, size, threaded);
    s_lastBulkIn = 0;
    s_claims = 0;
    s_transfers = 0;
    s_handles = 0;
}

void end()
{
    const std::lock_guard lock(s_mutex);
    s_board.reset();
    s_configurations.clear();
}

// Needs a board, so it may be called only between begin and end, and the reference dies with the
// board.
Answers& answers()
{
    return s_board->answers;
}

std::uint8_t lastBulkInEndpoint()
{
    const std::lock_guard lock(s_mutex);
    return s_lastBulkIn;
}

int claimedInterfaces()
{
    const std::lock_guard lock(s_mutex);
    return s_claims;
}

int liveTransfers()
{
    const std::lock_guard lock(s_mutex);
    return s_transfers;
}

int openHandles()
{
    const std::lock_guard lock(s_mutex);
    return s_handles;
}

// Returns true at once when there is no board or its input is already used up. The lock is let go
// during the wait, so the reader can go on drawing answers.
bool waitUntilAnswered(int maxMs)
{
    std::unique_lock lock(s_mutex);
    return s_changed.wait_for(lock, std::chrono::milliseconds(maxMs),
                              [] { return !s_board || s_board->answers.exhausted(); });
}

} // namespace Kestravion::Fuzz::FakeLibusb

using namespace Kestravion::Fuzz::FakeLibusb;

extern "C" {

int libusb_init(libusb_context** context)
{
    *context = &s_context;
    return 0;
}

void libusb_exit(libusb_context*)
{}

const char* libusb_error_name(int error)
{
    switch (error) {
    case LIBUSB_ERROR_IO:
        return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_INVALID_PARAM:
        return "LIBUSB_ERROR_INVALID_PARAM";
    case LIBUSB_ERROR_ACCESS:
        return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE:
        return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_BUSY:
        return "LIBUSB_ERROR_BUSY";
    case LIBUSB_ERROR_TIMEOUT:
        return "LIBUSB_ERROR_TIMEOUT";
    case LIBUSB_ERROR_OVERFLOW:
        return "LIBUSB_ERROR_OVERFLOW";
    case LIBUSB_ERROR_PIPE:
        return "LIBUSB_ERROR_PIPE";
    case LIBUSB_ERROR_NO_MEM:
        return "LIBUSB_ERROR_NO_MEM";
    default:
        return "**UNKNOWN**";
    }
}

ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list)
{
    const std::lock_guard lock(s_mutex);
    if (!present())
        return LIBUSB_ERROR_NO_DEVICE;
    const std::uint8_t count = s_board->answers.byte();
    if (count == 0xFF)
        return LIBUSB_ERROR_NO_MEM;
    // 6 gives 2 devices. The array gets one more entry, a null, by which libusb_free_device_list
    // finds the end.
    const std::size_t devices = count % 4;
    *list = new libusb_device*[devices + 1]();
    for (std::size_t index = 0; index < devices; ++index) {
        auto* device = new libusb_device;
        device->bus = s_board->answers.byte();
        device->address = s_board->answers.byte();
        (*list)[index] = device;
    }
    return static_cast<ssize_t>(devices);
}

void libusb_free_device_list(libusb_device** list, int)
{
    for (libusb_device** device = list; *device; ++device)
        delete *device;
    delete[] list;
}

std::uint8_t libusb_get_bus_number(libusb_device* device)
{
    return device->bus;
}

std::uint8_t libusb_get_device_address(libusb_device* device)
{
    return device->address;
}

// Each successful open gives out the same static handle, so only s_handles tells how many are
// open.
int libusb_open(libusb_device*, libusb_device_handle** handle)
{
    const std::lock_guard lock(s_mutex);
    const int result = outcome(16);
    if (result == 0) {
        *handle = &s_handle;
        ++s_handles;
    }
    return result;
}

void libusb_close(libusb_device_handle*)
{
    const std::lock_guard lock(s_mutex);
    --s_handles;
}

int libusb_get_device_descriptor(libusb_device*, libusb_device_descriptor* descriptor)
{
    const std::lock_guard lock(s_mutex);
    const int result = outcome(16);
    if (result != 0)
        return result;
    *descriptor = libusb_device_descriptor{};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->bNumConfigurations = s_board->answers.byte() % 4;
    return 0;
}

int libusb_get_config_descriptor(libusb_device*, std::uint8_t, libusb_config_descriptor** configuration)
{
    const std::lock_guard lock(s_mutex);
    const int result = outcome(16);
    if (result != 0)
        return result;
    std::array<std::uint8_t, 255> bytes;
    const std::size_t length = s_board->answers.take(bytes.data(), s_board->answers.byte());
    std::optional<std::unique_ptr<ParsedConfiguration>> parsed = parseConfiguration({bytes.data(), length});
    if (!parsed)
        return LIBUSB_ERROR_IO;
    // A configuration without a bulk IN endpoint leaves the address found in an earlier one
    // standing.
    if ((*parsed)->lastBulkIn != 0)
        s_lastBulkIn = (*parsed)->lastBulkIn;
    *configuration = &(*parsed)->descriptor;
    // Moving the unique_ptr leaves the configuration where it is, so the address just handed out
    // stays valid and can serve as the key.
    s_configurations.emplace(*configuration, std::move(*parsed));
    return 0;
}

// Aborts on a descriptor that wasn't handed out or was already freed, which ends the fuzz run as a
// crash.
void libusb_free_config_descriptor(libusb_config_descriptor* configuration)
{
    const std::lock_guard lock(s_mutex);
    if (s_configurations.erase(configuration) != 1)
        std::abort();
}

int libusb_kernel_driver_active(libusb_device_handle*, int)
{
    const std::lock_guard lock(s_mutex);
    if (!present())
        return LIBUSB_ERROR_NO_DEVICE;
    const std::uint8_t answer = s_board->answers.byte() % 8;
    return answer == 0 ? LIBUSB_ERROR_NO_DEVICE : answer == 1 ? 1 : 0;
}

int libusb_detach_kernel_driver(libusb_device_handle*, int)
{
    const std::lock_guard lock(s_mutex);
    return outcome(16);
}

int libusb_claim_interface(libusb_device_handle*, int)
{
    const std::lock_guard lock(s_mutex);
    const int result = outcome(16);
    if (result == 0)
        ++s_claims;
    return result;
}

// Draws no input, so claims can still be released once the board has gone.
int libusb_release_interface(libusb_device_handle*, int)
{
    const std::lock_guard lock(s_mutex);
    if (s_claims == 0)
        return LIBUSB_ERROR_NOT_FOUND;
    --s_claims;
    return 0;
}

int libusb_control_transfer(libusb_device_handle*, std::uint8_t requestType, std::uint8_t, std::uint16_t,
                            std::uint16_t, unsigned char* data, std::uint16_t length, unsigned int)
{
    const std::lock_guard lock(s_mutex);
    const int result = outcome(8);
    if (result != 0)
        return result;
    // length is widened to int, so adding 1 can't wrap, and a length of 0 gives 0. For a length of
    // 64, a value of 200 gives 200 % 65 = 5, a short transfer.
    const int count = s_board->answers.value<std::uint16_t>() % (length + 1);
    if ((requestType & LIBUSB_ENDPOINT_IN) != 0)
        s_board->answers.take(data, static_cast<std::size_t>(count));
    return count;
}

libusb_transfer* libusb_alloc_transfer(int)
{
    const std::lock_guard lock(s_mutex);
    ++s_transfers;
    return static_cast<libusb_transfer*>(std::calloc(1, sizeof(libusb_transfer)));
}

// Neither list is searched, so a transfer must have come back through its callback before it is
// freed, or a later event call would reach freed memory.
void libusb_free_transfer(libusb_transfer* transfer)
{
    const std::lock_guard lock(s_mutex);
    if (!transfer)
        return;
    --s_transfers;
    std::free(transfer);
}

int libusb_submit_transfer(libusb_transfer* transfer)
{
    const std::lock_guard lock(s_mutex);
    // A threaded board that has said everything keeps what is submitted in flight until it is cancelled.
    const bool keep = s_board && s_board->threaded && s_board->answers.exhausted();
    // A result of 0 implies a board: without one, keep is false and outcome returns an error.
    const int result = keep ? 0 : outcome(16);
    if (result == 0)
        s_board->inFlight.push_back(transfer);
    return result;
}

// Only moves the transfer; the callback runs in a later event call. One that has already completed
// or been cancelled gives NOT_FOUND.
int libusb_cancel_transfer(libusb_transfer* transfer)
{
    const std::lock_guard lock(s_mutex);
    if (!s_board)
        return LIBUSB_ERROR_NOT_FOUND;
    const auto found = std::find(s_board->inFlight.begin(), s_board->inFlight.end(), transfer);
    if (found == s_board->inFlight.end())
        return LIBUSB_ERROR_NOT_FOUND;
    // Given back as cancelled by the next handle_events.
    s_board->inFlight.erase(found);
    s_board->cancelled.push_back(transfer);
    s_changed.notify_all();
    return 0;
}

// Does one thing per call, in this order: gives back a cancelled transfer, which needs no input;
// answers the first in flight; then waits if threaded, or else fails what is left. The timeout
// passed in isn't used.
int libusb_handle_events_timeout_completed(libusb_context*, timeval*, int*)
{
    std::unique_lock lock(s_mutex);
    if (!s_board)
        return LIBUSB_ERROR_NO_DEVICE;
    if (!s_board->cancelled.empty()) {
        libusb_transfer* transfer = s_board->cancelled.front();
        s_board->cancelled.erase(s_board->cancelled.begin());
        complete(lock, transfer, LIBUSB_TRANSFER_CANCELLED, 0);
        return 0;
    }
    if (!s_board->inFlight.empty() && present()) {
        answerFirst(lock);
        return 0;
    }
    if (s_board->threaded) {
        // Nothing in flight and nothing cancelled: the reader has stopped asking (every slot gone, or waiting
        // to submit again), and what the input holds besides is never asked for.
        if (s_board->inFlight.empty())
            s_board->answers.drop();
        // Wakes waitUntilAnswered, since by now the input has either run out or been dropped.
        s_changed.notify_all();
        s_changed.wait_for(lock, s_idleWait,
                           [] { return !s_board || s_board->interrupted || !s_board->cancelled.empty(); });
        // Checked again because end may have destroyed the board while the lock was let go.
        if (s_board)
            s_board->interrupted = false;
        return 0;
    }
    // The board is gone: what is in flight comes back so.
    if (!s_board->inFlight.empty()) {
        // One per call, so the caller has to come back until nothing is in flight. A callback that
        // submits again here gets NO_DEVICE.
        libusb_transfer* transfer = s_board->inFlight.front();
        s_board->inFlight.erase(s_board->inFlight.begin());
        complete(lock, transfer, LIBUSB_TRANSFER_NO_DEVICE, 0);
    }
    return 0;
}

void libusb_interrupt_event_handler(libusb_context*)
{
    const std::lock_guard lock(s_mutex);
    if (s_board)
        s_board->interrupted = true;
    s_changed.notify_all();
}

} // extern "C"
