// The KV170v2 audio node plug-in, libKV170v2Audio.
#include "plugins/nodes/kv170v2-audio/KV170v2AudioImpl.h"

#include "device-io/AudioDeviceProxy.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugins/common/steps/EnableRetries.h"
#include "plugins/common/steps/ProxyThreadSetUp.h"

#include <algorithm>
#include <vector>

namespace Kestravion::Plugin {
namespace {

// Used by both the constructor and the export at the end, so the node and its plug-in carry the
// same GUID.
constexpr GUID kv170v2AudioGUID = findImplTypeRegistryEntry("KV170V2AUDIO_IMPL").guid;

// 100 ms of 48 kHz stereo 16-bit audio.
constexpr int scratchBytes = 19200;
constexpr int attempts = 2;
constexpr int readsPerAttempt = 15;
constexpr int furtherReads = 15;
// More than this many bytes prove that audio flows.
constexpr long long enoughBytes = 4095;

// One read into buffer; bytes is the count the back end reports, bounded by the buffer.
int readInto(IO::AudioDeviceProxy& proxy, std::vector<unsigned char>& buffer, long long& bytes)
{
    // The result is passed through unchanged; startStreaming takes 1 as data, 0 as nothing yet and
    // anything else as an error. A negative count becomes 0 and one above 19200 becomes 19200.
    long long timestamp = 0;
    int count = 0;
    const int result = proxy.readBuffer(buffer.data(), static_cast<int>(buffer.size()), &timestamp, &count);
    bytes = std::clamp<long long>(count, 0, static_cast<long long>(buffer.size()));
    return result;
}

} // namespace

KV170v2AudioImpl::KV170v2AudioImpl()
    : ForwardingAudioNode(kv170v2AudioGUID)
{}

KV170v2AudioImpl::~KV170v2AudioImpl() = default;

void KV170v2AudioImpl::startStreaming(ConfigurationPtr configuration, float level, bool mute)
{
    IO::AudioDeviceProxy& proxy = *getAVDeviceProxy();
    // Declared outside the loop so that it lives through both attempts and every read.
    const ProxyThreadSetUp threadSetUp(proxy);
    std::vector<unsigned char> buffer(scratchBytes, 0);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        enableWithRetries([&] { proxy.enableStreaming(configuration, level, mute); },
                          [&] { proxy.disableStreaming(false); });
        long long bytes = 0;
        int result = 0;
        // Stops at the first read that returns data or an error, so bytes then belongs to that
        // read.
        for (int read = 0; read < readsPerAttempt && result == 0; ++read)
            result = readInto(proxy, buffer, bytes);
        if (result == 1) {
            long long total = bytes;
            // If every read brings 1920 bytes, the total goes 1920, 3840, 5760 and two further
            // reads suffice. Small deliveries end the loop after fifteen reads and still count as
            // success.
            for (int further = 0; further < furtherReads && total <= enoughBytes; ++further) {
                // Stricter than the loop above: once audio has begun, a read without data fails
                // the start too, with no second attempt.
                if (readInto(proxy, buffer, bytes) != 1) {
                    proxy.disableStreaming(false);
                    throw StreamingPluginException(
                            "failed to get extra audio streaming data after starting device");
                }
                total += bytes;
            }
            return;
        }
        // The stream is disabled before a retry, so the next attempt enables it afresh. Only
        // silence (result 0) earns that retry; a read error leaves the loop at once.
        proxy.disableStreaming(false);
        if (result != 0 || attempt == attempts)
            break;
    }
    throw StreamingPluginException("failed to get audio streaming data after starting device");
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::KV170v2AudioImpl, Kestravion::Plugin::kv170v2AudioGUID, 3)
