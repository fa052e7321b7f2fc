// A label whose text the mouse can select and copy, never edit: read-only values in the panels.
#pragma once

#include <QLabel>

class SelectableLabel : public QLabel
{
public:
    explicit SelectableLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QLabel(parent, flags)
    {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    explicit SelectableLabel(const QString& text, QWidget* parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags())
        : QLabel(text, parent, flags)
    {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
};
