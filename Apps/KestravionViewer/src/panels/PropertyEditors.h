// The number and switch editors the node and device pages share, and their write-and-revert step.
#pragma once

#include "app/KestravionSession.h"

#include <Kestravion/Interface.h>
#include <Kestravion/PropertyBase.h>

#include <QObject>
#include <QSignalBlocker>
#include <QString>

#include <type_traits>

class KVDoubleSpinBox;
class KVSpinBox;
class QCheckBox;
class QLabel;
class QWidget;

// Main thread only. The editors are built with their value before anyone listens to them, so building
// writes nothing; keyboard tracking is off, so a typed number is written once, when it is complete.
QCheckBox* createBoolEditor(bool value);
KVSpinBox* createIntEditor(int minimum, int maximum, int step, int value);
// Six decimals.
KVDoubleSpinBox* createFloatEditor(float minimum, float maximum, float step, float value);
// The red "Not supported" of text properties.
QLabel* createNotSupportedLabel();

// Shows the object's current value of a bool, int or float property in its editor, signals blocked so that
// nothing is written back; returns false for a property of another type. Library exceptions pass on.
bool showLibraryValue(QWidget* editor, const Kestravion::PropertyBase& property,
                      const Kestravion::Interface& object);

// The write step of an editor's slot: nothing for another sender or a disabled editor (a read-only
// property); otherwise the context holder's setter writes the value under the editor's name, and after a
// refusal the editor shows the value the getter reads back, its signals blocked.
template <typename Editor, typename Item, typename Value, typename Stored>
void writeEditorValue(QObject* sender, Value value, Item* item,
                      bool (KestravionSession::*set)(Item*, const QString&, Stored),
                      Stored (KestravionSession::*get)(Item*, const QString&))
{
    auto* editor = qobject_cast<Editor*>(sender);
    if (!editor || !editor->isEnabled())
        return;
    KestravionSession* session = KestravionSession::instance();
    const QString name = editor->objectName();
    if ((session->*set)(item, name, static_cast<Stored>(value)))
        return;
    const Stored reread = (session->*get)(item, name);
    const QSignalBlocker blocker(editor);
    if constexpr (std::is_same_v<Stored, bool>)
        editor->setChecked(reread);
    else
        editor->setValue(reread);
}
