// The viewer's warning and error pop-ups.
#include "app/Popups.h"

#include "app/KVMessageBox.h"
#include "app/KestravionSession.h"
#include "panels/PendingWidgetQueue.h"

#include <QApplication>

namespace {

// Runs modal boxes and then releases panel changes held back meanwhile; warnings and errors differ
// only in icon and title.
void showPopup(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    if (KestravionSession::isDisablePopups())
        return;
    KVMessageBox box(icon, title, text, QMessageBox::Ok);
    execModalMessageBox(box);
}

} // namespace

int execModalMessageBox(QDialog& box)
{
    const int result = box.exec();
    // A box opened over another modal dialog finds that dialog still active here and leaves the
    // queue for later.
    if (!QApplication::activeModalWidget())
        PendingWidgetQueue::instance()->flush();
    return result;
}

void showWarningPopup(const QString& text)
{
    showPopup(QMessageBox::Warning, "Warning", text);
}

void showErrorPopup(const QString& text)
{
    showPopup(QMessageBox::Critical, "Error", text);
}
