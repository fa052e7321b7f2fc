// The panels' small widgets: an input ignores the wheel, so its value stays and Qt hands a real wheel event
// on to the panel around it; the selectable label, the separator line and the message box's flags.
#include "ViewerTestSupport.h"

#include "app/KVComboBox.h"
#include "app/KVDoubleSpinBox.h"
#include "app/KVMessageBox.h"
#include "app/KVSpinBox.h"
#include "app/QHLine.h"
#include "app/SelectableLabel.h"

#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace Kestravion::Test {
namespace {

// Whether the widget left a wheel turn over it unaccepted.
bool turnWheel(QWidget* widget)
{
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return !wheel.isAccepted();
}

TEST(SmallWidgetsTest, InputsIgnoreTheWheelAndKeepTheirValue)
{
    viewerTestApplication();
    struct Input
    {
        const char* name;
        QWidget* widget;
        std::function<QString()> value;
    };
    auto* spin = new KVSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* doubleSpin = new KVDoubleSpinBox;
    doubleSpin->setRange(0, 10);
    doubleSpin->setValue(5);
    auto* combo = new KVComboBox;
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(1);
    const Input inputs[] = {
            {"spin box", spin, [spin] { return spin->text(); }},
            {"double spin box", doubleSpin, [doubleSpin] { return doubleSpin->text(); }},
            {"combo box", combo, [combo] { return combo->currentText(); }},
    };
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    for (const Input& input : inputs)
        layout->addWidget(input.widget);
    panel.show();
    for (const Input& input : inputs) {
        const QString before = input.value();
        EXPECT_TRUE(turnWheel(input.widget)) << input.name;
        EXPECT_EQ(input.value(), before) << input.name;
    }
    // The plain spin box it stands in for would have stepped.
    QSpinBox plain;
    plain.setValue(50);
    plain.show();
    turnWheel(&plain);
    EXPECT_NE(plain.value(), 50);
}

TEST(SmallWidgetsTest, LabelsLinesAndBoxesAreSetUpAsTheirUseNeeds)
{
    viewerTestApplication();
    SelectableLabel label("serial");
    EXPECT_EQ(label.textInteractionFlags(), Qt::TextSelectableByMouse);
    QHLine line;
    EXPECT_EQ(line.frameShape(), QFrame::HLine);
    EXPECT_EQ(line.frameShadow(), QFrame::Plain);
    KVMessageBox box(QMessageBox::Warning, "Warning", "text", QMessageBox::Ok);
    EXPECT_EQ(box.parent(), nullptr);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_EQ(box.windowTitle(), "Warning");
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
}

} // namespace
} // namespace Kestravion::Test
