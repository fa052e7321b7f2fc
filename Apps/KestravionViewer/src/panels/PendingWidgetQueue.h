// The process-wide queue of info panel page changes held back while a modal dialog is open.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <vector>

class QScrollArea;
class QWidget;

struct PendingWidgetChange
{
    // The only kind: set the page of a scroll area.
    static constexpr int SetWidget = 1;
    int kind = SetWidget;
    QScrollArea* target = nullptr;
    QWidget* widget = nullptr;
};

// Any thread may call every operation (the viewer calls them on the main thread). flush posts its events
// under the queue lock; they are delivered after it returns, so their handling may defer again.
class PendingWidgetQueue
{
    struct Key
    {};

public:
    // Reached only through instance.
    explicit PendingWidgetQueue(Key) {}

    static PendingWidgetQueue* instance();
    static void destroyInstance();

    // Keeps one page change: a later one replaces the earlier, and the superseded page, never shown, is
    // deleted (later, by its own thread's loop) so the item reference it holds goes with it.
    void deferWidget(QScrollArea* target, QWidget* widget);
    // Overwrites the first entry of the same kind, or appends.
    void replaceOrAppend(const PendingWidgetChange& change);
    void append(const PendingWidgetChange& change);
    // Posts each page change to its panel in order and empties the queue; other kinds are dropped.
    void flush();

    // The entries, for tests.
    std::vector<PendingWidgetChange> entries();

private:
    Kestravion::Utils::Threading::Mutex m_mutex;
    std::vector<PendingWidgetChange> m_entries KESTRAVION_GUARDED_BY(m_mutex);
};
