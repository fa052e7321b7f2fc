// The base of the register maps: where a camera model's illumination strobes live and the last value written
// to each strobe register.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kestravion::IO {

// One subclass per camera model fills the strobe table in its constructor (RegisterMaps.h). The cache lets a
// single strobe be switched without reading its register back: a register enters it at 0 the first time one
// of its strobes is set, reset or queried, so the first switch writes only that strobe's bits.
//
// A strobe number outside the table is Plugin::ArgumentPluginException "strobe % is not in the register map".
//
// Threads: no lock of its own; the chip object or node plug-in that owns the map serialises its use.
class RegisterMap
{
public:
    struct StrobeData
    {
        // The register that holds the strobe.
        uint32_t address = 0;
        // The strobe's bit pattern in that register (a strobe code for KV150_register_map).
        uint16_t value = 0;
    };

    RegisterMap();
    virtual ~RegisterMap();

    // Grows the table to strobe + 1 entries ({0, 0}) when needed, then sets entry strobe.
    void addStrobe(int strobe, unsigned int address, unsigned short value);
    uint32_t getStrobeAddress(int strobe) const;
    uint16_t getStrobeValue(int strobe) const;

    // The cached register value with bits set, which becomes the cached value.
    uint16_t setStrobeCache(unsigned int address, unsigned short bits);
    // The cached register value with bits cleared, which becomes the cached value.
    uint16_t resetStrobeCache(unsigned int address, unsigned short bits);
    // The cached value of the strobe's register masked with the strobe's pattern.
    uint16_t getStrobeCachedValue(int strobe);

    // A strobe register and its new cached value, which the chip object writes to the register.
    struct StrobeWrite
    {
        uint32_t address;
        uint16_t value;
    };
    // Sets (on) or clears the bits in the register's cached value.
    StrobeWrite switchStrobeBits(unsigned int address, unsigned short bits, bool on);
    // Switches strobe n on or off: its pattern's bits in its register.
    StrobeWrite switchStrobe(int strobe, bool on);

    // The number of strobes in the table.
    int strobeCount() const { return static_cast<int>(m_strobes.size()); }

private:
    const StrobeData& strobe(int strobe) const;

    std::map<unsigned int, unsigned short> m_strobeCache;
    std::vector<StrobeData> m_strobes;
};

// The register map a chip object was made with; Plugin::InvalidOperationPluginException "the chip object has
// no register map" when it was made without one.
RegisterMap& requireRegisterMap(const std::unique_ptr<RegisterMap>& map);

} // namespace Kestravion::IO
