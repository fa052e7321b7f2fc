// The process-wide record of the resources whose failures have been logged.
#include "foundation/messages/ToldFailures.h"

#include "foundation/counting/Immortal.h"
#include "foundation/threads/Mutex.h"

#include <map>

namespace Kestravion::Utils {
namespace {

struct Record
{
    Threading::Mutex lock;
    std::map<std::string, int> told KESTRAVION_GUARDED_BY(lock);
};

// Immortal: a thread left running at exit may still fail and ask.
Record& record()
{
    static Immortal<Record> held;
    return held.get();
}

} // namespace

bool ToldFailures::isNew(const std::string& resource, int error)
{
    Record& failures = record();
    Threading::AutoLock guard(failures.lock);
    const auto found = failures.told.find(resource);
    if (found != failures.told.end()) {
        if (found->second == error)
            return false;
        found->second = error;
        return true;
    }
    if (failures.told.size() >= maximumResources)
        failures.told.clear();
    failures.told.emplace(resource, error);
    return true;
}

void ToldFailures::cleared(const std::string& resource)
{
    Record& failures = record();
    Threading::AutoLock guard(failures.lock);
    failures.told.erase(resource);
}

} // namespace Kestravion::Utils
