// The model test video back end: extension-unit controls answered by the attached bridge model.
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/StringUtils.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "support/IdleVideoBackend.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace Kestravion::Test {
namespace {

using CameraModel::BridgeModel;
using CameraModel::BridgeModelError;

class ModelVideoBackend : public IdleVideoBackend
{
public:
    ModelVideoBackend()
        : IdleVideoBackend(modelVideoBackendGUID)
    {}

    void send(IO::xuSendRequest* request) override
    {
        setCurrent(*attached(), request->unit(), request->selector(),
                   {static_cast<const uint8_t*>(request->data()), request->length()});
    }

    void recv(IO::xuRecvRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        const std::span<uint8_t> buffer(static_cast<uint8_t*>(request->data()), request->length());
        if (!request->readOnly())
            setCurrent(*model, request->unit(), request->selector(), buffer);
        checkSize(*model, request->unit(), request->selector(), buffer.size(),
                  "failed to send GET_CUR command");
        try {
            const std::vector<uint8_t> reply =
                    model->recv(request->unit(), request->selector(), buffer.size());
            std::memcpy(buffer.data(), reply.data(), buffer.size());
        } catch (const BridgeModelError& failure) {
            fail(failure.error(), "failed to send GET_CUR command");
        }
    }

    void len(IO::xuLenRequest* request) override
    {
        const std::shared_ptr<BridgeModel> model = attached();
        if (!ModelBackend::transport().lengthQuery) {
            *request->lengthOut() = -1;
            return;
        }
        try {
            *request->lengthOut() = model->len(request->unit(), request->selector());
        } catch (const BridgeModelError& failure) {
            fail(failure.error(), "failed to get control length command");
        }
    }

private:
    static std::shared_ptr<BridgeModel> attached()
    {
        std::shared_ptr<BridgeModel> model = ModelBackend::model();
        if (!model)
            throw Kestravion::Plugin::IOPluginException("couldn't perform I/O: no camera model attached");
        return model;
    }

    [[noreturn]] static void fail(int error, const std::string& text)
    {
        errno = error;
        throw Kestravion::Plugin::IOPluginException(Utils::formatLastError(text));
    }

    // The driver's check of a SET_CUR or GET_CUR size against the length it learnt from the camera.
    static void checkSize(BridgeModel& model, unsigned int unit, unsigned int selector, std::size_t size,
                          const std::string& text)
    {
        if (!ModelBackend::transport().checkSizes)
            return;
        std::size_t expected = 0;
        try {
            expected = model.controlLength(unit, selector);
        } catch (const BridgeModelError& failure) {
            fail(failure.error(), text);
        }
        if (size != expected)
            fail(ENOBUFS, text);
    }

    static void setCurrent(BridgeModel& model, unsigned int unit, unsigned int selector,
                           std::span<const uint8_t> bytes)
    {
        checkSize(model, unit, selector, bytes.size(), "failed to send SET_CUR command");
        try {
            model.send(unit, selector, bytes);
        } catch (const BridgeModelError& failure) {
            fail(failure.error(), "failed to send SET_CUR command");
        }
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::ModelVideoBackend, Kestravion::Test::modelVideoBackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
