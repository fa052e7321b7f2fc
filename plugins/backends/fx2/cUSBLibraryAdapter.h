// The FX2 back end's USB side on libusb-1.0: the board's handle, vendor control and bulk OUT transfers, and
// the "ASyncReader" thread that keeps four bulk IN transfers of a whole frame in flight.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/Signal.h"
#include "foundation/threads/Thread.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct libusb_context;
struct libusb_device_handle;
struct libusb_transfer;

namespace Kestravion::Plugin {

// Life: initializeLibrary -> openDevice -> startReader / setFrameRate -> (pause / resume) -> stopReader ->
// closeDevice -> shutdown. Failures are plug-in exceptions: InitializationPluginException for libusb itself,
// StreamingPluginException for the device search, ConfigurationPluginException for the reader's interface,
// IOPluginException for transfers, TimeoutPluginException for a bulk write past its deadline.
//
// Threads: every operation but readFrame and requestAbort comes from the I/O request thread, one at a time.
// readFrame runs on the node's reading thread; requestAbort on any thread. The "ASyncReader" thread runs
// libusb's events and the completion callback. Locks: the state mutex (paused, running) may be held while a
// slot's mutex is taken; a slot's mutex may be held while the frame mutex is taken; never the other way.
class cUSBLibraryAdapter : public Utils::Threading::Runnable
{
public:
    // readFrame's results.
    enum FrameResult : int
    {
        FRAME_GONE = -1,
        FRAME_NONE = 0,
        FRAME_DELIVERED = 1,
        // No transfer in flight, and none could be submitted for the recovery limit: the stream ended.
        FRAME_ENDED = 3,
    };

    cUSBLibraryAdapter();
    // Stops a reader, closes the handle and ends libusb when shutdown has not.
    ~cUSBLibraryAdapter() override;
    cUSBLibraryAdapter(const cUSBLibraryAdapter&) = delete;
    cUSBLibraryAdapter& operator=(const cUSBLibraryAdapter&) = delete;

    // "Failed to initialize libusb: %".
    void initializeLibrary();
    // Opens the device at bus and address (closing a handle that is open) and finds its bulk IN endpoint:
    // the last one in descriptor order.
    void openDevice(uint8_t bus, uint8_t address);
    // Stops a reader first; nothing when closed.
    void closeDevice();
    bool isOpen() const { return m_handle != nullptr; }
    // 0 when the device has none.
    uint8_t bulkInEndpoint() const { return m_bulkInEndpoint; }

    // Claims interface 0 (detaching a kernel driver) and starts four transfers of size bytes.
    void startReader(uint8_t endpoint, int size);
    void setFrameRate(int framesPerSecond);
    int frameTimeoutMs() const { return m_frameTimeoutMs.load(); }
    // Ends the reader and its transfers, frees the slots and releases interface 0; nothing without a reader.
    void stopReader();
    // Lets every transfer in flight complete without resubmission; bounded by twice the transfer time-out.
    void pause();
    void resume();

    // Waits at most the frame time-out for a completed transfer and copies (or, for a region, expands) it
    // into destination, which holds size bytes; count is the bytes delivered, 0 for none. FRAME_GONE at once
    // and for good once the device has vanished (a waiting read is woken); FRAME_NONE for no frame in time,
    // a frame already read, an incomplete or failed transfer, or a region that does not fit (logged once a
    // stream); FRAME_ENDED once no transfer has been in flight and every submission has failed for 2000 ms.
    //
    // A transfer whose submission failed is not lost: the reader submits it again every 20 ms until it goes;
    // a run of failed submissions is logged once.
    FrameResult readFrame(uint8_t* destination, int size, int& count, const RegionOfInterestInternal& region,
                          const FourCC& pixelFormat, int32_t frameWidth, int32_t frameHeight)
            KESTRAVION_EXCLUDES(m_frameMutex);

    // Vendor control transfers to and from the device, retried every 2000 ms while they time out and no
    // abort is requested: the bytes transferred, or IOPluginException "Failed to perform control transfer:
    // %".
    int controlRead(uint8_t* data, uint16_t length, uint8_t request, uint16_t value, uint16_t index);
    int controlWrite(const uint8_t* data, uint16_t length, uint8_t request, uint16_t value, uint16_t index);
    // Claims interface 0 for a bulk OUT transfer and releases it in every case. The transfer has 2 s plus
    // the time its length takes at USB 2.0 bulk speed: TimeoutPluginException past that; an abort ends it
    // with IOPluginException "I/O has been cancelled".
    void bulkWrite(uint8_t endpoint, const uint8_t* data, int length);

