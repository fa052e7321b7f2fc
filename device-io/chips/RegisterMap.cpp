// The register map base: the strobe table and the strobe cache.
#include "device-io/chips/RegisterMap.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::IO {

RegisterMap::RegisterMap() = default;

RegisterMap::~RegisterMap() = default;

void RegisterMap::addStrobe(int strobe, unsigned int address, unsigned short value)
{
    if (strobe < 0)
        throw Plugin::ArgumentPluginException(Utils::Format("strobe % is not in the register map") % strobe);
    if (static_cast<std::size_t>(strobe) >= m_strobes.size())
        m_strobes.resize(static_cast<std::size_t>(strobe) + 1);
    m_strobes[static_cast<std::size_t>(strobe)] = StrobeData{address, value};
}

uint32_t RegisterMap::getStrobeAddress(int strobe) const
{
    return this->strobe(strobe).address;
}

uint16_t RegisterMap::getStrobeValue(int strobe) const
{
    return this->strobe(strobe).value;
}

uint16_t RegisterMap::setStrobeCache(unsigned int address, unsigned short bits)
{
    unsigned short& cached = m_strobeCache[address];
    cached = static_cast<unsigned short>(cached | bits);
    return cached;
}

uint16_t RegisterMap::resetStrobeCache(unsigned int address, unsigned short bits)
{
    unsigned short& cached = m_strobeCache[address];
    cached = static_cast<unsigned short>(cached & ~bits);
    return cached;
}

uint16_t RegisterMap::getStrobeCachedValue(int strobe)
{
    const StrobeData& data = this->strobe(strobe);
    return static_cast<uint16_t>(m_strobeCache[data.address] & data.value);
}

RegisterMap::StrobeWrite RegisterMap::switchStrobeBits(unsigned int address, unsigned short bits, bool on)
{
    return {address, on ? setStrobeCache(address, bits) : resetStrobeCache(address, bits)};
}

RegisterMap::StrobeWrite RegisterMap::switchStrobe(int strobe, bool on)
{
    const StrobeData& data = this->strobe(strobe);
    return switchStrobeBits(data.address, data.value, on);
}

const RegisterMap::StrobeData& RegisterMap::strobe(int strobe) const
{
    if (strobe < 0 || static_cast<std::size_t>(strobe) >= m_strobes.size())
        throw Plugin::ArgumentPluginException(Utils::Format("strobe % is not in the register map") % strobe);
    return m_strobes[static_cast<std::size_t>(strobe)];
}

RegisterMap& requireRegisterMap(const std::unique_ptr<RegisterMap>& map)
{
    if (!map)
        throw Plugin::InvalidOperationPluginException("the chip object has no register map");
    return *map;
}

} // namespace Kestravion::IO
