// A label that shows as much of its text as its width allows, with an ellipsis in the middle, and the whole
// text as its tooltip then; and the info panel's rows, whose names are such labels.
#pragma once

#include <QLabel>

class QFormLayout;

// Plain text on one line, elided in the middle: names that differ in their ends ("...Parameter1",
// "...Parameter2") stay apart. Its text is the whole text (QLabel::text), however little shows. Main thread
// only.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // A few characters: the layout may give it less room than the whole text needs.
    QSize minimumSizeHint() const override;
    // Whether the width shows less than the whole text.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tooltip is the whole text while it is elided, and none otherwise.
    bool event(QEvent* event) override;
};

// Adds a row to an info-panel page: the name as an eliding label, then the field. A combo box field may
// become narrower than its longest entry, which it then elides too, and a spin box narrower than the widest
// number of its range.
void addNamedRow(QFormLayout* layout, const QString& name, QWidget* field);

// Bounds the names of a page's rows so that the widest field fits beside them in the width: the info panel
// keeps its width (271 pixels), and a longer name is elided.
void fitNamesToWidth(QFormLayout& layout, int width);
