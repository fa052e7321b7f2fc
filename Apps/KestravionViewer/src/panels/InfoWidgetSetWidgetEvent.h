// The event that hands a deferred page to the info panel once no modal dialog is open.
#pragma once

#include <QEvent>

class QWidget;

// Main thread only. The event does not own the page it carries.
class InfoWidgetSetWidgetEvent : public QEvent
{
public:
    explicit InfoWidgetSetWidgetEvent(QWidget* widget)
        : QEvent(eventType())
        , m_widget(widget)
    {}
    ~InfoWidgetSetWidgetEvent() override;

    QWidget* widget() const { return m_widget; }
    // Registered with Qt once, at start-up.
    static QEvent::Type eventType();

private:
    QWidget* m_widget;
};
