// A floating-point spin box whose value the mouse wheel never changes: the wheel scrolls the panel instead.
#pragma once

#include <QDoubleSpinBox>
#include <QWheelEvent>

class KVDoubleSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
