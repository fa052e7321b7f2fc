// A spin box whose value the mouse wheel never changes: the wheel scrolls the panel around it instead.
#pragma once

#include <QSpinBox>
#include <QWheelEvent>

class KVSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
