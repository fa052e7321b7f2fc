// A flat horizontal separator line between groups of panel rows.
#pragma once

#include <QFrame>

class QHLine : public QFrame
{
public:
    explicit QHLine(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QFrame(parent, flags)
    {
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Plain);
    }
};
