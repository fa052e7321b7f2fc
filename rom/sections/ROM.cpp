// The typed ROM facade over the section container.
#include "rom/sections/ROM.h"

#include "plugin-framework/PluginException.h"

namespace Kestravion::ROM {

ROM::ROM(Container* container)
    : m_container(container)
{}

ROM::~ROM() = default;

void ROM::initialize(ObjectFactory factory, void* context)
{
    Utils::Threading::AutoLock lock(m_mutex);
    if (m_container)
        m_container->initialize();
    m_objectFactory = factory;
    m_factoryContext = context;
}

void ROM::dispose()
{
    Utils::Threading::AutoLock lock(m_mutex);
    if (m_container)
        m_container->dispose();
}

bool ROM::romInitialized() const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return m_container && m_container->romInitialized();
}

std::vector<uint16_t> ROM::getUIDs() const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return container().getSectionUIDs();
}

std::unique_ptr<Object> ROM::get(uint16_t uid) const
{
    Utils::Threading::AutoLock lock(m_mutex);
    const std::vector<uint8_t> payload = container().get(uid);
    return Object::deserialize(container().getType(uid), payload, uid, m_objectFactory, m_factoryContext);
}

void ROM::set(uint16_t uid, const Object* object, uint8_t flags)
{
    Utils::Threading::AutoLock lock(m_mutex);
    if (!object)
        throw Plugin::ArgumentPluginException("cannot set - invalid object");
    container().set(uid, object->getType(), flags, object->serialize());
}

void ROM::erase(uint16_t uid)
{
    Utils::Threading::AutoLock lock(m_mutex);
    container().erase(uid);
}

bool ROM::sectionIsWritable(uint16_t uid) const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return container().sectionIsWritable(uid);
}

void ROM::initializeRom(bool force)
{
    Utils::Threading::AutoLock lock(m_mutex);
    container().initializeRom(force);
}

Container& ROM::container() const
{
    if (!m_container)
        throw Plugin::InvalidOperationPluginException("Container is not defined");
    return *m_container;
}

} // namespace Kestravion::ROM
