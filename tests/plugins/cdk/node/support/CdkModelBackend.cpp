// The attachment of a CDK board model to the model test back end.
#include "plugins/cdk/node/support/CdkModelBackend.h"

#include <mutex>
#include <utility>

namespace Kestravion::Test {
namespace {

struct Attachment
{
    std::mutex mutex;
    // Guarded by mutex.
    std::shared_ptr<CameraModel::CdkBoardModel> model;
    CdkStreamNotes notes;
};

// The local static is built on first use, and the language makes that safe between threads, so no
// order of static initialization matters.
Attachment& attachment()
{
    static Attachment instance;
    return instance;
}

} // namespace

void CdkModelBackend::attach(std::shared_ptr<CameraModel::CdkBoardModel> model)
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    current.model = std::move(model);
    // Reset under the same lock as the model, so no reader sees the new model with the old notes.
    current.notes = {};
}

void CdkModelBackend::detach()
{
    // This clears the notes too, so a test must read them before it detaches.
    attach(nullptr);
}

std::shared_ptr<CameraModel::CdkBoardModel> CdkModelBackend::model()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.model;
}

CdkStreamNotes CdkModelBackend::notes()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.notes;
}

void CdkModelBackend::note(void (*change)(CdkStreamNotes&, const void*), const void* argument)
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    // Runs with the mutex held. A change function must not call back into CdkModelBackend, since
    // locking this mutex twice on one thread is not allowed.
    change(current.notes, argument);
}

} // namespace Kestravion::Test
