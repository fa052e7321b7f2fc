// The model test video back end: extension-unit controls answered by the attached bridge model.
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "support/IdleVideoBackend.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::BridgeModel;

// Answers a video device's requests from the models a test attached to ModelBackend.
// Extension-unit requests take the bridge model and pass through an ExtensionUnitDriver, whose
// error numbers check turns into exceptions; vendor control and bulk requests go to the FX2 board
// under ModelBackend::boardMutex(). The attachment is looked up anew for each transfer, so a test
// can attach or detach while the back end lives. A control transfer the board leaves unanswered
// blocks in waitForAbort until cancelIO is called from another thread or the wait runs out, and it
// ends in an exception either way.
class ModelVideoBackend : public IdleVideoBackend
{
public:
    ModelVideoBackend()
        : IdleVideoBackend(modelVideoBackendGUID)
    {}

    void send(IO::xuSendRequest* request) override
    {
        // The local shared pointer keeps the model alive through the transfer, even if the test
        // detaches it meanwhile.
        const std::shared_ptr<BridgeModel> model = attached();
        check(driver().setCurrent(*model, request->unit(), request->selector(),
                                  {static_cast<const uint8_t*>(request->data()), request->length()}),
              "failed to send SET_CUR command");
    }

    void recv(IO::xuRecvRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        const std::span<uint8_t> buffer(static_cast<uint8_t*>(request->data()), request->length());
        // One buffer serves both directions: it goes out as SET_CUR and is then overwritten by
        // GET_CUR. A failed SET_CUR throws, so the GET_CUR is not made.
        if (!request->readOnly())
            check(driver().setCurrent(*model, request->unit(), request->selector(), buffer),
                  "failed to send SET_CUR command");
        check(driver().getCurrent(*model, request->unit(), request->selector(), buffer),
              "failed to send GET_CUR command");
    }

    void len(IO::xuLenRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        uint16_t length = 0;
        const int error = driver().getLength(*model, request->unit(), request->selector(), length);
        // A kernel without the query call cannot be asked: the V4L2 back end answers that it does not know.
        if (error == ENOTTY) {
            *request->lengthOut() = -1;
            // Returns before check, which would raise ENOTTY as a failure; the caller gets -1 as
            // an ordinary answer.
            return;
        }
        check(error, "failed to get control length command");
        *request->lengthOut() = length;
    }

    void open(IO::deviceRequest*) override
    {
        const auto board = ModelBackend::board();
        // board() has already released the attachment's own mutex here, so the two locks are not
        // nested. Without a board the open succeeds.
        const std::lock_guard lock(ModelBackend::boardMutex());
        if (board && board->refusesOpen())
            throw Kestravion::Plugin::StreamingPluginException("failed to open device; LIBUSB_ERROR_ACCESS");
    }

    // Raises the abort flag of the request waiting for an answer the board never gives.
    bool cancelIO() override
    {
        {
            const std::lock_guard lock(m_abortMutex);
            m_abort = true;
        }
        // Notified after the lock is released, so the woken thread can take m_abortMutex at once.
        // With nobody waiting the flag merely stays set until the next waitForAbort clears it.
        m_aborted.notify_all();
        return true;
    }

    void read(IO::readControlTransferRequest* request) override
    {
        const auto board = attachedBoard();
        int result = 0;
        {
            // The lock ends before checkControl, which may wait for seconds; held that long, it
            // would block a test that wants to look at the board. 0xC0 is the USB request type for
            // a vendor request to the device with data coming in, 0x40 in write the same with data
            // going out.
            const std::lock_guard lock(ModelBackend::boardMutex());
            result = board->control(0xC0, request->request(), request->value(), request->index(),
                                    request->buffer(), request->length());
        }
        checkControl(*request, result);
    }

    void write(IO::writeControlTransferRequest* request) override
    {
        const auto board = attachedBoard();
        // The board reads only the bytes the request holds; a pin request has none.
        std::vector<uint8_t> data(request->data(), request->data() + request->length());
        int result = 0;
        {
            const std::lock_guard lock(ModelBackend::boardMutex());
            result = board->control(0x40, request->request(), request->value(), request->index(), data.data(),
                                    request->length());
        }
        checkControl(*request, result);
    }

    // Any negative result is reported as a stall, without the waiting that checkControl does. A
    // short transfer fails too: 500 bytes taken of 512 gives "500 transferred - 512 expected".
    void write(IO::writeBulkTransferRequest* request) override
    {
        const auto board = attachedBoard();
        const std::lock_guard lock(ModelBackend::boardMutex());
        const int sent = board->bulkOut(request->endpoint(), request->data(), request->length());
        if (sent < 0)
            throw Kestravion::Plugin::IOPluginException("Failed to perform bulk transfer: LIBUSB_ERROR_PIPE");
        if (sent != request->length())
            throw Kestravion::Plugin::IOPluginException(
                    Utils::Format("Failed to perform bulk transfer: % transferred - % expected") % sent %
                    request->length());
    }

