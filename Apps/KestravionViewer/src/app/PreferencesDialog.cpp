// The preferences dialog.
#include "app/PreferencesDialog.h"

#include "app/Preferences.h"
#include "ui_PreferencesDialog.h"

#include <QColorDialog>
#include <QPushButton>

namespace {

constexpr const char* ColourButtonStyle = "background-color:white; border: 1px solid white;";

// The camera views' getters and setters by row of the camera table.
struct CameraAccess
{
    float (*get)(int view);
    void (*set)(int view, float value);
    const float* defaults;
};

CameraAccess cameraAccess(int row)
{
    const Preferences::CameraViewDefaults& d = Preferences::cameraViewDefaults;
    const CameraAccess access[] = {
            {Preferences::getCameraTargetX, Preferences::setCameraTargetX, d.targetX},
            {Preferences::getCameraTargetY, Preferences::setCameraTargetY, d.targetY},
            {Preferences::getCameraTargetZ, Preferences::setCameraTargetZ, d.targetZ},
            {Preferences::getCameraTargetDistance, Preferences::setCameraTargetDistance, d.targetDistance},
            {Preferences::getCameraTilt, Preferences::setCameraTilt, d.tilt},
            {Preferences::getCameraPan, Preferences::setCameraPan, d.pan},
    };
    return access[row];
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui::PreferencesDialog>())
{
    m_form->setupUi(this);
    Ui::PreferencesDialog& f = *m_form;
    QDoubleSpinBox* const boxes[CameraValueCount][5] = {
            {f.sbFrontViewX, f.sbLeftViewX, f.sbRightViewX, f.sbTopViewX, f.sbBottomViewX},
            {f.sbFrontViewY, f.sbLeftViewY, f.sbRightViewY, f.sbTopViewY, f.sbBottomViewY},
            {f.sbFrontViewZ, f.sbLeftViewZ, f.sbRightViewZ, f.sbTopViewZ, f.sbBottomViewZ},
            {f.sbFrontViewDistance, f.sbLeftViewDistance, f.sbRightViewDistance, f.sbTopViewDistance,
             f.sbBottomViewDistance},
            {f.sbFrontViewTilt, f.sbLeftViewTilt, f.sbRightViewTilt, f.sbTopViewTilt, f.sbBottomViewTilt},
            {f.sbFrontViewPan, f.sbLeftViewPan, f.sbRightViewPan, f.sbTopViewPan, f.sbBottomViewPan},
    };
    for (int row = 0; row < CameraValueCount; ++row) {
        for (int view = 0; view < Preferences::CameraViewCount; ++view)
            m_cameraBoxes[row][view] = boxes[row][view];
    }
    for (QWidget* button : {f.pbRoiColorSelection, f.pbBgColorSelection, f.pbColorSelection})
        button->setStyleSheet(ColourButtonStyle);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    load();
}

void PreferencesDialog::setButtonColor(QWidget* button, unsigned int colour)
{
    const auto byte = [colour](int shift) {
        return QString("%1").arg(colour >> shift & 0xFF, 2, 16, QChar('0'));
    };
    button->setStyleSheet(
            QString("background-color:#%1%2%3; border: 1px solid black;").arg(byte(16), byte(8), byte(0)));
}

void PreferencesDialog::load()
{
    const Preferences::Defaults stored = {
            .autoSaveWorkspace = Preferences::getAutoSaveWorkspace(),
            .autoExpandDevices = Preferences::getAutoExpandDevices(),
            .autoExpandNodes = Preferences::getAutoExpandNodes(),
            .sdNumFrames = Preferences::getSdNumFrames(),
            .roiColor = Preferences::getRoiColor(),
            .dotSize = Preferences::getDotSize(),
            .displayTriangles = Preferences::getDisplayTriangles(),
            .displayAxis = Preferences::getDisplayAxis(),
            .displayAxisLabels = Preferences::getDisplayAxisLabels(),
            .nonMappedUvPixelsColor = Preferences::getNonMappedUvPixelsColor(),
            .backgroundColor = Preferences::getBackgroundColor(),
    };
    showValues(stored, [](int row, int view) { return cameraAccess(row).get(view); });
}

void PreferencesDialog::restoreDefaults()
{
    showValues(Preferences::defaults, [](int row, int view) { return cameraAccess(row).defaults[view]; });
}

void PreferencesDialog::showValues(const Preferences::Defaults& values,
                                   const std::function<float(int row, int view)>& camera)
{
    Ui::PreferencesDialog& f = *m_form;
    f.cbAutoSaveWorkspace->setChecked(values.autoSaveWorkspace);
    f.cbAutoExpandDevices->setChecked(values.autoExpandDevices);
    f.cbAutoExpandNodes->setChecked(values.autoExpandNodes);
    m_roiColour = values.roiColor;
    f.sbSDFrames->setValue(values.sdNumFrames);
    setButtonColor(f.pbRoiColorSelection, m_roiColour);
    f.sbDots->setValue(values.dotSize);
    f.cbTriangles->setChecked(values.displayTriangles);
    f.cbShowAxis->setChecked(values.displayAxis);
    f.cbShowAxisLabels->setEnabled(values.displayAxis);
    f.cbShowAxisLabels->setChecked(values.displayAxisLabels);
    for (int view = 0; view < Preferences::CameraViewCount; ++view) {
        for (int row = 0; row < CameraValueCount; ++row)
            m_cameraBoxes[row][view]->setValue(camera(row, view));
    }
    m_backgroundColour = values.backgroundColor;
    m_nonMappedColour = values.nonMappedUvPixelsColor;
    setButtonColor(f.pbBgColorSelection, m_backgroundColour);
    setButtonColor(f.pbColorSelection, m_nonMappedColour);
}

void PreferencesDialog::accept()
{
    QDialog::accept();
    Ui::PreferencesDialog& f = *m_form;
    Preferences::setAutoSaveWorkspace(f.cbAutoSaveWorkspace->isChecked());
    Preferences::setAutoExpandDevices(f.cbAutoExpandDevices->isChecked());
    Preferences::setAutoExpandNodes(f.cbAutoExpandNodes->isChecked());
    Preferences::setSdNumFrames(f.sbSDFrames->value());
    Preferences::setRoiColor(m_roiColour);
    Preferences::setDotSize(f.sbDots->value());
    Preferences::setDisplayTriangles(f.cbTriangles->isChecked());
    Preferences::setDisplayAxis(f.cbShowAxis->isChecked());
    Preferences::setDisplayAxisLabels(f.cbShowAxisLabels->isChecked());
    for (int view = 0; view < Preferences::CameraViewCount; ++view) {
        for (int row = 0; row < CameraValueCount; ++row)
            cameraAccess(row).set(view, static_cast<float>(m_cameraBoxes[row][view]->value()));
    }
    Preferences::setBackgroundColor(m_backgroundColour);
    Preferences::setNonMappedUvPixelsColor(m_nonMappedColour);
}

void PreferencesDialog::pickColour(unsigned int& colour, QWidget* button)
{
    QColorDialog chooser(this);
    if (chooser.exec() == QDialog::Accepted) {
        colour = chooser.selectedColor().rgb();
        setButtonColor(button, colour);
    }
}

void PreferencesDialog::on_pbRoiColorSelection_clicked()
{
    pickColour(m_roiColour, m_form->pbRoiColorSelection);
}

void PreferencesDialog::on_pbBgColorSelection_clicked()
{
    pickColour(m_backgroundColour, m_form->pbBgColorSelection);
}

void PreferencesDialog::on_pbColorSelection_clicked()
{
    pickColour(m_nonMappedColour, m_form->pbColorSelection);
}

void PreferencesDialog::on_buttonBox_clicked(QAbstractButton* button)
{
    if (m_form->buttonBox->buttonRole(button) == QDialogButtonBox::ResetRole)
        restoreDefaults();
}
