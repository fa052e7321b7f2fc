// A floating-point spin box whose value the mouse wheel never changes: the wheel scrolls the panel instead.
#pragma once

#include <QDoubleSpinBox>
#include <QWheelEvent>

#include <algorithm>

class KVDoubleSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // The box may be narrower than the widest number of its range (ten digits for some camera controls): the
    // info panel keeps its width. A value too long for the box scrolls inside it.
    QSize minimumSizeHint() const override
    {
        const QSize full = QDoubleSpinBox::minimumSizeHint();
        return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 32),
                full.height()};
    }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
