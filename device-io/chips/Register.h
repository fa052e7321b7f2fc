// One named bit field of a sensor register: where it lies and the value its table records.
#pragma once

#include <cstdint>
#include <string>

namespace Kestravion::IO {

// A field is read as (register >> lsb) & mask and written as (register & ~(mask << lsb)) + ((field & mask) <<
// lsb). Copied by value; any thread.
class Register
{
public:
    Register();
    // msb 255 marks a one-bit field (msb becomes lsb, mask 1); msb below lsb gives mask 0; otherwise the mask
    // has msb - lsb + 1 low bits set.
    Register(std::string name, unsigned int value, unsigned int address, uint8_t lsb, uint8_t msb);
    virtual ~Register();

    Register(const Register&) = default;
    Register& operator=(const Register&) = default;

    // The field's value placed into registerValue, the other bits kept.
    uint32_t insert(uint32_t registerValue, uint32_t fieldValue) const;
    // The field's value within registerValue.
    uint32_t extract(uint32_t registerValue) const;

    std::string name;
    uint32_t address = 0;
    uint32_t mask = 1;
    uint8_t lsb = 0;
    uint8_t msb = 0;
    // Recorded by the table; nothing reads it.
    uint32_t value = 0;
};

} // namespace Kestravion::IO
