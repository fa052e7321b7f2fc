// Helpers of the viewer's tests: a Qt application for widget cases, other programs' output, files.
#pragma once

#include "app/Preferences.h"
#include "app/ViewerApplication.h"

#include "support/ScratchDirectory.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Kestravion::Test {

// The process's application (the viewer's own), made on first use; offscreen unless the environment names
// a platform. Made inside the slot's initialisation, so that what Qt makes meanwhile outlives it at exit.
inline std::unique_ptr<QApplication>& viewerTestApplicationSlot()
{
    static int argc = 1;
    static char name[] = "viewer-tests";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = [] {
        // Qt makes the GL context's per-thread slot on first use (a drag under a display server does) and
        // frees it at exit; made before the application, it is freed after the application's windows.
        QOpenGLContext::currentContext();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // No desktop theme: its native file and colour dialogs would not be Qt widgets the tests can answer.
        setenv("QT_QPA_PLATFORMTHEME", "", 1);
        return std::make_unique<ViewerApplication>(argc, argv);
    }();
    return application;
}

inline QApplication& viewerTestApplication()
{
    return *viewerTestApplicationSlot();
}

// Ends the process's application once every case has run, before the program's statics go, as the viewer's
// main ends its own: Qt's clean-up at the application's end reads some that a dialog under a display server
// made (a program whose application outlived them crashed at its exit). Register it once, before the first
// case ends.
class ViewerTestApplicationEnd : public testing::Environment
{
public:
    void TearDown() override { viewerTestApplicationSlot().reset(); }
};

// Points the viewer's settings store at a scratch folder for the whole process; call before any case reads a
// preference (the store is made on first use and keeps its folder). Returns the folder. The store is made
// after the folder, so it goes first at exit and its last write lands inside before the folder is removed.
inline const std::string& useScratchSettings()
{
    static const ScratchDirectory scratch;
    static const std::string folder = [] {
        std::string path = std::filesystem::weakly_canonical(scratch.path()).string();
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        Preferences::fileName();
        return path;
    }();
    return folder;
}

// Polls for the active modal widget and hands it to handle until handle says it has dealt with it; the
// poll deletes itself then.
inline QPointer<QTimer> answerModal(std::function<bool(QWidget*)> handle)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !handle(modal))
            return;
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
    return poll;
}

// Answers modal, when it is a file dialog, with path typed into its name field, or cancels it when path is
// empty; look, when given, sees the dialog as it was shown first. Gives whether modal was a file dialog. Not
// by selectFile: once the dialog's activation has given the name field the focus, at a moment the load on the
// machine decides, selectFile changes only the folder and the dialog answers with the name it proposed.
inline bool answerShownFileDialog(QWidget* modal, const QString& path,
                                  const std::function<void(QFileDialog&)>& look = {})
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog)
        return false;
    if (look)
        look(*dialog);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    EXPECT_TRUE(name || path.isEmpty()) << "the file dialog has no name field";
    if (path.isEmpty() || !name) {
        dialog->reject();
        return true;
    }
    name->setText(path);
    EXPECT_EQ(dialog->selectedFiles(), QStringList(path));
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

// Answers the next file dialog as answerShownFileDialog does.
inline QPointer<QTimer> answerFileDialog(const QString& path, std::function<void(QFileDialog&)> look = {})
{
    return answerModal([path, look](QWidget* modal) { return answerShownFileDialog(modal, path, look); });
}

// Whether a poll of answerModal has dealt with its modal widget.
inline bool hasAnswered(const QPointer<QTimer>& poll)
{
    return !poll || !poll->isActive();
}

struct SeenBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
};

// Closes the next message box with the given title by the button, noting what it showed.
inline QPointer<QTimer> closeBox(const QString& title, SeenBox& seen,
                                 QMessageBox::StandardButton button = QMessageBox::Ok)
{
    return answerModal([title, &seen, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || box->windowTitle() != title)
            return false;
        seen = {box->icon(), box->windowTitle(), box->text()};
        box->done(button);
        return true;
    });
}

struct CommandResult
{
    int status = -1;
    std::string output; // standard output and standard error
};

inline CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A file the build copies beside this folder's test programs (tests/Apps/KestravionViewer in the build).
inline std::string viewerTestFile(const char* name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../tests/Apps/KestravionViewer" /
            name)
            .lexically_normal()
            .string();
}

inline void writeFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    ASSERT_TRUE(file.good()) << path;
}

// Elements nested so deep that a reader that recurses would overflow its stack: the opening tags, then the
// closing ones.
inline std::pair<std::string, std::string> deeplyNestedTags(int levels = 50000)
{
    std::string opening;
    std::string closing;
    for (int level = 0; level < levels; ++level) {
        opening += "<a>";
        closing += "</a>";
    }
    return {opening, closing};
}

} // namespace Kestravion::Test
