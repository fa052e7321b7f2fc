// The scripted test video back end: every slot of the video back-end interface follows the test's script.
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "device-io/support/ScriptedDeviceBackend.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginExport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

// As many of bytes as fit into the request's buffer of size bytes.
void copyInto(void* buffer, std::size_t size, const std::vector<unsigned char>& bytes)
{
    // The shorter side decides. Three scripted bytes for a buffer of eight fill the first three
    // and leave the other five as they were; ten bytes are cut to eight.
    const std::size_t count = std::min(size, bytes.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (count != 0)
        std::memcpy(buffer, bytes.data(), count);
}

// Lets a request without a configuration be described as "none" instead of dereferencing null.
std::string configurationName(const Configuration* configuration)
{
    return configuration ? configuration->getName() : "none";
}

// The slots come in two groups. Those for control ranges, configurations, streaming, camera
// controls and extension units always run through the script. The others first ask
// m_operations.scripted and, when the test has not scripted the operation, fall back to the
// VideoDeviceInterface implementation. Slots with an answer write it between begin and finish;
// those without one use plain.
class ScriptedVideoBackend : public ScriptedDeviceBackend<IO::VideoDeviceInterface>
{
public:
    ScriptedVideoBackend()
        : ScriptedDeviceBackend(scriptedVideoBackendGUID)
    {}

    void getCameraControlRanges(IO::getCameraControlRangesRequest* request) override
    {
        // One digit for each record in order: three records with the first and last requested give
        // "requested 101".
        std::string requested;
        for (const CameraControlRange& range : request->ranges().ranges)
            requested += range.requested ? '1' : '0';
        const auto script = m_operations.begin(Op::GetCameraControlRanges, request, "requested " + requested);
        for (CameraControlRange& range : request->ranges().ranges) {
            // Records nobody asked for stay untouched unless the script sets everyRecord, which
            // fills them as well.
            if (!range.requested && !script.everyRecord)
                continue;
            // The assignment below replaces the whole record, including the two flags by which the
            // caller said what it wanted, so they are saved and put back.
            const bool requested = range.requested;
            const bool autoRequested = range.autoRequested;
            range = script.range;
            range.requested = requested;
            range.autoRequested = autoRequested;
        }
        m_operations.finish(Op::GetCameraControlRanges, script);
    }

    void getConfigurations(IO::getColorConfigurationsRequest* request) override
    {
        const auto script = m_operations.begin(Op::GetConfigurations, request, "");
        // Each configuration is a new object, appended behind whatever the request's list already
        // holds.
        for (const ColorConfigurationValues& values : script.configurations)
            request->configurations().push_back(makeCounted<ColorConfiguration>(
                    values.frameFormat, values.framerate, values.powerLineFrequency, values.compressionType));
        m_operations.finish(Op::GetConfigurations, script);
    }

    void enableStreaming(IO::enableDepthRequest* request) override
    {
        plain(Op::EnableDepthStreaming,
              Utils::Format("configuration %") % configurationName(request->configuration().get()), request);
        // The frames run at the configuration's rate, or are started with 0 when the request has
        // none. They start after plain, so an exception from it leaves them alone.
        m_frames.start(request->configuration() ? request->configuration()->getFramerate() : 0);
    }

    void enableStreaming(IO::enableColorRequest* request) override
    {
        plain(Op::EnableColorStreaming,
              Utils::Format("configuration % brightness % gain % exposure % mode %") %
                      configurationName(request->configuration().get()) % request->controls().brightness %
                      request->controls().gain % request->controls().exposure %
                      request->controls().exposureAuto,
              request);
        // As for depth, the rate comes from the configuration alone; the controls are only
        // described.
        m_frames.start(request->configuration() ? request->configuration()->getFramerate() : 0);
    }

    void setCameraControl(IO::setCameraControlRequest* request) override
    {
        plain(Op::SetCameraControl,
              Utils::Format("control % value % mode %") % static_cast<int>(request->control()) %
                      request->value().value % request->value().mode,
              request);
    }

    void isCameraControlAvailable(IO::isCameraControlAvailableRequest* request) override
    {
        // The control appears in the text as its number, since the enumeration value is cast to
        // int.
        const auto script =
                m_operations.begin(Op::IsCameraControlAvailable, request,
                                   Utils::Format("control %") % static_cast<int>(request->control()));
        *request->available() = script.available;
        m_operations.finish(Op::IsCameraControlAvailable, script);
    }

    void send(IO::xuSendRequest* request) override
    {
        plain(Op::Send,
              Utils::Format("unit % selector % length % data %") % request->unit() % request->selector() %
                      request->length() % hexBytes(request->data(), request->length()),
              request);
    }

    void recv(IO::xuRecvRequest* request) override
    {
        // The text is made before the script's bytes are copied in, so it shows the buffer as the
        // caller sent it. The read-only flag is only described here and does not change what
        // happens.
        const auto script = m_operations.begin(
                Op::Recv, request,
                Utils::Format("unit % selector % length % data % readOnly %") % request->unit() %
                        request->selector() % request->length() %
                        hexBytes(request->data(), request->length()) % request->readOnly());
        // The same buffer now takes the answer. When the script has fewer bytes than the request's
        // length, the caller's own bytes remain behind them.
        copyInto(request->data(), request->length(), script.bytes);
        m_operations.finish(Op::Recv, script);
    }

    void len(IO::xuLenRequest* request) override
    {
        // The length comes straight from the script and is not compared with the lengths that send
        // or recv are given.
        const auto script = m_operations.begin(
                Op::Len, request, Utils::Format("unit % selector %") % request->unit() % request->selector());
        *request->lengthOut() = script.length;
        m_operations.finish(Op::Len, script);
    }

    void read(IO::readControlTransferRequest* request) override
    {
        // Asked before begin, so an unscripted read goes to the interface's own implementation
        // without starting an operation here.
        if (!m_operations.scripted(Op::ReadControlTransfer))
            return VideoDeviceInterface::read(request);
        const auto script = m_operations.begin(
                Op::ReadControlTransfer, request,
                Utils::Format("request % value % index % length %") % static_cast<int>(request->request()) %
                        request->value() % request->index() % request->length());
        // Only the buffer's contents change; the request is not told how many bytes the script
        // supplied.
        copyInto(request->buffer(), request->length(), script.bytes);
        m_operations.finish(Op::ReadControlTransfer, script);
    }

    void write(IO::writeControlTransferRequest* request) override
    {
        if (!m_operations.scripted(Op::WriteControlTransfer))
            return VideoDeviceInterface::write(request);
        plain(Op::WriteControlTransfer,
              Utils::Format("request % value % index % length % data %") %
                      static_cast<int>(request->request()) % request->value() % request->index() %
                      request->length() % hexBytes(request->data(), request->length()),
              request);
    }

    void write(IO::writeBulkTransferRequest* request) override
    {
        if (!m_operations.scripted(Op::WriteBulkTransfer))
            return VideoDeviceInterface::write(request);
        // The length is signed, so it is raised to at least 0 for hexBytes. The text still shows
        // the value as given: a length of -1 reads "length -1" with no bytes taken from the data.
        plain(Op::WriteBulkTransfer,
              Utils::Format("endpoint % length % data %") % static_cast<int>(request->endpoint()) %
                      request->length() % hexBytes(request->data(), std::max(request->length(), 0)),
              request);
    }

    void pauseStreaming(IO::pauseStreamingRequest* request) override
    {
        if (!m_operations.scripted(Op::PauseStreaming))
            return VideoDeviceInterface::pauseStreaming(request);
        // Only the scripted operation runs; m_frames is not touched here or in resumeStreaming.
        plain(Op::PauseStreaming, "", request);
    }

    void resumeStreaming(IO::resumeStreamingRequest* request) override
    {
        if (!m_operations.scripted(Op::ResumeStreaming))
            return VideoDeviceInterface::resumeStreaming(request);
        plain(Op::ResumeStreaming, "", request);
    }

    void setRegionOfInterest(IO::setDeviceRegionOfInterestRequest* request) override
    {
        if (!m_operations.scripted(Op::SetRegionOfInterest))
            return VideoDeviceInterface::setRegionOfInterest(request);
        // Bound after the check, as only the scripted path describes the region.
        const RegionOfInterestInternal& region = request->regionOfInterest();
        plain(Op::SetRegionOfInterest,
              Utils::Format("x % y % width % height %") % region.x % region.y % region.width % region.height,
              request);
    }

    void setOutputFormat(IO::setOutputFormatRequest* request) override
    {
        if (!m_operations.scripted(Op::SetOutputFormat))
            return VideoDeviceInterface::setOutputFormat(request);
        plain(Op::SetOutputFormat,
              Utils::Format("value % flag %") % request->format().value % request->format().flag, request);
    }

    void setRawPayloadSizePerFrame(int bytes) override
    {
        if (!m_operations.scripted(Op::SetRawPayloadSizePerFrame))
            return VideoDeviceInterface::setRawPayloadSizePerFrame(bytes);
        // This slot takes a plain number instead of a request, so plain is called without one.
        plain(Op::SetRawPayloadSizePerFrame, Utils::Format("bytes %") % bytes);
    }

    int getRawPayloadSizePerFrame() const override
    {
        if (!m_operations.scripted(Op::GetRawPayloadSizePerFrame))
            return VideoDeviceInterface::getRawPayloadSizePerFrame();
        // With no request object to pass, begin gets null.
        const auto script = m_operations.begin(Op::GetRawPayloadSizePerFrame, nullptr, "");
        m_operations.finish(Op::GetRawPayloadSizePerFrame, script);
        // Returned after finish, so an exception from finish reaches the caller instead of the
        // size.
        return script.payloadSize;
    }

    bool supportsRawPayloadSizePerFrame() const override
    {
        // Scripted apart from the size itself: a test that wants both answers from the script has
        // to script both operations.
        if (!m_operations.scripted(Op::SupportsRawPayloadSizePerFrame))
            return VideoDeviceInterface::supportsRawPayloadSizePerFrame();
        const auto script = m_operations.begin(Op::SupportsRawPayloadSizePerFrame, nullptr, "");
        m_operations.finish(Op::SupportsRawPayloadSizePerFrame, script);
        return script.supportsPayloadSize;
    }
};

} // namespace
} // namespace Kestravion::Test

// Stands outside the unnamed namespace and ties the class to the GUID under which a test asks for
// this back end as a video device.
KESTRAVION_PLUGIN(Kestravion::Test::ScriptedVideoBackend, Kestravion::Test::scriptedVideoBackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
