// The sensor register field record.
#include "device-io/chips/Register.h"

#include <utility>

namespace Kestravion::IO {
namespace {

constexpr uint8_t oneBitField = 255;

uint32_t fieldMask(uint8_t lsb, uint8_t msb)
{
    if (msb < lsb)
        return 0;
    const unsigned int width = msb - lsb + 1u;
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

} // namespace

Register::Register() = default;

Register::Register(std::string name, unsigned int value, unsigned int address, uint8_t lsb, uint8_t msb)
    : name(std::move(name))
    , address(address)
    , mask(fieldMask(lsb, msb == oneBitField ? lsb : msb))
    , lsb(lsb)
    , msb(msb == oneBitField ? lsb : msb)
    , value(value)
{}

Register::~Register() = default;

uint32_t Register::insert(uint32_t registerValue, uint32_t fieldValue) const
{
    // A field beyond a 32-bit register has no bits to write.
    if (lsb >= 32)
        return registerValue;
    return (registerValue & ~(mask << lsb)) + ((fieldValue & mask) << lsb);
}

uint32_t Register::extract(uint32_t registerValue) const
{
    if (lsb >= 32)
        return 0;
    return (registerValue >> lsb) & mask;
}

} // namespace Kestravion::IO