    // Read by the control retry loop and the bulk write.
    void requestAbort() { m_abort.store(true); }
    void clearAbort() { m_abort.store(false); }

    // Ends a reader, closes the handle, ends libusb.
    void shutdown();

    // The reader thread.
    int run(void* data) override;
    // Marks every slot stopped, so that nothing is resubmitted.
    void exit() override;

private:
    struct TransferSlot
    {
        Utils::Threading::Mutex mutex;
        std::vector<uint8_t> buffer KESTRAVION_GUARDED_BY(mutex);
        int32_t length KESTRAVION_GUARDED_BY(mutex) = 0;
        int32_t capacity KESTRAVION_GUARDED_BY(mutex) = 0;
        bool consumed KESTRAVION_GUARDED_BY(mutex) = false;
        // Not to be resubmitted.
        bool stopped KESTRAVION_GUARDED_BY(mutex) = true;
        // Submitted and not yet completed.
        bool inFlight KESTRAVION_GUARDED_BY(mutex) = false;
        cUSBLibraryAdapter* adapter = nullptr;
        libusb_transfer* transfer = nullptr;
    };
    static constexpr std::size_t slotCount = 4;

    static void onTransferComplete(libusb_transfer* transfer);
    int controlTransfer(uint8_t requestType, uint8_t* data, uint16_t length, uint8_t request, uint16_t value,
                        uint16_t index);
    // libusb_submit_transfer of a slot's transfer, counted when it succeeds; a failure other than a vanished
    // device is noted (and logged once in a run of them) for the reader to submit the slot again.
    int submit(TransferSlot& slot) KESTRAVION_REQUIRES(slot.mutex);
    // On the reader thread: submits every slot whose submission failed; true when one still waits.
    bool resubmitWaitingSlots() KESTRAVION_EXCLUDES(m_frameMutex);
    void lowerOutstanding() KESTRAVION_EXCLUDES(m_frameMutex);
    // Polls every 10 ms until no transfer is outstanding, at most maxMs: false when some still are.
    bool waitDone(long long maxMs) KESTRAVION_EXCLUDES(m_frameMutex);
    void markSlotsStopped();
    void freeSlots();
    // Logs why a frame was refused, once a stream.
    void refuseFrame(const char* why) KESTRAVION_EXCLUDES(m_frameMutex);
    // Whether the stream has ended (FRAME_ENDED), logged once.
    bool streamEnded() KESTRAVION_EXCLUDES(m_frameMutex);

    libusb_context* m_context = nullptr;
    // Written by the I/O request thread only, while no reader runs.
    libusb_device_handle* m_handle = nullptr;
    std::unique_ptr<Utils::Threading::Thread> m_reader;
    std::array<TransferSlot, slotCount> m_slots;

    Utils::Threading::Mutex m_frameMutex;
    Utils::Threading::Signal m_frameSignal;
    TransferSlot* m_latest KESTRAVION_GUARDED_BY(m_frameMutex) = nullptr;
    bool m_done KESTRAVION_GUARDED_BY(m_frameMutex) = true;
    // Set by a no-device completion; readFrame fails from then on, until the next startReader.
    bool m_deviceGone KESTRAVION_GUARDED_BY(m_frameMutex) = false;
    bool m_refusalLogged KESTRAVION_GUARDED_BY(m_frameMutex) = false;
    // Monotonic microseconds of the first failed submission since the last one that went, 0 outside such a
    // run; and whether the run and the end of the stream were logged.
    long long m_submitFailingSince KESTRAVION_GUARDED_BY(m_frameMutex) = 0;
    bool m_submitFailureLogged KESTRAVION_GUARDED_BY(m_frameMutex) = false;
    bool m_endLogged KESTRAVION_GUARDED_BY(m_frameMutex) = false;
    uint8_t m_readerEndpoint = 0;

    Utils::Threading::Mutex m_stateMutex;
    bool m_paused KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    bool m_running KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    std::atomic<int32_t> m_outstanding{0};

    uint8_t m_bulkInEndpoint = 0;
    std::atomic<int> m_frameTimeoutMs;
    std::atomic<bool> m_abort{false};
};

} // namespace Kestravion::Plugin
