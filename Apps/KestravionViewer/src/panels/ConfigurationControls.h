// The configuration boxes the depth, colour and audio pages share: one box a field, filled from the node's
// configurations, and the rows that hold them.
#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class KVComboBox;
class QComboBox;
class QFormLayout;
class QPushButton;

// The distinct values of one field over the configurations, ascending.
template <typename Configuration, typename Field>
std::vector<int> distinctFieldValues(const std::vector<Configuration>& configurations, Field field)
{
    std::vector<int> values;
    for (const Configuration& configuration : configurations)
        values.push_back(static_cast<int>(field(configuration)));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// One item a value, with the value as its data; nothing selected.
void fillConfigurationBox(QComboBox* box, const std::vector<int>& values,
                          const std::function<QString(int)>& text);
// Selects the item whose data is the value; none when the box does not offer it. Signals blocked.
void selectConfigurationValue(QComboBox* box, int value);
// The data of the current item; 0 without one.
int chosenConfigurationValue(const QComboBox* box);

// Appends the summary line of a field whose chosen value differs from the current one: the format's %1 is
// the current value's name, %2 the chosen one's.
void appendChangeLine(QString& text, const char* format, int current, int chosen,
                      const std::function<QString(int)>& name);

// Adds a separator, one row a labelled box and the "Set Configuration" button with an empty label; returns
// the button (its minimum size its size hint when asked).
QPushButton* addConfigurationRows(QFormLayout* layout,
                                  const std::vector<std::pair<QString, KVComboBox*>>& rows,
                                  bool buttonAtHintSize);
