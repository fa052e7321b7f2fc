// The shared configuration boxes of the node pages.
#include "panels/ConfigurationControls.h"

#include "app/KVComboBox.h"
#include "app/QHLine.h"
#include "panels/ElidedLabel.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>

// Fills, selects, reads and lays out configuration boxes for the node pages. The item data carries
// the field's value and the text is for display, so selecting and reading back never parse a
// label. Index -1 stands for "nothing selected" throughout.
void fillConfigurationBox(QComboBox* box, const std::vector<int>& values,
                          const std::function<QString(int)>& text)
{
    const QSignalBlocker blocker(box);
    for (int value : values)
        box->addItem(text(value), value);
    // Qt makes the first item added to an empty box current; this undoes it.
    box->setCurrentIndex(-1);
}

void selectConfigurationValue(QComboBox* box, int value)
{
    const QSignalBlocker blocker(box);
    // findData gives -1 for a value not in the box, which clears the selection.
    box->setCurrentIndex(box->findData(value));
}

int chosenConfigurationValue(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void appendChangeLine(QString& text, const char* format, int current, int chosen,
                      const std::function<QString(int)>& name)
{
    // Both names go into one arg call, so a "%1" inside the first name is not replaced by the
    // second.
    if (chosen != current)
        text += QString(format).arg(name(current), name(chosen));
}

QPushButton* addConfigurationRows(QFormLayout* layout,
                                  const std::vector<std::pair<QString, KVComboBox*>>& rows,
                                  bool buttonAtHintSize)
{
    auto* button = new QPushButton("Set Configuration");
    if (buttonAtHintSize)
        button->setMinimumSize(button->sizeHint());
    layout->addRow(new QHLine);
    for (const auto& [label, box] : rows)
        addNamedRow(layout, label, box);
    layout->addRow("", button);
    return button;
}
