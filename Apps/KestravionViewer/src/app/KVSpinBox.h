// A spin box whose value the mouse wheel never changes: the wheel scrolls the panel around it instead.
#pragma once

#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>

class KVSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // The box may be narrower than the widest number of its range (ten digits for some camera controls): the
    // info panel keeps its width. A value too long for the box scrolls inside it.
    QSize minimumSizeHint() const override
    {
        const QSize full = QSpinBox::minimumSizeHint();
        return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 32),
                full.height()};
    }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
