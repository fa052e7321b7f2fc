// The base of the ROM section payload objects, the object factory and the dispatch by section type.
#pragma once

#include "rom/sections/ContainerSectionType.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::ROM {

class Object;

// Makes a new object of the class of type, pre-filled with the owner's defaults, or none. context is what the
// factory's owner registered with it.
using ObjectFactory = std::unique_ptr<Object> (*)(void* context, ContainerSectionType type, uint16_t uid);

// A section payload that can turn itself into payload bytes and be rebuilt from them. The readers of every
// payload class never throw for bad data: a block they cannot use is skipped with a WARNING.
class Object
{
public:
    virtual ~Object();

    virtual ContainerSectionType getType() const = 0;
    virtual std::vector<uint8_t> serialize() const = 0;

    // Rebuilds a payload through the class of type (none for a type without a class); a null factory stands
    // for createROMObject.
    static std::unique_ptr<Object> deserialize(ContainerSectionType type, const std::vector<uint8_t>& payload,
                                               uint16_t uid, ObjectFactory factory, void* context);
};

// The default factory: a default object of the class of type, every source OBJECT_SOURCE_IMPLEMENTATION; none
// for a type without a class. Ignores context and uid.
std::unique_ptr<Object> createROMObject(void* context, ContainerSectionType type, uint16_t uid);

// The factory's object for type when it is a T; none (the object released) otherwise.
template <typename T>
std::unique_ptr<T> createObjectOfClass(ObjectFactory factory, void* context, ContainerSectionType type,
                                       uint16_t uid)
{
    std::unique_ptr<Object> object = (factory ? factory : createROMObject)(context, type, uid);
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
}

} // namespace Kestravion::ROM
