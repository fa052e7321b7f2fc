// The recording dialog.
#include "app/ZqvRecordingDialog.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"

#include "ui_ZqvRecordingDialog.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

#include <algorithm>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

// "Depth (KV150, 0123)": the buffer and its camera. A camera the library cannot describe any more (gone,
// or its server) shows "?" instead of the text it could not give.
QString checkBoxText(BufferData& buffer)
{
    QString model = "?";
    QString serialNumber = "?";
    DeviceData* device = buffer.getDeviceData();
    if (device) {
        try {
            model = QString::fromStdString(Kestravion::Device::Model_toString(device->device.getModel()));
            serialNumber = QString::fromStdString(device->device.getSerialNumber());
        } catch (const Kestravion::Exception& exception) {
            writeLog(ZQ_LOG_WARNING, "recording dialog: %", exception.getMessage());
        }
    }
    return QString("%1 (%2, %3)").arg(buffer.getTypeName(), model, serialNumber);
}

} // namespace

ZqvRecordingDialog::ZqvRecordingDialog(const std::vector<BufferData*>& displayedBuffers, QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui::ZqvRecordingDialog>())
    , m_buffers(displayedBuffers)
{
    m_form->setupUi(this);
    const QDateTime now = QDateTime::currentDateTime();
    m_form->filenameEdit->setText(QString("%1/%2").arg(
            QDir::currentPath(),
            QString("movie-%1-%2.zqv").arg(now.toString("yyyyMMdd"), now.toString("hhmmss"))));
    const int count = static_cast<int>(m_buffers.size());
    for (int i = 0; i < count; ++i) {
        auto* box =
                new QCheckBox(checkBoxText(*m_buffers[static_cast<std::size_t>(i)]), m_form->buffersGroupBox);
        box->move(15, 20 + 20 * i);
        connect(box, &QCheckBox::stateChanged, this, &ZqvRecordingDialog::onCheckboxClicked);
        m_checkBoxes.push_back(box);
    }
    QGroupBox* group = m_form->buffersGroupBox;
    group->setFixedHeight(20 * count + 30);
    m_form->buttonBox->move(10, group->y() + 20 * count + 30 + 16);
    setFixedHeight(m_form->buttonBox->y() + m_form->buttonBox->height() + 10);
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

ZqvRecordingDialog::~ZqvRecordingDialog() = default;

QString ZqvRecordingDialog::filename() const
{
    return m_form->filenameEdit->text();
}

std::vector<BufferData*> ZqvRecordingDialog::selectedBuffers() const
{
    std::vector<BufferData*> selected;
    for (std::size_t i = 0; i < m_checkBoxes.size(); ++i) {
        if (m_checkBoxes[i]->isChecked())
            selected.push_back(m_buffers[i]);
    }
    return selected;
}

void ZqvRecordingDialog::on_filenameButton_clicked()
{
    const QString chosen = QFileDialog::getSaveFileName(this, "Video filename", m_form->filenameEdit->text(),
                                                        "Quillomatic Video (*.zqv)");
    if (!chosen.isEmpty())
        m_form->filenameEdit->setText(chosen);
}

void ZqvRecordingDialog::onCheckboxClicked(int state)
{
    const bool anyChecked = std::any_of(m_checkBoxes.begin(), m_checkBoxes.end(),
                                        [](const QCheckBox* box) { return box->isChecked(); });
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(state == Qt::Checked || anyChecked);
}
