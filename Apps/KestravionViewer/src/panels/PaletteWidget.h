// The preview strip of one depth palette: the whole 65536-entry table across the widget's width.
#pragma once

#include <QWidget>

class DepthPalette;

// Shows a palette it does not own, which must outlive it. Main thread only.
class PaletteWidget : public QWidget
{
public:
    explicit PaletteWidget(const DepthPalette* palette, QWidget* parent = nullptr);

    // The palette entry drawn in column c (1 to width - 2) of the strip.
    static int entryIndexOfColumn(int column, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DepthPalette* m_palette;
};
