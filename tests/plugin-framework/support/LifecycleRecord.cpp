// The lifecycle record shared by the plug-in tests and their test plug-ins.
#include "plugin-framework/support/LifecycleRecord.h"

#include "foundation/threads/Mutex.h"

namespace Kestravion::Test {
namespace {

struct Record
{
    Utils::Threading::Mutex lock;
    std::vector<std::string> events KESTRAVION_GUARDED_BY(lock);
};

// Built on first use, so that a plug-in's initialiser may record whenever the loader runs it.
Record& record()
{
    static Record instance;
    return instance;
}

} // namespace

void LifecycleRecord::append(const std::string& event)
{
    Record& r = record();
    Utils::Threading::AutoLock guard(r.lock);
    r.events.push_back(event);
}

std::vector<std::string> LifecycleRecord::events()
{
    Record& r = record();
    Utils::Threading::AutoLock guard(r.lock);
    return r.events;
}

LibraryLifetime::LibraryLifetime(std::string library)
    : m_library(std::move(library))
{
    LifecycleRecord::append("load " + m_library);
}

LibraryLifetime::~LibraryLifetime()
{
    LifecycleRecord::append("unload " + m_library);
}

} // namespace Kestravion::Test
