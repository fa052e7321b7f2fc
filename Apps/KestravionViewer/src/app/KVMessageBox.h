// The viewer's message box: a plain QMessageBox without a parent, with the message box's usual flags.
#pragma once

#include <QMessageBox>

// Main thread only.
class KVMessageBox : public QMessageBox
{
public:
    KVMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
        : QMessageBox(icon, title, text, buttons, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    {}
};
