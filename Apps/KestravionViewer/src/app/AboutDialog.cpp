// The About dialog.
#include "app/AboutDialog.h"

#include "ui_AboutDialog.h"

// Takes the form's text as HTML and puts the two versions into its markers, the lowest-numbered
// marker getting ShortVersion and the next FullVersion.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui::AboutDialog>())
{
    m_form->setupUi(this);
    const QString html = m_form->textCameraInfo->toHtml();
    m_form->textCameraInfo->setHtml(html.arg(ShortVersion).arg(FullVersion));
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::infoText() const
{
    return m_form->textCameraInfo->toPlainText();
}
