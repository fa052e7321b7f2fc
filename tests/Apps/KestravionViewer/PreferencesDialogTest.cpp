// The preferences dialog as a user drives it: OK writes every value, Cancel nothing, Restore Defaults the
// built-in values, the axis switch and its labels box, colour choosers accepted or not, and the camera
// boxes' limits.
#include "ViewerTestSupport.h"

#include "app/Preferences.h"
#include "app/PreferencesDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace Kestravion::Test {
namespace {

class PreferencesDialogTest : public testing::Test
{
protected:
    // Runs before the suite's first use of Preferences, so that clearing and writing never touch
    // the settings of whoever runs the tests.
    static void SetUpTestSuite() { useScratchSettings(); }
    void SetUp() override
    {
        viewerTestApplication();
        Preferences::remove("");
        // Built after the store is cleared, so its fields start from the built-in values. open()
        // returns at once, unlike exec(), which leaves the test free to click.
        m_dialog = std::make_unique<PreferencesDialog>();
        m_dialog->open();
    }
    void TearDown() override { Preferences::remove(""); }

    template <typename T>
    T* child(const char* name)
    {
        // Looks the widget up by object name and type. ASSERT_NE needs a function returning void,
        // so a miss is reported with EXPECT_NE.
        T* found = m_dialog->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void press(QDialogButtonBox::StandardButton which)
    {
        // Clicks the real button, so the dialog's own handling of each role is tested too.
        QTest::mouseClick(child<QDialogButtonBox>("buttonBox")->button(which), Qt::LeftButton);
    }
    // Opens the dialog again, as the main window does for each use.
    void reopen()
    {
        // The old dialog is destroyed here. Pointers obtained from child() before this call are
        // dangling afterwards and must be fetched again.
        m_dialog = std::make_unique<PreferencesDialog>();
        m_dialog->open();
    }

    // Every key the dialog writes.
    static QStringList allKeys()
    {
        QStringList keys = {"general/autoSaveWorkspace", "general/autoExpandDevices",
                            "general/autoExpandNodes",   "view2d/sdNumFrames",
                            "view2d/roiColor",           "view3d/dotSize",
                            "view3d/displayTriangles",   "view3d/displayAxis",
                            "view3d/displayAxisLabels",  "view3d/nonMappedUvPixelsColor",
                            "view3d/backgroundColor"};
        // Five views with six values each add 30 keys to the 11 above, from cameraView/0/targetX
        // to cameraView/4/tilt.
        for (int view = 0; view < 5; ++view) {
            for (const char* name : {"targetX", "targetY", "targetZ", "targetDistance", "pan", "tilt"})
                keys << QString("cameraView/%1/%2").arg(view).arg(name);
        }
        return keys;
    }

    std::unique_ptr<PreferencesDialog> m_dialog;
};

TEST_F(PreferencesDialogTest, OkWritesAllValuesAndCancelNone)
{
    // The store is empty at this point, so a key found after Cancel can only have come from the
    // dialog.
    press(QDialogButtonBox::Cancel);
    for (const QString& key : allKeys())
        EXPECT_FALSE(Preferences::contains(key)) << key.toStdString();

    reopen();
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    for (const QString& key : allKeys())
        EXPECT_TRUE(Preferences::contains(key)) << key.toStdString();
    // The spin boxes work in double, but the value must be stored as a float.
    EXPECT_EQ(Preferences::value("cameraView/1/pan").userType(), static_cast<int>(QMetaType::Float));
    EXPECT_EQ(Preferences::getCameraPan(1), 270.0f);

    // Changed values, then Restore Defaults and Cancel: the store keeps them; with OK it holds the defaults.
    Preferences::setSdNumFrames(7);
    Preferences::setRoiColor(0xFF112233);
    Preferences::setCameraTilt(4, 12.0f);
    reopen();
    EXPECT_EQ(child<QSpinBox>("sbSDFrames")->value(), 7);
    EXPECT_EQ(child<QDoubleSpinBox>("sbBottomViewTilt")->value(), 12.0);
    // The button shows only red, green and blue: 0xFF112233 becomes #112233, without the top byte.
    EXPECT_EQ(child<QPushButton>("pbRoiColorSelection")->styleSheet(),
              "background-color:#112233; border: 1px solid black;");
    press(QDialogButtonBox::RestoreDefaults);
    // Restore Defaults only refills the fields; it neither closes the dialog nor touches the
    // store, which still holds 7 after Cancel.
    EXPECT_TRUE(m_dialog->isVisible());
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(Preferences::getSdNumFrames(), 7);
    EXPECT_EQ(Preferences::getRoiColor(), 0xFF112233u);
    reopen();
    press(QDialogButtonBox::RestoreDefaults);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(Preferences::getSdNumFrames(), 100);
    // The built-in colour comes back without a top byte, unlike a picked colour, which is stored
    // with 0xFF there.
    EXPECT_EQ(Preferences::getRoiColor(), 0x3399ffu);
    EXPECT_EQ(Preferences::getBackgroundColor(), 0u);
    EXPECT_EQ(Preferences::getCameraTilt(4), 90.0f);
}

TEST_F(PreferencesDialogTest, TheAxisSwitchDisablesItsLabelsBoxAndKeepsItsMark)
{
    auto* axis = child<QCheckBox>("cbShowAxis");
    auto* labels = child<QCheckBox>("cbShowAxisLabels");
    // The labels box is clicked first, while the axis is still on: a disabled check box ignores
    // clicks, so the other order could not set the mark.
    QTest::mouseClick(labels, Qt::LeftButton);
    ASSERT_TRUE(labels->isChecked());
    QTest::mouseClick(axis, Qt::LeftButton);
    EXPECT_FALSE(labels->isEnabled());
    EXPECT_TRUE(labels->isChecked());
    press(QDialogButtonBox::Ok);
    // Being disabled does not keep the labels box from being saved: its mark is written as true
    // although the axis is off.
    EXPECT_FALSE(Preferences::getDisplayAxis());
    EXPECT_TRUE(Preferences::getDisplayAxisLabels());
    reopen();
    // No click has happened in this new dialog, so the disabled state must follow from the stored
    // axis value.
    EXPECT_FALSE(child<QCheckBox>("cbShowAxisLabels")->isEnabled());
}

TEST_F(PreferencesDialogTest, CameraBoxesWrapThePanAndStopTheTilt)
{
    auto* pan = child<QDoubleSpinBox>("sbFrontViewPan");
    pan->setValue(359);
    pan->stepUp();
    // The pan is a circle in steps of 1: one step above 359 gives 0, and one below 0 gives 359
    // again.
    EXPECT_EQ(pan->value(), 0.0);
    pan->stepDown();
    EXPECT_EQ(pan->value(), 359.0);
    auto* tilt = child<QDoubleSpinBox>("sbTopViewTilt");
    // The top view's built-in tilt is already the lower limit, so a step down has to leave it at
    // -90 and not wrap.
    EXPECT_EQ(tilt->value(), -90.0);
    tilt->stepDown();
    EXPECT_EQ(tilt->value(), -90.0);
    auto* x = child<QDoubleSpinBox>("sbLeftViewX");
    x->setValue(1.234);
    // The box keeps two decimals, so 1.234 is rounded on entry, and the left view's 1.23 is what
    // reaches view 1 in the store.
    EXPECT_EQ(x->value(), 1.23);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(Preferences::getCameraTargetX(1), 1.23f);
}

// Answers the next colour chooser: picks the colour and accepts, or closes it without accepting.
void answerColourChooser(const QColor& colour, bool accept)
{
    // The chooser is modal and holds up the click that opens it, so the answer must be scheduled
    // before that click. The timer has no parent and deletes itself once it has answered.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, colour, accept] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // The preferences dialog may itself be the active modal widget until the chooser appears.
        // The cast then gives null and the next tick, 10 ms later, tries again.
        if (!chooser)
            return;
        // Stopped before answering, so that no further tick acts on the same chooser. deleteLater
        // is used because the timer is still running this very handler.
        poll->stop();
        poll->deleteLater();
        if (accept) {
            chooser->setCurrentColor(colour);
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
    poll->start(10);
}

TEST_F(PreferencesDialogTest, PickedColoursReachTheStoreOnlyThroughOk)
{
    auto* roi = child<QPushButton>("pbRoiColorSelection");
    const QString before = roi->styleSheet();
    answerColourChooser(QColor(0x10, 0x20, 0x30), false);
    QTest::mouseClick(roi, Qt::LeftButton);
    // A chooser closed without accepting must leave the old colour on the button.
    EXPECT_EQ(roi->styleSheet(), before);

    answerColourChooser(QColor(0x10, 0x20, 0x30), true);
    QTest::mouseClick(roi, Qt::LeftButton);
    EXPECT_EQ(roi->styleSheet(), "background-color:#102030; border: 1px solid black;");
    press(QDialogButtonBox::Cancel);
    EXPECT_FALSE(Preferences::contains("view2d/roiColor"));

    reopen();
    answerColourChooser(QColor(0x40, 0x50, 0x60), true);
    QTest::mouseClick(child<QPushButton>("pbBgColorSelection"), Qt::LeftButton);
    press(QDialogButtonBox::Ok);
    // The picked colour is stored opaque: 0x40, 0x50, 0x60 becomes 0xFF405060. The region colour
    // picked earlier went with the cancelled dialog, so its default is written.
    EXPECT_EQ(Preferences::getBackgroundColor(), 0xFF405060u);
    EXPECT_EQ(Preferences::getRoiColor(), 0x3399ffu);
}

} // namespace
} // namespace Kestravion::Test
