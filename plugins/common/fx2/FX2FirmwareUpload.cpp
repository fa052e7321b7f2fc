// The FPGA image upload shared by the FX2 depth nodes.
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "foundation/messages/Format.h"
#include "foundation/system/FileUtils.h"
#include "plugin-framework/PluginException.h"

#include <vector>

namespace Kestravion::Plugin {
namespace {

constexpr uint16_t acknowledgePin = 7;
constexpr int acknowledgeAttempts = 3;

} // namespace

std::optional<std::string> firmwareDirectory()
{
    std::string root;
    if (Utils::getNativeKVRootDirectory(root) != 0)
        return std::nullopt;
    return root + "firmware/";
}

void uploadFirmwareFile(FX2RegisterAccess& fx2, const std::string& directory, const std::string& fileName,
                        FirmwareSizeUnit unit)
{
    const std::string path = directory + fileName;
    std::vector<uint8_t> image;
    if (Utils::readBinaryFile(path, image) != 0)
        throw InitializationPluginException(Utils::Format("Failed to open firmware file '%'") % path);
    uploadFirmware(fx2, image, unit);
}

void uploadFirmware(FX2RegisterAccess& fx2, std::span<const uint8_t> image, FirmwareSizeUnit unit,
                    const char* startFailure)
{
    fx2.sendFirmwareImage(image, unit, startFailure);
    std::string reason;
    for (int attempt = 0; attempt < acknowledgeAttempts; ++attempt) {
        try {
            if (fx2.getGpio(acknowledgePin))
                return;
            reason = "no ACK received";
            break;
        } catch (const IOPluginException& failure) {
            if (failure.message().find("timeout") == std::string::npos) {
                reason = "I/O error";
                break;
            }
            reason = "timeout";
        } catch (const TimeoutPluginException&) {
            reason = "timeout";
        } catch (const PluginException&) {
            reason = "unknown error";
            break;
        }
    }
    throw ConfigurationPluginException(Utils::Format("failed to upload firmware (reason: %)") % reason);
}

} // namespace Kestravion::Plugin
