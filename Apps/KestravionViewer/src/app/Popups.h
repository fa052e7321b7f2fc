// The viewer's warning and error pop-ups and the modal run of a message box the caller built.
#pragma once

#include <QString>

class QDialog;

// Main thread only: other threads emit popup(level, text) to the main window instead. Each call blocks in a
// nested event loop until the box is answered; when no modal dialog is left open afterwards, the deferred
// info panel changes are flushed.

// Returns the dialog's result code.
int execModalMessageBox(QDialog& box);
// Nothing is shown, and nothing flushed, when pop-ups are disabled.
void showWarningPopup(const QString& text);
void showErrorPopup(const QString& text);
