// The installed main window and working thread stand-ins of the panels.
#include "app/ViewerSeam.h"

#include <QObject>
#include <QPointer>

namespace {
std::function<void()>& exportActionsUpdater()
{
    static std::function<void()> updater;
    return updater;
}

QPointer<QObject>& receiver()
{
    static QPointer<QObject> object;
    return object;
}
} // namespace

void ViewerSeam::setExportActionsUpdater(std::function<void()> updater)
{
    exportActionsUpdater() = std::move(updater);
}

void ViewerSeam::updateExportActions()
{
    if (exportActionsUpdater())
        exportActionsUpdater()();
}

void ViewerSeam::setConfigurationReceiver(QObject* object)
{
    receiver() = object;
}

QObject* ViewerSeam::configurationReceiver()
{
    return receiver();
}
