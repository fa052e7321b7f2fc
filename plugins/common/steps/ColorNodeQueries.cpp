// The colour nodes' shared range and configuration queries.
#include "plugins/common/steps/ColorNodeQueries.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <algorithm>

namespace Kestravion::Plugin {
namespace {

// Builds what a colour node offers by combining the descriptor store's data with the device's
// answer. Both device queries open the proxy, ask, close it and narrow the answer to what the
// descriptor allows. When the device reports the query as not supported, the descriptor side alone
// is the result. The defaults come from the store without touching the device.
struct FlagBit
{
    CameraControlRanges::Index record;
    int bit;
};

// Pairs a result record with its bit in the control flags. Flags of 0x1041 have bits 0, 6 and 12
// set, so brightness and white balance are requested, and gain too when the caller asks for that
// record.
constexpr FlagBit requestedBits[] = {
        {CameraControlRanges::BRIGHTNESS, 0},
        {CameraControlRanges::CONTRAST, 1},
        {CameraControlRanges::SATURATION, 2},
        {CameraControlRanges::HUE, 3},
        {CameraControlRanges::GAMMA, 4},
        {CameraControlRanges::WHITE_BALANCE, 6},
        {CameraControlRanges::SHARPNESS, 7},
        {CameraControlRanges::EXPOSURE, 8},
        {CameraControlRanges::EXPOSURE_AUTO_PRIORITY, 11},
};
constexpr FlagBit autoRequestedBits[] = {
        {CameraControlRanges::WHITE_BALANCE, 10},
        {CameraControlRanges::EXPOSURE, 9},
};
// Kept out of the table because its flag is read only for GainRecord::Requested; otherwise the
// record stays cleared.
constexpr FlagBit gainBit{CameraControlRanges::GAIN, 12};

bool flagSet(uint64_t flags, int bit)
{
    return (flags >> bit) & 1U;
}

} // namespace

CameraControlRanges ColorNodeQueries::requestedRanges(uint64_t controlFlags, GainRecord gain)
{
    CameraControlRanges result;
    for (const FlagBit& entry : requestedBits)
        result.ranges[entry.record].requested = flagSet(controlFlags, entry.bit);
    if (gain == GainRecord::Requested)
        result.ranges[gainBit.record].requested = flagSet(controlFlags, gainBit.bit);
    for (const FlagBit& entry : autoRequestedBits)
        result.ranges[entry.record].autoRequested = flagSet(controlFlags, entry.bit);
    return result;
}

CameraControlRanges ColorNodeQueries::cameraControlRanges(IO::VideoDeviceProxy& proxy,
                                                          const Core::DescriptorStore& store, GainRecord gain)
{
    CameraControlRanges result = requestedRanges(store.getCameraControlsFlags(), gain);
    try {
        proxy.open();
        proxy.getCameraControlRanges(result);
    } catch (const PluginException& failure) {
        if (failure.type() == PLUGIN_EXCEPTION_NOT_SUPPORTED) {
            proxy.close();
            // Built afresh from the flags, since the failed query had result by reference and may
            // have filled part of it. The masking below is skipped on this path.
            return requestedRanges(store.getCameraControlsFlags(), gain);
        }
        if (failure.type() == PLUGIN_EXCEPTION_CONFIGURATION) {
            proxy.close();
            throw ConfigurationPluginException(failure.message());
        }
        throw;
    }
    // Outside the try block, so a failure of close itself is not taken for a failed query and does
    // not lead to a second close.
    proxy.close();
    for (CameraControlRange& range : result.ranges) {
        // Manual and automatic are masked separately: a control with only its auto bit set can
        // stay autoAvailable while available turns false.
        range.available = range.available && range.requested;
        range.autoAvailable = range.autoAvailable && range.autoRequested;
    }
    return result;
}

ColorNodeQueries::ConfigurationList ColorNodeQueries::configurations(IO::VideoDeviceProxy& proxy,
                                                                     const Core::DescriptorStore& store)
{
    ConfigurationList known;
    store.getConfigurations(&known);
    ConfigurationList offered;
    try {
        proxy.open();
        proxy.getConfigurations(offered);
    } catch (const PluginException& failure) {
        switch (failure.type()) {
        case PLUGIN_EXCEPTION_NOT_SUPPORTED:
            proxy.close();
            return known;
        case PLUGIN_EXCEPTION_CONFIGURATION:
        case PLUGIN_EXCEPTION_STREAMING:
            proxy.close();
            kv_throw(failure);
        default:
            throw;
        }
    }
    proxy.close();
    ConfigurationList result;
    // Offered A, B, C against known C, A gives A, C. Null entries on either side never match, and
    // with nothing known the result is empty.
    for (const Utils::SmartPtr<ColorConfiguration>& configuration : offered) {
        const bool listed = configuration && std::any_of(known.begin(), known.end(), [&](const auto& entry) {
                                return entry && configuration->isEqual(entry.get());
                            });
        if (listed)
            result.push_back(configuration);
    }
    return result;
}

Utils::SmartPtr<ColorConfiguration> ColorNodeQueries::defaultConfiguration(const Core::DescriptorStore& store)
{
    Utils::SmartPtr<ColorConfiguration> configuration;
    store.getDefaultConfiguration(configuration);
    return configuration;
}

CameraControls ColorNodeQueries::defaultCameraControls(const Core::DescriptorStore& store)
{
    CameraControls controls;
    store.getDefaultCameraControls(controls);
    return controls;
}

} // namespace Kestravion::Plugin
