// The FPGA image upload of the FX2 camera boards: the image file under the installation's "firmware/"
// directory, its hand-over and the acknowledge poll.
#pragma once

#include "plugins/common/fx2/FX2RegisterAccess.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Kestravion::Plugin {

// The SDK root followed by "firmware/", or nothing when the root is unknown (each node raises its own
// failure then).
std::optional<std::string> firmwareDirectory();

// Reads directory + fileName whole and uploads it. A file that cannot be opened is
// InitializationPluginException "Failed to open firmware file '%'" with the full path, and nothing is sent.
void uploadFirmwareFile(FX2RegisterAccess& fx2, const std::string& directory, const std::string& fileName,
                        FirmwareSizeUnit unit);

// FX2RegisterAccess::sendFirmwareImage, then up to three reads of pin 7 without pause: 1 is success, 0 stops
// at once ("no ACK received"), a time-out (TimeoutPluginException, or an IOPluginException whose text holds
// "timeout") tries again, any other I/O failure stops ("I/O error"), any other plug-in failure too ("unknown
// error"). Without success ConfigurationPluginException "failed to upload firmware (reason: %)".
// startFailure: the text of a wrong upload start reply (FX2RegisterAccess::sendFirmwareImage).
void uploadFirmware(FX2RegisterAccess& fx2, std::span<const uint8_t> image, FirmwareSizeUnit unit,
                    const char* startFailure = FX2RegisterAccess::uploadStartFailure);

} // namespace Kestravion::Plugin
