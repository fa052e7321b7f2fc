// The descriptor of one public class.
#include "types/TypeData.h"

#include <utility>

namespace Kestravion {

TypeData::TypeData(std::string name, std::int32_t typeID, std::uint64_t typeMask)
    : m_name(std::move(name))
    , m_typeID(typeID)
    , m_typeMask(typeMask)
{}

TypeData::~TypeData() = default;

} // namespace Kestravion
