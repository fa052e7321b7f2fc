// A combo box whose value the mouse wheel never changes: the wheel scrolls the panel around it instead.
#pragma once

#include <QComboBox>
#include <QWheelEvent>

class KVComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
