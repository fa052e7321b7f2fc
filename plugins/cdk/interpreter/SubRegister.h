// One field of a 24-bit sensor register, the constexpr row a register table lists it as, and the checks
// every table passes at compile time.
#pragma once

#include <cstdint>
#include <span>

namespace Kestravion {

// A row of a sensor's register table: field number, register address, the field's bits msb..lsb and its
// value after a sensor reset.
struct SubRegisterRow
{
    uint32_t field;
    uint32_t address;
    uint8_t msb;
    uint8_t lsb;
    uint32_t defaultValue;
};

// The registers are 24 bits wide; addresses below 256 belong to one I2C device, the others to a second.
inline constexpr uint8_t s_registerTopBit = 23;
inline constexpr uint32_t s_registerAddressLimit = 512;

constexpr uint32_t fieldMask(const SubRegisterRow& row)
{
    return (uint32_t{1} << (row.msb - row.lsb + 1)) - 1;
}

// Field numbers ascending and unique, bits inside the register, defaults within the field, and no two fields
// of one register sharing a bit.
consteval bool registerTableIsSound(std::span<const SubRegisterRow> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SubRegisterRow& row = rows[i];
        if (row.lsb > row.msb || row.msb > s_registerTopBit || row.address >= s_registerAddressLimit)
            return false;
        if (row.defaultValue > fieldMask(row))
            return false;
        if (i > 0 && rows[i - 1].field >= row.field)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const SubRegisterRow& other = rows[j];
            if (other.address == row.address &&
                ((fieldMask(other) << other.lsb) & (fieldMask(row) << row.lsb)) != 0)
                return false;
        }
    }
    return true;
}

// The field as the interpreter's register map holds it. mask is the field's largest value, right-aligned.
class SubRegister
{
public:
    constexpr explicit SubRegister(const SubRegisterRow& row)
        : address(row.address)
        , mask(fieldMask(row))
        , lsb(row.lsb)
        , msb(row.msb)
        , defaultValue(row.defaultValue)
    {}

    uint32_t address;
    uint32_t mask;
    uint8_t lsb;
    uint8_t msb;
    // Recorded with the field; nothing reads it.
    uint32_t defaultValue;
};

} // namespace Kestravion
