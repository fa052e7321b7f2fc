// The model test video back end: extension-unit controls answered by the attached bridge model.
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/Format.h"
#include "foundation/StringUtils.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "support/IdleVideoBackend.h"

#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::BridgeModel;

class ModelVideoBackend : public IdleVideoBackend
{
public:
    ModelVideoBackend()
        : IdleVideoBackend(modelVideoBackendGUID)
    {}

    void send(IO::xuSendRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        check(driver().setCurrent(*model, request->unit(), request->selector(),
                                  {static_cast<const uint8_t*>(request->data()), request->length()}),
              "failed to send SET_CUR command");
    }

    void recv(IO::xuRecvRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        const std::span<uint8_t> buffer(static_cast<uint8_t*>(request->data()), request->length());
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
            return;
        }
        check(error, "failed to get control length command");
        *request->lengthOut() = length;
    }

    void read(IO::readControlTransferRequest* request) override
    {
        const auto board = attachedBoard();
        const std::lock_guard lock(ModelBackend::boardMutex());
        checkControl(board->control(0xC0, request->request(), request->value(), request->index(),
                                    request->buffer(), request->length()));
    }

    void write(IO::writeControlTransferRequest* request) override
    {
        const auto board = attachedBoard();
        const std::lock_guard lock(ModelBackend::boardMutex());
        // The board reads only the bytes the request holds; a pin request has none.
        std::vector<uint8_t> data(request->data(), request->data() + request->length());
        checkControl(board->control(0x40, request->request(), request->value(), request->index(), data.data(),
                                    request->length()));
    }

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
    static std::shared_ptr<CameraModel::FX2CameraBoardModel> attachedBoard()
    {
        auto board = ModelBackend::board();
        if (!board)
            throw Kestravion::Plugin::IOPluginException("couldn't perform I/O: no camera board attached");
        return board;
    }

    static void checkControl(int result)
    {
        if (result < 0)
            throw Kestravion::Plugin::IOPluginException(
                    "Failed to perform control transfer: LIBUSB_ERROR_PIPE");
    }

    static std::shared_ptr<BridgeModel> attached()
    {
        std::shared_ptr<BridgeModel> model = ModelBackend::model();
        if (!model)
            throw Kestravion::Plugin::IOPluginException("couldn't perform I/O: no camera model attached");
        return model;
    }

    static CameraModel::ExtensionUnitDriver driver()
    {
        return CameraModel::ExtensionUnitDriver(ModelBackend::transport());
    }

    static void check(int error, const std::string& text)
    {
        if (error == 0)
            return;
        errno = error;
        throw Kestravion::Plugin::IOPluginException(Utils::formatLastError(text));
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::ModelVideoBackend, Kestravion::Test::modelVideoBackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