    void setOutputFormat(IO::setOutputFormatRequest* request) override
    {
        ModelBackend::noteOutputFormat(request->format());
    }

private:
    // Throws instead of returning null, so callers use the board unchecked. Unlike attached, it
    // does not count the refusal.
    static std::shared_ptr<CameraModel::FX2CameraBoardModel> attachedBoard()
    {
        auto board = ModelBackend::board();
        if (!board)
            throw Kestravion::Plugin::IOPluginException("couldn't perform I/O: no camera board attached");
        return board;
    }

    // A request the board never answers waits, as the USB stack's would, until the proxy cancels it after
    // its time-out (the cancellation protocol of AVDeviceInterface.h), at most unansweredWait; the proxy
    // reports it as the time-out, which a control transfer raises as an I/O failure.
    void checkControl(IO::deviceRequest& request, int result)
    {
        // waitForAbort never returns normally, so an unanswered transfer does not reach the tests
        // below. The general test for negative results comes last to leave the two named results
        // their own exceptions.
        if (result == CameraModel::FX2CameraBoardModel::unanswered)
            waitForAbort(request);
        // As the FX2 back end answers once its USB context is gone.
        if (result == CameraModel::FX2CameraBoardModel::refused)
            throw Kestravion::Plugin::InvalidOperationPluginException("the back end is not initialised");
        if (result < 0)
            throw Kestravion::Plugin::IOPluginException(
                    "Failed to perform control transfer: LIBUSB_ERROR_PIPE");
    }

    void waitForAbort(IO::deviceRequest& request)
    {
        {
            // Clears what an earlier cancel left behind. This has to come before the request is
            // marked pending: cleared afterwards, an abort raised in between would be lost and the
            // wait would run its full length.
            const std::lock_guard lock(m_abortMutex);
            m_abort = false;
        }
        {
            // The check and the mark share one hold of the request's lock, so a cancel made under
            // that lock either comes first and is seen here, or comes later and finds the I/O
            // pending.
            const IO::deviceRequest::ScopedLock lock(request);
            if (request.getCancelled())
                throw Kestravion::Plugin::IOPluginException("I/O has been cancelled");
            request.setIOPending(true);
        }
        {
            std::unique_lock lock(m_abortMutex);
            // The predicate covers an abort raised before the wait began as well as spurious
            // wake-ups. The result is ignored because abort and expiry both end in the time-out
            // below.
            m_aborted.wait_for(lock, unansweredWait, [this] { return m_abort; });
        }
        const IO::deviceRequest::ScopedLock lock(request);
        request.setIOPending(false);
        throw Kestravion::Plugin::IOPluginException(
                "Failed to perform control transfer: LIBUSB_ERROR_TIMEOUT");
    }

    static constexpr auto unansweredWait = std::chrono::seconds(5);
    std::mutex m_abortMutex;
    std::condition_variable m_aborted;
    // Guarded by m_abortMutex; set by cancelIO, cleared by waitForAbort.
    bool m_abort = false;

    static std::shared_ptr<BridgeModel> attached()
    {
        std::shared_ptr<BridgeModel> model = ModelBackend::model();
        if (!model) {
            // Counted before the throw, so a test can read the number of refusals from
            // ModelBackend::refusedTransfers().
            ModelBackend::noteRefusedTransfer();
            throw Kestravion::Plugin::IOPluginException("couldn't perform I/O: no camera model attached");
        }
        return model;
    }

    // Built for each call, so it follows the transport of the latest attach. A recv that writes
    // first uses two of them.
    static CameraModel::ExtensionUnitDriver driver()
    {
        return CameraModel::ExtensionUnitDriver(ModelBackend::transport());
    }

    static void check(int error, const std::string& text)
    {
        if (error == 0)
            return;
        // The driver returns the error number instead of setting errno, and formatLastError takes
        // the system's text from errno: EIO gives "failed to send SET_CUR command (Input/output
        // error)".
        errno = error;
        throw Kestravion::Plugin::IOPluginException(Utils::formatLastError(text));
    }
};

} // namespace
} // namespace Kestravion::Test

// The class is local to this file; the proxy reaches it through this GUID, which BridgeModelTest
// passes when it makes its proxy.
KESTRAVION_PLUGIN(Kestravion::Test::ModelVideoBackend, Kestravion::Test::modelVideoBackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
