// Kestravion::TypeData: the descriptor of one public class, shared by every Type that names the class.
#pragma once

#include "foundation/Refcounted.h"

#include <cstdint>
#include <string>

namespace Kestravion {

// Built by the class's type() and published once; from then on it is read-only and lives until the
// process ends, so any thread reads it without a lock. The descriptors that lose the race to publication
// are freed by their last decref().
class TypeData : public Utils::Refcounted
{
public:
    TypeData(std::string name, std::int32_t typeID, std::uint64_t typeMask);
    ~TypeData() override;

    const std::string& name() const { return m_name; }
    std::int32_t typeID() const { return m_typeID; }
    std::uint64_t typeMask() const { return m_typeMask; }

private:
    const std::string m_name;
    const std::int32_t m_typeID;
    const std::uint64_t m_typeMask;
};

} // namespace Kestravion
