// The palette preview strip.
#include "panels/PaletteWidget.h"

#include "render/DepthPalette.h"

#include <QPainter>

// Draws a framed strip that samples a depth palette's table from left to right, one vertical line
// per column. paintEvent reads the table again on each paint, so changed entries appear only after
// a repaint.
PaletteWidget::PaletteWidget(const DepthPalette* palette, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette)
{
    setFixedSize(320, 32);
}

int PaletteWidget::entryIndexOfColumn(int column, int width)
{
    const int inner = width - 2;
    if (inner <= 0)
        return 0;
    // With width 320, inner is 318: column 1 gives entry 0 and column 318 gives 317 * 65536 / 318
    // = 65329. The mask keeps an index from a column outside the strip within the table.
    return ((column - 1) * 65536 / inner) & 0xffff;
}

void PaletteWidget::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 255));
    painter.drawRect(0, 0, w - 2, h - 2);
    for (int column = 1; column <= w - 2; ++column) {
        int red = 0;
        int green = 0;
        int blue = 0;
        DepthPalette::unpackRgb(m_palette->table()[entryIndexOfColumn(column, w)], red, green, blue);
        painter.setPen(QColor(red, green, blue));
        painter.drawLine(column, 1, column, h - 2);
    }
}
