// The viewer's Qt application and its last-resort handling of exceptions from event handlers.
#include "app/ViewerApplication.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>

#include <cstdlib>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_ERROR;

ViewerApplication::ViewerApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // A GL view is a native window; its sibling labels stay Qt's own. As native windows of their own they
    // are never cleared under their text, and a shorter text leaves the longer one's end on the screen.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

ViewerApplication::~ViewerApplication() = default;

bool ViewerApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_ERROR, "EXCEPTION: %", exception.getMessage());
        return false;
    } catch (...) {
        writeLog(ZQ_LOG_ERROR, "Unknown exception!");
        std::abort();
    }
}
