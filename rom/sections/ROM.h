// The typed ROM facade: section payload objects read and written by section uid, under one mutex.
#pragma once

#include "foundation/threads/Mutex.h"
#include "rom/sections/Container.h"
#include "rom/sections/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// The only class of the ROM storage layers with a lock: every operation holds m_mutex for its whole duration
// (factory calls included), so container and memory manager are never entered by two threads at once. Any
// thread may call it. The mutex is not re-entrant: a factory called from get must not call back into the same
// facade.
class ROM
{
public:
    // The container (which may be none) is not owned and must outlive the facade.
    explicit ROM(Container* container);
    virtual ~ROM();
    ROM(const ROM&) = delete;
    ROM& operator=(const ROM&) = delete;

    // Initialises the container, then keeps the factory (none stands for createROMObject) and its context.
    virtual void initialize(ObjectFactory factory, void* context);
    virtual void dispose();
    virtual bool romInitialized() const;
    virtual std::vector<uint16_t> getUIDs() const;
    // A new object read from the section, owned by the caller; none when the factory yields none. A uid
    // without a section raises the container's Plugin::ArgumentPluginException.
    virtual std::unique_ptr<Object> get(uint16_t uid) const;
    // Writes the object (which stays the caller's) as section uid.
    virtual void set(uint16_t uid, const Object* object, uint8_t flags);
    virtual void erase(uint16_t uid);
    virtual bool sectionIsWritable(uint16_t uid) const;
    virtual void initializeRom(bool force);

private:
    // The container, or Plugin::InvalidOperationPluginException when there is none.
    Container& container() const;

    Container* m_container;
    mutable Utils::Threading::Mutex m_mutex;
    ObjectFactory m_objectFactory KESTRAVION_GUARDED_BY(m_mutex) = nullptr;
    void* m_factoryContext KESTRAVION_GUARDED_BY(m_mutex) = nullptr;
};

} // namespace Kestravion::ROM
