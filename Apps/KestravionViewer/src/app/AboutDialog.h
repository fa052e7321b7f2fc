// The About dialog: the viewer's name and the SDK version it was built with.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

// Main thread only; the main window runs it modally and destroys it when it returns.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* ShortVersion = "1.9.0.5";
    static constexpr const char* FullVersion = "KestravionSDK 1.9.0-5 linux32 gcc (Release)";

    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QString infoText() const;

private:
    std::unique_ptr<Ui::AboutDialog> m_form;
};
