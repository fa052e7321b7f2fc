// An EEPROM of the KV1xx ROM layouts over an image in memory, with a read failure on demand.
#pragma once

#include "plugin-framework/PluginException.h"
#include "plugins/common/kv1xx/KV1xxEEPROM.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace Kestravion::Test {

// Reads past the image's end fail as the chip's do, with Plugin::IOPluginException; so does any read that
// touches failingAddress once it is set.
class ImageEEPROM : public Plugin::KV1xxEEPROM
{
public:
    explicit ImageEEPROM(std::vector<uint8_t> image)
        : m_image(std::move(image))
    {}

    void readConfiguration(uint32_t address, uint8_t* buffer, uint32_t length) override
    {
        read(address, buffer, length);
    }
    void readFirmware(uint32_t address, uint8_t* buffer, uint32_t length) override
    {
        read(address, buffer, length);
    }

    std::vector<uint8_t>& image() { return m_image; }
    std::optional<uint32_t> failingAddress;

private:
    void read(uint32_t address, uint8_t* buffer, uint32_t length)
    {
        if (address > m_image.size() || length > m_image.size() - address)
            throw Plugin::IOPluginException("EEPROM read past the end");
        if (failingAddress && *failingAddress >= address && *failingAddress < address + length)
            throw Plugin::IOPluginException("EEPROM read failed");
        std::memcpy(buffer, m_image.data() + address, length);
    }

    std::vector<uint8_t> m_image;
};

} // namespace Kestravion::Test
