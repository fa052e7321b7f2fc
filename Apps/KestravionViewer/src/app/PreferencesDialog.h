// The preferences dialog: the general, 2-D, 3-D and camera-view preferences, written to the store on OK.
#pragma once

#include "app/Preferences.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractButton;
class QDoubleSpinBox;

namespace Ui {
class PreferencesDialog;
}

// Loads the store's values each time it is shown and writes all of them back only on OK; Cancel loses the
// edits and picked colours. Sends nothing: readers see the new values at their next read.
// Main thread only; the main window runs it modally and destroys it when it returns.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent = nullptr);
    ~PreferencesDialog() override;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void setButtonColor(QWidget* button, unsigned int colour);

private slots:
    void on_pbRoiColorSelection_clicked();
    void on_pbBgColorSelection_clicked();
    void on_pbColorSelection_clicked();
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    // The rows of the camera table: the value edited, by view.
    enum CameraValue
    {
        TargetX,
        TargetY,
        TargetZ,
        Distance,
        Tilt,
        Pan,
        CameraValueCount,
    };

    void load();
    void restoreDefaults();
    // Shows the values and the camera table (by row and view) in the widgets and colour members.
    void showValues(const Preferences::Defaults& values,
                    const std::function<float(int row, int view)>& camera);
    // Opens a colour chooser; an accepted colour replaces the member and repaints the button.
    void pickColour(unsigned int& colour, QWidget* button);

    std::unique_ptr<Ui::PreferencesDialog> m_form;
    unsigned int m_roiColour = 0;
    unsigned int m_backgroundColour = 0;
    unsigned int m_nonMappedColour = 0;
    QDoubleSpinBox* m_cameraBoxes[CameraValueCount][5];
};
