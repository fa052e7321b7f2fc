// The base of every stream configuration.
#include "plugin-framework/configurations/Configuration.h"

namespace Kestravion {

Configuration::Configuration(ConfigurationType type, std::string name)
    : m_name(std::move(name))
    , m_type(type)
{}

Configuration::Configuration(const Configuration* other)
    : Utils::Refcounted()
    , m_name(other->m_name)
    , m_type(other->m_type)
{}

// Out of line, so that the class has one type identity across plug-in libraries.
Configuration::~Configuration() = default;

} // namespace Kestravion
