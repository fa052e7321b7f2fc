// The base of every stream configuration: a named, reference-counted description of one way to stream.
#pragma once

#include "foundation/counting/Refcounted.h"

#include <cstdint>
#include <string>

namespace Kestravion {

enum ConfigurationType : int32_t
{
    CONFIGURATION_TYPE_COLOR = 1,
    CONFIGURATION_TYPE_AUDIO = 2,
    CONFIGURATION_TYPE_DEPTH = 4,
};

// Held through Utils::SmartPtr; plug-in code that creates one wraps it with Core::Plugin::makeSmartPtr so
// that the plug-in's library stays loaded while the configuration lives. The name is the configuration's
// identity: the colour, audio and depth classes generate it from their identifying fields.
//
// Threads: not synchronised; a configuration is built by one thread and only read once it is shared.
class Configuration : public Utils::Refcounted
{
public:
    Configuration(ConfigurationType type, std::string name);
    // Copies the name and the type of other.
    explicit Configuration(const Configuration* other);
    ~Configuration() override;
    // Copies go through the constructors from a pointer (and clone()), which copy deeply where needed.
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    std::string getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    ConfigurationType getType() const { return m_type; }

private:
    std::string m_name;
    ConfigurationType m_type;
};

} // namespace Kestravion
