// The process-wide queue of deferred info panel page changes.
#include "panels/PendingWidgetQueue.h"

#include "panels/InfoWidgetSetWidgetEvent.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QWidget>

#include <memory>

using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;

namespace {
// Holds page changes back until flush turns them into posted events for their scroll areas. Two
// locks divide the work: creationMutex guards the creation and removal of the single queue, and
// the queue's own mutex guards its entries. The pointer from instance is used after creationMutex
// is released, so destroyInstance must wait until no caller still uses it.
Mutex creationMutex;
std::unique_ptr<PendingWidgetQueue> queueInstance KESTRAVION_GUARDED_BY(creationMutex);
} // namespace

PendingWidgetQueue* PendingWidgetQueue::instance()
{
    AutoLock lock(creationMutex);
    if (!queueInstance)
        queueInstance = std::make_unique<PendingWidgetQueue>(Key{});
    return queueInstance.get();
}

void PendingWidgetQueue::destroyInstance()
{
    AutoLock lock(creationMutex);
    // A later call of instance builds a new, empty queue.
    queueInstance.reset();
}

void PendingWidgetQueue::deferWidget(QScrollArea* target, QWidget* widget)
{
    AutoLock lock(m_mutex);
    for (PendingWidgetChange& entry : m_entries) {
        if (entry.kind != PendingWidgetChange::SetWidget)
            continue;
        // Deferring the same page twice must not delete it, as it is still the one to be shown.
        if (entry.widget && entry.widget != widget)
            entry.widget->deleteLater();
        // The target is replaced too: one page change is kept for the whole queue, not one per
        // scroll area.
        entry.target = target;
        entry.widget = widget;
        return;
    }
    m_entries.push_back({PendingWidgetChange::SetWidget, target, widget});
}

void PendingWidgetQueue::replaceOrAppend(const PendingWidgetChange& change)
{
    AutoLock lock(m_mutex);
    for (PendingWidgetChange& entry : m_entries) {
        // The kind alone decides the match, whatever the target; the overwritten widget is not
        // deleted here.
        if (entry.kind == change.kind) {
            entry = change;
            return;
        }
    }
    m_entries.push_back(change);
}

void PendingWidgetQueue::append(const PendingWidgetChange& change)
{
    AutoLock lock(m_mutex);
    m_entries.push_back(change);
}

void PendingWidgetQueue::flush()
{
    AutoLock lock(m_mutex);
    for (const PendingWidgetChange& entry : m_entries) {
        if (entry.kind == PendingWidgetChange::SetWidget && entry.target)
            // Qt owns a posted event.
            QCoreApplication::postEvent(entry.target,
                                        std::make_unique<InfoWidgetSetWidgetEvent>(entry.widget).release());
    }
    // Cleared under the same lock as the posting, so a change deferred meanwhile by another thread
    // waits for the next flush and is not lost.
    m_entries.clear();
}

std::vector<PendingWidgetChange> PendingWidgetQueue::entries()
{
    AutoLock lock(m_mutex);
    return m_entries;
}
