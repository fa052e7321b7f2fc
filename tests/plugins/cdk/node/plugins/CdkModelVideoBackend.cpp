// The CDK model test video back end: vendor control transfers and bulk writes answered by the attached board
// model.
#include "device-io/TransferRequests.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/cdk/node/support/CdkModelBackend.h"
#include "support/IdleVideoBackend.h"

#include <memory>

namespace Kestravion::Test {
namespace {

using CameraModel::CdkBoardModel;

// Bit 7 is the USB direction bit: set here for device to host, clear in s_vendorOut. The remaining
// bits are equal in both and mean a vendor request to the device.
constexpr uint8_t s_vendorIn = 0xC0;
constexpr uint8_t s_vendorOut = 0x40;

// Keeps no state of its own. Each transfer looks the model up again through attached(), so an
// instance made before a test attaches its model still reaches it. The streaming requests never
// touch the model; they only change the shared notes, and so succeed without one.
class CdkModelVideoBackend : public IdleVideoBackend
{
public:
    CdkModelVideoBackend()
        : IdleVideoBackend(cdkModelVideoBackendGUID)
    {}

    void read(IO::readControlTransferRequest* request) override
    {
        // A negative result becomes an exception in check; any other result passes, without
        // comparing it with the requested length.
        const int result = attached()->control(s_vendorIn, request->request(), request->value(),
                                               request->index(), request->buffer(), request->length());
        check(result, request->request());
    }

    void write(IO::writeControlTransferRequest* request) override
    {
        // The model takes the bytes it is sent as its own buffer; a copy keeps the request's untouched.
        std::vector<uint8_t> data(request->data(), request->data() + request->length());
        // The count sent is the request's own length, which is also the size of the copy.
        const int result = attached()->control(s_vendorOut, request->request(), request->value(),
                                               request->index(), data.data(), request->length());
        check(result, request->request());
    }

    void write(IO::writeBulkTransferRequest* request) override
    {
        // Stricter than the control transfers: any count other than the full length fails, so a
        // partly taken write throws just as a stall does.
        if (attached()->bulkOut(request->endpoint(), request->data(), request->length()) != request->length())
            throw Kestravion::Plugin::IOPluginException("bulk transfer failed");
    }

    void enableStreaming(IO::enableDepthRequest*) override
    {
        // A lambda without captures converts to the plain function pointer that note takes. This
        // one needs no argument, hence the nullptr.
        CdkModelBackend::note([](CdkStreamNotes& notes, const void*) { ++notes.enables; }, nullptr);
    }

    void disableStreaming(IO::disableRequest*) override
    {
        CdkModelBackend::note([](CdkStreamNotes& notes, const void*) { ++notes.disables; }, nullptr);
    }

    void setOutputFormat(IO::setOutputFormatRequest* request) override
    {
        // The format travels as an untyped pointer and is copied into the notes before note
        // returns, so the pointer need not outlive the call. The cast must name the type that
        // format() refers to, as the compiler cannot compare the two.
        CdkModelBackend::note(
                [](CdkStreamNotes& notes, const void* format) {
                    notes.outputFormat =
                            *static_cast<const IO::setOutputFormatRequest::OutputFormat*>(format);
                },
                &request->format());
    }

    void setRegionOfInterest(IO::setDeviceRegionOfInterestRequest* request) override
    {
        // Same route as the output format: a later request overwrites the noted region, so the
        // notes hold the last one only.
        CdkModelBackend::note(
                [](CdkStreamNotes& notes, const void* region) {
                    notes.regionOfInterest = *static_cast<const RegionOfInterestInternal*>(region);
                },
                &request->regionOfInterest());
    }

private:
    // The message carries the request code in hexadecimal, so a failure of request 0xB4 reads
    // "control request 0xb4 failed". The cast to unsigned keeps the uint8_t from being formatted
    // as a character.
    static void check(int result, uint8_t request)
    {
        if (result < 0)
            throw Kestravion::Plugin::IOPluginException(Utils::Format("control request 0x%{:x} failed") %
                                                        static_cast<unsigned>(request));
    }

    // Returns a shared owner rather than a reference. The temporary lives until the end of the
    // caller's full expression, so a detach during a transfer cannot destroy the model under it.
    static std::shared_ptr<CdkBoardModel> attached()
    {
        std::shared_ptr<CdkBoardModel> model = CdkModelBackend::model();
        if (!model)
            throw Kestravion::Plugin::IOPluginException("no board model attached");
        return model;
    }
};

} // namespace
} // namespace Kestravion::Test

// Registers the class under the same GUID that its constructor passes to the base class; the two
// must stay equal.
KESTRAVION_PLUGIN(Kestravion::Test::CdkModelVideoBackend, Kestravion::Test::cdkModelVideoBackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
