// Fuzz target: any image as a CDK board memory, read as board id, intrinsics table and configuration
// directory with the blobs of its slots, behind either board id format.
#include "plugins/cdk/node/BoardId.h"
#include "plugins/cdk/node/ConfigurationBlob.h"
#include "plugins/cdk/node/ConfigurationDirectory.h"
#include "plugins/cdk/node/Intrinsics.h"

#include <cstddef>
#include <cstdint>

using namespace Kestravion::Plugin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool formatTwo = data[0] & 1;
    const std::span<const uint8_t> image(data + 1, size - 1);
    const unsigned dataAddress = formatTwo ? 11 : 9;
    (void)BoardId::unmarshal(image.data(), static_cast<unsigned>(image.size()));
    const RomByteReader readByte = romByteReaderOf(image);
    try {
        (void)IntrinsicsTable::read(readByte, dataAddress, formatTwo);
    } catch (const PluginException&) {
    }
    try {
        for (const ConfigurationSlot& slot :
             ConfigurationDirectory::read(readByte, dataAddress, formatTwo).slots) {
            try {
                auto contents = ConfigurationBlob::read(slot.blob, [](uint8_t id) { return id % 6; });
                ConfigurationBlob::readCalibration(slot.blob, contents);
            } catch (const PluginException&) {
            }
        }
    } catch (const PluginException&) {
    }
    return 0;
}
