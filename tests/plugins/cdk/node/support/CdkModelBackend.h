// The test video back end that puts a CDK board model behind the vendor control transfers and bulk writes,
// and what it saw of the streaming requests.
#pragma once

#include "camera-model/CdkBoardModel.h"
#include "device-io/StreamingRequests.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

#include <memory>
#include <optional>

// The test plug-in "CdkModelVideoBackend" (kind 5, cdkModelVideoBackendGUID) answers read, write and the bulk
// write from the board model a test attached, as the FX2 back end answers them from the board; a stall of
// the model is IOPluginException "control request 0x<request> failed" ("bulk transfer failed"), and without a
// model every transfer fails with "no board model attached". It notes enableStreaming, disableStreaming,
// setOutputFormat and setRegionOfInterest.
//
// Threads: the test thread attaches, detaches and reads the notes between node calls; the back end runs on
// the proxy's I/O request thread while a node call waits for it.
namespace Kestravion::Test {

inline constexpr GUID cdkModelVideoBackendGUID = findImplTypeRegistryEntry("MOCKKV150VIDEODEVICE_IMPL").guid;

struct CdkStreamNotes
{
    int enables = 0;
    int disables = 0;
    std::optional<IO::setOutputFormatRequest::OutputFormat> outputFormat;
    std::optional<RegionOfInterestInternal> regionOfInterest;
};

class CdkModelBackend
{
public:
    // Every model back end, made already or later, forwards to model until detach; the notes start anew.
    static void attach(std::shared_ptr<CameraModel::CdkBoardModel> model);
    static void detach();

    static std::shared_ptr<CameraModel::CdkBoardModel> model();
    static CdkStreamNotes notes();
    static void note(void (*change)(CdkStreamNotes&, const void*), const void* argument);
};

} // namespace Kestravion::Test
