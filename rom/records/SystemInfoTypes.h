// The camera component types a ROM system information section names: lens, sensor, illumination, diffuser.
#pragma once

#include "foundation/messages/EnumCast.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace Kestravion::ROM {

enum LensType : int32_t
{
    LENS_TYPE_INVALID = -1,
    LENS_TYPE_L7P_QK420915C = 0,
    LENS_TYPE_NEWMAX_KV_8365A = 1,
};

enum SensorType : int32_t
{
    SENSOR_TYPE_INVALID = -1,
    SENSOR_TYPE_X7310 = 0,
    SENSOR_TYPE_OPT8241 = 1,
    SENSOR_TYPE_MLX75023 = 2,
};

enum IlluminationType : int32_t
{
    ILLUMINATION_TYPE_INVALID = -1,
    ILLUMINATION_TYPE_PELI_75X51 = 0,
    ILLUMINATION_TYPE_PELI_59X45 = 1,
    ILLUMINATION_TYPE_RUNA_75X51 = 2,
    ILLUMINATION_TYPE_RUNA_59X45 = 3,
    ILLUMINATION_TYPE_RUNA_75X51_4W = 4,
    ILLUMINATION_TYPE_RUNA_59X45_4W = 5,
};

// No valid value exists yet: every conversion gives DIFFUSER_TYPE_INVALID.
enum DiffuserType : int32_t
{
    DIFFUSER_TYPE_INVALID = -1,
};

// The full name of the value ("LENS_TYPE_NEWMAX_KV_8365A"); a value outside the enumeration prints nothing.
std::ostream& operator<<(std::ostream& stream, LensType type);
std::ostream& operator<<(std::ostream& stream, SensorType type);
std::ostream& operator<<(std::ostream& stream, IlluminationType type);
std::ostream& operator<<(std::ostream& stream, DiffuserType type);

} // namespace Kestravion::ROM

namespace Kestravion {

// From a text: the value whose short name (the full name without its prefix) is exactly the text, else -1.
template <>
ROM::LensType enum_cast<ROM::LensType, std::string>(std::string value);
template <>
ROM::SensorType enum_cast<ROM::SensorType, std::string>(std::string value);
template <>
ROM::IlluminationType enum_cast<ROM::IlluminationType, std::string>(std::string value);
template <>
ROM::DiffuserType enum_cast<ROM::DiffuserType, std::string>(std::string value);

// From a stored 16-bit number: the value of that number, else -1.
template <>
ROM::LensType enum_cast<ROM::LensType, uint16_t>(uint16_t value);
template <>
ROM::SensorType enum_cast<ROM::SensorType, uint16_t>(uint16_t value);
template <>
ROM::IlluminationType enum_cast<ROM::IlluminationType, uint16_t>(uint16_t value);
template <>
ROM::DiffuserType enum_cast<ROM::DiffuserType, uint16_t>(uint16_t value);

} // namespace Kestravion
