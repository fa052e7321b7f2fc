// The eliding label and the info panel's named rows.
#include "panels/ElidedLabel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{}

QSize ElidedLabel::minimumSizeHint() const
{
    // QLabel's own hint is kept for the height and caps the width: a text narrower than "Ww…" asks
    // for no more than it needs, a longer one only for those three characters.
    const QSize full = QLabel::minimumSizeHint();
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Ww…"))), full.height()};
}

bool ElidedLabel::isElided() const
{
    // Measures against the same rectangle that paintEvent elides to, so the tooltip and the
    // ellipsis appear together.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

// Replaces QLabel's painting entirely, as that would draw the whole text and clip it. The elided
// string exists only here; text() stays whole for the tooltip.
void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    if (isElided())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else
        QToolTip::hideText();
    return true;
}

void addNamedRow(QFormLayout* layout, const QString& name, QWidget* field)
{
    auto* label = new ElidedLabel(name);
    if (auto* box = qobject_cast<QComboBox*>(field)) {
        // With this policy the size hint follows six characters and an icon instead of the longest
        // entry; the expanding policy then lets the box take whatever room is left.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        box->setSizePolicy(QSizePolicy::Expanding, box->sizePolicy().verticalPolicy());
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        // A spin box is never narrower than its size hint otherwise (the widest number of its range).
        spin->setSizePolicy(QSizePolicy::Preferred, spin->sizePolicy().verticalPolicy());
    }
    layout->addRow(label, field);
}

void fitNamesToWidth(QFormLayout& layout, int width)
{
    int widestField = 0;
    for (int row = 0; row < layout.rowCount(); ++row)
        if (QLayoutItem* field = layout.itemAt(row, QFormLayout::FieldRole))
            widestField = std::max(widestField, field->minimumSize().width());
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    layout.getContentsMargins(&left, &top, &right, &bottom);
    // With a width of 271, margins of 9 and 9, a spacing of 6 and a widest field of 120, the names
    // get 271 - 18 - 6 - 120 = 127 pixels. A negative spacing counts as 0.
    const int room = width - left - right - std::max(layout.horizontalSpacing(), 0) - widestField;
    for (int row = 0; row < layout.rowCount(); ++row) {
        QLayoutItem* name = layout.itemAt(row, QFormLayout::LabelRole);
        // Rows without a name, such as a separator line, are passed over. The lower bound keeps a
        // few characters visible even when the room is negative.
        if (auto* label = name ? dynamic_cast<ElidedLabel*>(name->widget()) : nullptr)
            label->setMaximumWidth(std::max(room, label->minimumSizeHint().width()));
    }
}
