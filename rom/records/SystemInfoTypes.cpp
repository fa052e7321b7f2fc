// Names and conversions of the camera component types.
#include "rom/records/SystemInfoTypes.h"

#include "rom/records/EnumNames.h"

#include <array>

namespace Kestravion::ROM {

namespace {

constexpr std::array<EnumName<LensType>, 3> s_lensNames{{
        {LENS_TYPE_L7P_QK420915C, "LENS_TYPE_L7P_QK420915C", "L7P_QK420915C"},
        {LENS_TYPE_NEWMAX_KV_8365A, "LENS_TYPE_NEWMAX_KV_8365A", "NEWMAX_KV_8365A"},
        {LENS_TYPE_INVALID, "LENS_TYPE_INVALID", {}},
}};

constexpr std::array<EnumName<SensorType>, 4> s_sensorNames{{
        {SENSOR_TYPE_X7310, "SENSOR_TYPE_X7310", "X7310"},
        {SENSOR_TYPE_OPT8241, "SENSOR_TYPE_OPT8241", "OPT8241"},
        {SENSOR_TYPE_MLX75023, "SENSOR_TYPE_MLX75023", "MLX75023"},
        {SENSOR_TYPE_INVALID, "SENSOR_TYPE_INVALID", {}},
}};

constexpr std::array<EnumName<IlluminationType>, 7> s_illuminationNames{{
        {ILLUMINATION_TYPE_PELI_75X51, "ILLUMINATION_TYPE_PELI_75X51", "PELI_75X51"},
        {ILLUMINATION_TYPE_PELI_59X45, "ILLUMINATION_TYPE_PELI_59X45", "PELI_59X45"},
        {ILLUMINATION_TYPE_RUNA_75X51, "ILLUMINATION_TYPE_RUNA_75X51", "RUNA_75X51"},
        {ILLUMINATION_TYPE_RUNA_59X45, "ILLUMINATION_TYPE_RUNA_59X45", "RUNA_59X45"},
        {ILLUMINATION_TYPE_RUNA_75X51_4W, "ILLUMINATION_TYPE_RUNA_75X51_4W", "RUNA_75X51_4W"},
        {ILLUMINATION_TYPE_RUNA_59X45_4W, "ILLUMINATION_TYPE_RUNA_59X45_4W", "RUNA_59X45_4W"},
        {ILLUMINATION_TYPE_INVALID, "ILLUMINATION_TYPE_INVALID", {}},
}};

constexpr std::array<EnumName<DiffuserType>, 1> s_diffuserNames{{
        {DIFFUSER_TYPE_INVALID, "DIFFUSER_TYPE_INVALID", {}},
}};

} // namespace

std::ostream& operator<<(std::ostream& stream, LensType type)
{
    return writeEnumName(stream, s_lensNames, type);
}

std::ostream& operator<<(std::ostream& stream, SensorType type)
{
    return writeEnumName(stream, s_sensorNames, type);
}

std::ostream& operator<<(std::ostream& stream, IlluminationType type)
{
    return writeEnumName(stream, s_illuminationNames, type);
}

std::ostream& operator<<(std::ostream& stream, DiffuserType type)
{
    return writeEnumName(stream, s_diffuserNames, type);
}

} // namespace Kestravion::ROM

namespace Kestravion {

template <>
ROM::LensType enum_cast<ROM::LensType, std::string>(std::string value)
{
    return ROM::enumFromShortName<ROM::LensType>(ROM::s_lensNames, value);
}

template <>
ROM::SensorType enum_cast<ROM::SensorType, std::string>(std::string value)
{
    return ROM::enumFromShortName<ROM::SensorType>(ROM::s_sensorNames, value);
}

template <>
ROM::IlluminationType enum_cast<ROM::IlluminationType, std::string>(std::string value)
{
    return ROM::enumFromShortName<ROM::IlluminationType>(ROM::s_illuminationNames, value);
}

template <>
ROM::DiffuserType enum_cast<ROM::DiffuserType, std::string>(std::string value)
{
    return ROM::enumFromShortName<ROM::DiffuserType>(ROM::s_diffuserNames, value);
}

template <>
ROM::LensType enum_cast<ROM::LensType, uint16_t>(uint16_t value)
{
    return ROM::enumFromNumber<ROM::LensType>(ROM::s_lensNames, value);
}

template <>
ROM::SensorType enum_cast<ROM::SensorType, uint16_t>(uint16_t value)
{
    return ROM::enumFromNumber<ROM::SensorType>(ROM::s_sensorNames, value);
}

template <>
ROM::IlluminationType enum_cast<ROM::IlluminationType, uint16_t>(uint16_t value)
{
    return ROM::enumFromNumber<ROM::IlluminationType>(ROM::s_illuminationNames, value);
}

template <>
ROM::DiffuserType enum_cast<ROM::DiffuserType, uint16_t>(uint16_t value)
{
    return ROM::enumFromNumber<ROM::DiffuserType>(ROM::s_diffuserNames, value);
}

} // namespace Kestravion
