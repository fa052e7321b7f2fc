// The dispatch from a section type to its payload class, and the default object factory.
#include "rom/sections/Object.h"

#include "rom/calibration/Configuration.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"

namespace Kestravion::ROM {

Object::~Object() = default;

std::unique_ptr<Object> Object::deserialize(ContainerSectionType type, const std::vector<uint8_t>& payload,
                                            uint16_t uid, ObjectFactory factory, void* context)
{
    if (!factory)
        factory = createROMObject;
    switch (type) {
    case ContainerSectionType::SystemInfo:
        return SystemInfo::deserialize(payload, uid, factory, context);
    case ContainerSectionType::SystemCalibration:
        return SystemCalibration::deserialize(payload, uid, factory, context);
    case ContainerSectionType::Configuration:
        return Configuration::deserialize(payload, uid, factory, context);
    case ContainerSectionType::Diagnostic:
        return Diagnostic::deserialize(payload, uid, factory, context);
    }
    return nullptr;
}

std::unique_ptr<Object> createROMObject(void*, ContainerSectionType type, uint16_t)
{
    switch (type) {
    case ContainerSectionType::SystemInfo:
        return std::make_unique<SystemInfo>();
    case ContainerSectionType::SystemCalibration:
        return std::make_unique<SystemCalibration>();
    case ContainerSectionType::Configuration:
        return std::make_unique<Configuration>();
    case ContainerSectionType::Diagnostic:
        return std::make_unique<Diagnostic>();
    }
    return nullptr;
}

} // namespace Kestravion::ROM
