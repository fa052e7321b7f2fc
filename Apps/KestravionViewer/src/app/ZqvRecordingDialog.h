// The recording dialog: the file name of a recording and the displayed buffers it takes.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class BufferData;
class QCheckBox;

namespace Ui {
class ZqvRecordingDialog;
}

// Main thread only. The list of displayed buffers is read once, at construction; the dialog keeps no
// reference to them, so its owner keeps them alive while it runs.
class ZqvRecordingDialog : public QDialog
{
    Q_OBJECT

public:
    // One check box per displayed buffer, in list order; the Ok button is enabled once one is checked.
    explicit ZqvRecordingDialog(const std::vector<BufferData*>& displayedBuffers, QWidget* parent = nullptr);
    ~ZqvRecordingDialog() override;

    QString filename() const;
    // The buffers whose boxes are checked, in list order.
    std::vector<BufferData*> selectedBuffers() const;

private slots:
    void on_filenameButton_clicked();
    void onCheckboxClicked(int state);

private:
    std::unique_ptr<Ui::ZqvRecordingDialog> m_form;
    std::vector<QCheckBox*> m_checkBoxes;
    std::vector<BufferData*> m_buffers;
};
