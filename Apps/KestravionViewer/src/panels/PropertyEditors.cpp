// The shared property editors of the node and device pages.
#include "panels/PropertyEditors.h"

#include "app/KVDoubleSpinBox.h"
#include "app/KVSpinBox.h"
#include "render/ViewerUtilities.h"

#include <Kestravion/Property.h>

#include <QCheckBox>
#include <QLabel>

// Builds the editors for switches and numbers and refreshes them from the library. The create
// functions set up a box with its starting value; showLibraryValue later picks the box type from
// the property's type and puts the current value in. The editor passed there must therefore be the
// one created for that property.
QCheckBox* createBoolEditor(bool value)
{
    auto* box = new QCheckBox;
    box->setChecked(value);
    return box;
}

namespace {
template <typename Box, typename Value>
Box* setUpNumberEditor(Box* box, Value minimum, Value maximum, Value step, Value value)
{
    // The range has to precede the value, because a Qt spin box cuts a value to its range: with
    // the default 0 to 99, a value of 500 would become 99.
    box->setMinimum(minimum);
    box->setMaximum(maximum);
    box->setSingleStep(step);
    box->setValue(value);
    box->setKeyboardTracking(false);
    return box;
}
} // namespace

KVSpinBox* createIntEditor(int minimum, int maximum, int step, int value)
{
    return setUpNumberEditor(new KVSpinBox, minimum, maximum, step, value);
}

KVDoubleSpinBox* createFloatEditor(float minimum, float maximum, float step, float value)
{
    auto* box = new KVDoubleSpinBox;
    // Before the range and the value, which it rounds.
    box->setDecimals(6);
    return setUpNumberEditor<KVDoubleSpinBox, double>(box, minimum, maximum, step, value);
}

QLabel* createNotSupportedLabel()
{
    auto* label = new QLabel("Not supported");
    setWidgetTextColor(label, QColor::fromRgb(0xff0000u));
    return label;
}

bool showLibraryValue(QWidget* editor, const Kestravion::PropertyBase& property,
                      const Kestravion::Interface& object)
{
    using Kestravion::Property;
    const QSignalBlocker blocker(editor);
    // The casts below are unchecked, so the property's type is all that vouches for the editor's
    // class.
    if (property.is<Property<bool>>()) {
        static_cast<QCheckBox*>(editor)->setChecked(property.as<Property<bool>>().getValue(object));
        return true;
    }
    if (property.is<Property<int>>()) {
        static_cast<KVSpinBox*>(editor)->setValue(property.as<Property<int>>().getValue(object));
        return true;
    }
    if (property.is<Property<float>>()) {
        // The box rounds to its six decimals, so 0.1234567 is shown as 0.123457.
        static_cast<KVDoubleSpinBox*>(editor)->setValue(property.as<Property<float>>().getValue(object));
        return true;
    }
    return false;
}
