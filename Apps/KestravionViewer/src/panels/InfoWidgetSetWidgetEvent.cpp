// The event that hands a deferred page to the info panel, with its type registered at start-up.
#include "panels/InfoWidgetSetWidgetEvent.h"

namespace {
const QEvent::Type registeredType = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

InfoWidgetSetWidgetEvent::~InfoWidgetSetWidgetEvent() = default;

QEvent::Type InfoWidgetSetWidgetEvent::eventType()
{
    return registeredType;
}
