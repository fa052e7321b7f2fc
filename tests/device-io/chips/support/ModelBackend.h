// The test video back end that puts a bridge model behind the extension-unit controls: which model it talks
// to and how it stands in for the driver.
#pragma once

#include "camera-model/BridgeModel.h"
#include "camera-model/ExtensionUnitDriver.h"
#include "camera-model/FX2CameraBoardModel.h"
#include "device-io/StreamingRequests.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

#include <memory>
#include <mutex>
#include <vector>

// The test plug-in "ModelVideoBackend" (kind 5, modelVideoBackendGUID) answers the extension-unit slots send,
// recv and len from the bridge model a test attached, as the V4L2 back end answers them from the UVC driver,
// the vendor control and bulk slots from the FX2 board attached (attachBoard), and notes the output formats
// it is handed; its other slots do nothing. A sandboxed chip suite names it in its PLUGINS, links
// KestravionChipTestSupport, attaches a model and reaches it through a real IO::VideoDeviceProxy, so requests
// travel the whole road: proxy, I/O request thread, back end, model.
//
// Threads: the test thread attaches and detaches; the back end reads the attachment on the I/O request
// thread.
namespace Kestravion::Test {

inline constexpr GUID modelVideoBackendGUID = findImplTypeRegistryEntry("MOCKKV170VIDEODEVICE_IMPL").guid;

// What the driver between the back end and the camera does (camera-model/ExtensionUnitDriver.h).
using ModelTransport = CameraModel::ModelTransport;

// A recv with the read-only flag clear is a SET_CUR of the buffer followed by a GET_CUR into it, two frames
// for the model. Failures reach the caller as Plugin::IOPluginException with the V4L2 back end's texts
// ("failed to send SET_CUR command", "failed to send GET_CUR command", "failed to get control length
// command", each followed by the system's text of the error in brackets), and "couldn't perform I/O: no
// camera model attached" when no model is attached.
class ModelBackend
{
public:
    // Every model back end, made already or later, forwards to model until detach.
    static void attach(std::shared_ptr<CameraModel::BridgeModel> model, ModelTransport transport = {});
    static void detach();

    static std::shared_ptr<CameraModel::BridgeModel> model();
    static ModelTransport transport();
    // The transfers that found no model attached since the last attach or detach: those of an unplugged
    // camera.
    static void noteRefusedTransfer();
    static int refusedTransfers();

    // The FX2 board of an FPGA camera behind the vendor control transfers and bulk writes, as libFx2Backend
    // reaches it over USB: a stall fails with the back end's "Failed to perform control transfer:
    // LIBUSB_ERROR_PIPE", a short bulk write with "Failed to perform bulk transfer: % transferred - %
    // expected", no board with "couldn't perform I/O: no camera board attached". The back ends use the board
    // under boardMutex(), which a test takes to look at the board while another thread may transfer.
    static void attachBoard(std::shared_ptr<CameraModel::FX2CameraBoardModel> board);
    static void detachBoard();
    static std::shared_ptr<CameraModel::FX2CameraBoardModel> board();
    static std::mutex& boardMutex();
    // The output formats the back ends were handed since the board was attached, oldest first.
    static void noteOutputFormat(IO::setOutputFormatRequest::OutputFormat format);
    static std::vector<IO::setOutputFormatRequest::OutputFormat> outputFormats();
};

} // namespace Kestravion::Test
