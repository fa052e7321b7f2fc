// The device and node pages and the typed property access on the emulated default camera (a KV150 with its
// colour and audio device) in a standalone context of this process: the identity rows, the configuration
// boxes and their change summaries, the editors' ranges from the library's own refusals, values that stay
// on the camera, refused writes and the pop-ups they show.
#include "EmulatedViewerCamera.h"

#include "app/KVComboBox.h"
#include "app/KVDoubleSpinBox.h"
#include "app/KVSpinBox.h"
#include "app/SelectableLabel.h"
#include "panels/AudioNodeInfoWidget.h"
#include "panels/ColorNodeInfoWidget.h"
#include "panels/DepthNodeInfoWidget.h"
#include "panels/DeviceInfoWidget.h"
#include "render/ViewerUtilities.h"

#include "foundation/system/ProcessUtils.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <limits>
#include <map>
#include <utility>

namespace Kestravion::Test {
namespace {

// Every value of the bool, int and float properties the object has now, by name.
std::map<std::string, double> propertyValues(Interface object, const std::vector<PropertyBase>& properties)
{
    // Each value is widened to double, which holds a bool, int or float exactly, so two snapshots
    // can be compared for plain equality. A property that matches none of the three kinds gets no
    // entry, and a comparison says nothing about it.
    std::map<std::string, double> values;
    for (const PropertyBase& property : properties) {
        // The try stands inside the loop so that one property whose read throws does not cut the
        // snapshot short for those after it.
        try {
            if (property.is<Property<bool>>())
                values[property.name()] = property.as<Property<bool>>().getValue(object);
            else if (property.is<Property<int>>())
                values[property.name()] = property.as<Property<int>>().getValue(object);
            else if (property.is<Property<float>>())
                values[property.name()] = property.as<Property<float>>().getValue(object);
        } catch (const Exception&) {
            values[property.name()] = -12345.0; // unreadable now: must stay unreadable
        }
    }
    return values;
}

// The minimum and maximum a refusal of the largest value names, read by the test itself; false when the
// value is taken or the refusal names no range.
template <typename T>
bool refusedRange(const Interface& object, const std::string& name, double& minimum, double& maximum)
{
    // The write is a probe that is meant to fail. A value that is taken stays written, as nothing
    // here puts the old one back; the false result then fails the caller's ASSERT_TRUE. Exceptions
    // other than ArgumentException pass through to the test.
    try {
        Property<T>::setValue(object, name.c_str(), std::numeric_limits<T>::max());
    } catch (const ArgumentException& exception) {
        const std::string message = exception.getMessage();
        // Both labels are five characters long, so the number starts at the position found plus 5,
        // and std::stod stops at the first character that cannot belong to it. A text holding
        // "min: 1, max: 100" gives 1 and 100.
        const std::size_t min = message.find("min: ");
        const std::size_t max = message.find("max: ");
        // The two output arguments are set only on the path that returns true, so a caller must
        // not use them after false.
        if (min == std::string::npos || max == std::string::npos)
            return false;
        minimum = std::stod(message.substr(min + 5));
        maximum = std::stod(message.substr(max + 5));
        return true;
    }
    return false;
}

// Checks every number editor of the page against the refusal of its property.
void expectEditorsSpanTheirRefusals(const NodeInfoWidget& page, const NodeData& item)
{
    // A failing ASSERT_TRUE in this function leaves only the function, not the calling test: the
    // remaining editors go unchecked while the test carries on with its next line.
    const Interface object(item.node);
    for (const PropertyBase& property : item.properties) {
        QWidget* editor = page.findEditor(QString::fromStdString(property.name()));
        // Properties without an editor and disabled editors are skipped, so a page with everything
        // disabled would pass unchecked. The callers therefore request control and mark the item
        // controlled before they build the page.
        if (!editor || !editor->isEnabled())
            continue;
        double minimum = 0.0;
        double maximum = 0.0;
        // Check boxes, combo boxes and lists match neither cast and fall through, as they have no
        // numeric range to compare.
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            ASSERT_TRUE(refusedRange<int>(object, property.name(), minimum, maximum)) << property.name();
            EXPECT_EQ(spin->minimum(), static_cast<int>(minimum)) << property.name();
            EXPECT_EQ(spin->maximum(), static_cast<int>(maximum)) << property.name();
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
            ASSERT_TRUE(refusedRange<float>(object, property.name(), minimum, maximum)) << property.name();
            // A float limit has been through the text of the message and the spin box's rounding
            // to its decimals, so it is compared with a tolerance, unlike the int limits above.
            EXPECT_NEAR(spin->minimum(), minimum, 1e-6) << property.name();
            EXPECT_NEAR(spin->maximum(), maximum, 1e-6) << property.name();
        }
    }
}

// Fixture that gives each case the emulated camera and a watcher for message boxes. A case that
// expects a box must call takeBoxes() before it ends, because TearDown reports whatever is still
// in the list as a failure.
class NodePanelsEmulated : public EmulatedCameraCase
{
protected:
    void SetUp() override
    {
        EmulatedCameraCase::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before the watcher is installed.
        if (HasFatalFailure())
            return;
        // Every message box is answered and noted, so a box a case does not expect fails it instead of
        // waiting for ever.
        boxCloser = answerModal([this](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The icon, title and text are copied, since the box belongs to the code that
                // opened it and may be gone when the case looks at the entry.
                boxes.push_back({box->icon(), box->windowTitle(), box->text()});
                box->done(QMessageBox::Ok);
            }
            return false;
        });
    }
    void TearDown() override
    {
        // The watcher goes before the remaining boxes are counted. If SetUp returned early the
        // pointer is null, and deleting null does nothing.
        delete boxCloser.data();
        // ADD_FAILURE does not stop the loop, so each leftover box is reported with its own text.
        for (const SeenBox& box : boxes)
            ADD_FAILURE() << "unexpected box: " << box.text.toStdString();
    }

    // The boxes shown so far, which the case then expects.
    std::vector<SeenBox> takeBoxes() { return std::exchange(boxes, {}); }

    Context context() { return KestravionSession::instance()->getContext(); }

    ItemHandle<DepthNodeData> depthItem()
    {
        // The range comes from the camera's own node rather than from a constant. The colour and
        // audio items are made without this third argument.
        DepthNode node = nodeOfKind<DepthNode>(s_camera);
        return makeNodeItem<DepthNodeData>(node, device.get(), node.getRange());
    }

    std::vector<SeenBox> boxes;
    QPointer<QTimer> boxCloser;
};

TEST_F(NodePanelsEmulated, TheCameraIsOwnedByThisProcessOrByTheServerAsTheModeSays)
{
    std::string servers;
    // In the standalone mode no server process may be found, in the other mode one must be. The
    // string filled by the search serves only as the text of a failure.
    EXPECT_EQ(Utils::findSimilarProcess("KestravionServer", servers), !viewerCasesStandalone) << servers;
}

TEST_F(NodePanelsEmulated, DevicePageShowsTheCamerasIdentityAndNoOverheatingInBlack)
{
    // The snapshot comes before the page is constructed, so a write made by the constructor would
    // show up in the last comparison.
    const std::map<std::string, double> before = propertyValues(Interface(s_camera), device->properties);
    DeviceInfoWidget page(device.get());
    // This cast is not checked at run time, so the page's own layout has to remain a QFormLayout
    // for the row lookups to be valid.
    auto* layout = static_cast<QFormLayout*>(page.layout());
    EXPECT_EQ(formRowText(layout, "Model:").toStdString(), Device::Model_toString(s_camera.getModel()));
    // The check above ties the row to the library's name for the model; this one pins the model
    // the emulation is expected to report.
    EXPECT_EQ(formRowText(layout, "Model:"), "KV150");
    EXPECT_EQ(formRowText(layout, "Serial:").toStdString(), s_camera.getSerialNumber());
    EXPECT_FALSE(formRowText(layout, "Serial:").isEmpty());
    // The expected text is lower-case hexadecimal without padding: a version of 258 would read
    // 0x102.
    EXPECT_EQ(formRowText(layout, "USB backend version:"),
              QString("0x%1").arg(static_cast<unsigned>(s_camera.getUsbBackendVersion()), 0, 16));
    EXPECT_EQ(formRowText(layout, "TOF controller version:"),
              QString("0x%1").arg(static_cast<unsigned>(s_camera.getTofControllerVersion()), 0, 16));
    QLabel* overheating = nullptr;
    EXPECT_EQ(formRowText(layout, "Overheating : ", &overheating), "no");
    ASSERT_NE(overheating, nullptr);
    // The colour is taken from the Active group by name, so the result does not depend on whether
    // the page's window has the focus.
    EXPECT_EQ(overheating->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    // Building the page wrote nothing.
    EXPECT_EQ(propertyValues(Interface(s_camera), device->properties), before);
}

TEST_F(NodePanelsEmulated, DepthPageShowsRangeFormatsAndRatesAndOneLineForAnotherRate)
{
    ItemHandle<DepthNodeData> item = depthItem();
    DepthNodeInfoWidget page(item.get());
    // Unlike the device page, which is complete after its constructor, a node page is filled by
    // this separate call, and the boxes and editors are looked up only after it.
    page.buildContents();
    auto* layout = static_cast<QFormLayout*>(page.layout());
    EXPECT_EQ(formRowText(layout, "Node type :"), "Depth Node");
    EXPECT_EQ(formRowText(layout, "Range : "), "4.99654m");
    // The number is padded to four digits and put in upper case before the prefix is joined on, so
    // the x stays small: 0x2bc reads 0x02BC.
    EXPECT_EQ(formRowText(layout, "VID :"),
              "0x" + QString("%1").arg(item->node.getVID(), 4, 16, QChar('0')).toUpper());
    EXPECT_NE(page.formatBox()->findText("QQVGA (160x120)"), -1);
    QComboBox* rates = page.frameRateBox();
    ASSERT_GT(rates->count(), 1);
    EXPECT_EQ(rates->itemText(0), "25 fps");
    EXPECT_EQ(rates->itemText(rates->count() - 1), "60 fps");
    EXPECT_FALSE(page.hasUnappliedChanges());

    const int current = item->currentConfiguration->framerate;
    // The chosen rate differs from the current one in either case: 60 gives 25 and anything else
    // gives 60. Both are known to be in the box from the checks of its first and last entries.
    const int chosen = current == 60 ? 25 : 60;
    rates->setCurrentIndex(rates->findData(chosen));
    ASSERT_TRUE(page.hasUnappliedChanges());
    // The whole text is compared, so a second line for a field nobody touched would fail too. With
    // 25 as the current rate it reads " - Frame rate changed from 25fps to 60fps." and a line end.
    EXPECT_EQ(page.getUnappliedChanges(),
              QString(" - Frame rate changed from %1fps to %2fps.\n").arg(current).arg(chosen));
    page.revertChanges();
    EXPECT_FALSE(page.hasUnappliedChanges());
}

TEST_F(NodePanelsEmulated, ColourAndAudioPagesSummariseOneChangedField)
{
    ColorNode colour = nodeOfKind<ColorNode>(s_camera);
    ItemHandle<ColorNodeData> colourItem = makeNodeItem<ColorNodeData>(colour, device.get());
    ColorNodeInfoWidget colourPage(colourItem.get());
    colourPage.buildContents();
    QComboBox* powerLine = colourPage.powerLineBox();
    const int currentLine = static_cast<int>(colourItem->currentConfiguration->powerLineFrequency);
    // The next step needs a second entry: with only one, itemData(1) would be an invalid value
    // that converts to 0.
    ASSERT_GT(powerLine->count(), 1) << "the colour node offers one power-line frequency";
    const int otherLine = powerLine->itemData(powerLine->currentIndex() == 0 ? 1 : 0).toInt();
    powerLine->setCurrentIndex(powerLine->findData(otherLine));
    EXPECT_EQ(colourPage.getUnappliedChanges(),
              QString(" - Power line frequency changed from %1 to %2.\n")
                      .arg(powerLineFrequencyName(currentLine), powerLineFrequencyName(otherLine)));

    AudioNode audio = nodeOfKind<AudioNode>(s_camera);
    ItemHandle<AudioNodeData> audioItem = makeNodeItem<AudioNodeData>(audio, device.get());
    AudioNodeInfoWidget audioPage(audioItem.get());
    audioPage.buildContents();
    QComboBox* rates = audioPage.sampleRateBox();
    ASSERT_NE(rates->findText("48000Hz"), -1);
    const int currentRate = audioItem->currentConfiguration->sampleRate;
    // The target is 48000 unless that is already the current rate. Then a neighbour is taken:
    // entry 1 if 48000 stands at entry 0, otherwise entry 0.
    const int otherRate =
            currentRate == 48000 ? rates->itemData(rates->findText("48000Hz") == 0 ? 1 : 0).toInt() : 48000;
    rates->setCurrentIndex(rates->findData(otherRate));
    EXPECT_EQ(audioPage.getUnappliedChanges(),
              QString(" - Sample rate changed from %1 to %2.\n").arg(currentRate).arg(otherRate));
    EXPECT_EQ(audioPage.minimumWidth(), 250);
}

TEST_F(NodePanelsEmulated, ControlledDepthEditorsTakeTheRefusalsRangesAndEveryValueStays)
{
    ItemHandle<DepthNodeData> item = depthItem();
    // Control exists twice: the library grants it here, and the item's flag tells the page that it
    // may enable its editors. Setting only one of them gives a page whose editors are disabled or
    // whose writes are refused.
    context().requestControl(item->node, 5000);
    item->controlled = true;
    const Interface object(item->node);
    const std::map<std::string, double> before = propertyValues(object, item->properties);
    // Every successful write clears the node's samples mark: a mark that stays shows nothing was written.
    item->hasSamples = true;
    {
        // The page lives in its own block so that it is destroyed before control is released, and
        // the last comparison also covers anything its destruction might do.
        DepthNodeInfoWidget page(item.get());
        page.buildContents();
        auto* illumination = qobject_cast<QSpinBox*>(page.findEditor("illuminationLevel"));
        auto* confidence = qobject_cast<QSpinBox*>(page.findEditor("confidenceThreshold"));
        ASSERT_NE(illumination, nullptr);
        ASSERT_NE(confidence, nullptr);
        EXPECT_TRUE(illumination->isEnabled());
        EXPECT_EQ(illumination->minimum(), 1);
        EXPECT_EQ(illumination->maximum(), 100);
        EXPECT_EQ(confidence->minimum(), 0);
        EXPECT_EQ(confidence->maximum(), 32767);
        // The probes in this helper go straight to the library with control held, so each has to
        // be refused; one that was taken would show in the comparison of values below.
        expectEditorsSpanTheirRefusals(page, *item);
        EXPECT_TRUE(page.setButton()->isEnabled());
        EXPECT_TRUE(page.formatBox()->isEnabled());
        // Every value the page shows came from the camera: none was written back, however the editor
        // rounded or clamped it.
        EXPECT_TRUE(item->hasSamples);
        EXPECT_EQ(propertyValues(object, item->properties), before);

        // A library change shown in its editor is not written back either.
        for (const PropertyBase& property : item->properties)
            page.onNodePropertyChanged(item->node, property);
        EXPECT_TRUE(item->hasSamples);

        // A change the user makes is written once, and clears the node's stored samples.
        auto* denoising = qobject_cast<QCheckBox*>(page.findEditor("enableDenoising"));
        ASSERT_NE(denoising, nullptr);
        item->hasSamples = true;
        const bool wasOn = denoising->isChecked();
        // click() toggles the box and emits its signals as a user's click does, which sets this
        // step apart from the changes made while the page was filled.
        denoising->click();
        EXPECT_EQ(Property<bool>::getValue(object, "enableDenoising"), !wasOn);
        EXPECT_FALSE(item->hasSamples);
        // The first click has cleared the mark, so it is set again; otherwise the check after the
        // second click would hold without any write.
        item->hasSamples = true;
        // The second click also returns the camera to its earlier value, on which the comparison
        // after the block depends.
        denoising->click();
        EXPECT_EQ(Property<bool>::getValue(object, "enableDenoising"), wasOn);
        EXPECT_FALSE(item->hasSamples);
    }
    context().releaseControl(item->node);
    EXPECT_EQ(propertyValues(object, item->properties), before);
}

TEST_F(NodePanelsEmulated, CoordinateSystemBoxAndTheHiddenFanSwitchShowTheNodesValues)
{
    ItemHandle<DepthNodeData> item = depthItem();
    const Interface object(item->node);
    const int system =
            static_cast<int>(Property<CoordinateSystemType>::getValue(object, "coordinateSystemType"));
    // The mark of -1 lets the first pass prove that building the page stores the camera's value in
    // the item. In the second pass the value is already there.
    item->coordinateSystem = -1;
    item->hasSamples = true;
    for (const bool hidden : {false, true}) {
        // The setting is changed before the page is built, and each pass builds a new page, so the
        // fan's editor must exist in the second pass alone.
        KestravionSession::setShowHidden(hidden);
        DepthNodeInfoWidget page(item.get());
        page.buildContents();
        auto* box = qobject_cast<QComboBox*>(page.findEditor("coordinateSystemType"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->itemText(0), "Left Handed");
        EXPECT_EQ(box->itemText(1), "Right Handed");
        EXPECT_EQ(box->currentData().toInt(), system);
        EXPECT_EQ(item->coordinateSystem, system);
        auto* fan = qobject_cast<QCheckBox*>(page.findEditor("_noFan"));
        EXPECT_EQ(fan != nullptr, hidden);
        if (fan) {
            EXPECT_EQ(fan->isChecked(), Property<bool>::getValue(object, "_noFan"));
        }
    }
    // The setting is static in the session and would outlast this case, so it is put back.
    KestravionSession::setShowHidden(false);
    EXPECT_TRUE(item->hasSamples);
}

TEST_F(NodePanelsEmulated, ControlledColourAndAudioEditorsSpanTheirRefusalsAndEveryValueStays)
{
    ColorNode colour = nodeOfKind<ColorNode>(s_camera);
    AudioNode audio = nodeOfKind<AudioNode>(s_camera);
    ItemHandle<ColorNodeData> colourItem = makeNodeItem<ColorNodeData>(colour, device.get());
    ItemHandle<AudioNodeData> audioItem = makeNodeItem<AudioNodeData>(audio, device.get());
    for (NodeData* item : std::initializer_list<NodeData*>{colourItem.get(), audioItem.get()}) {
        const Interface object(item->node);
        context().requestControl(item->node, 5000);
        item->controlled = true;
        const std::map<std::string, double> before = propertyValues(object, item->properties);
        item->hasSamples = true;
        {
            std::unique_ptr<NodeInfoWidget> page;
            // The page type is picked by comparing pointers, as both items are handled through
            // their common base here.
            if (item == colourItem.get())
                page = std::make_unique<ColorNodeInfoWidget>(item);
            else
                page = std::make_unique<AudioNodeInfoWidget>(item);
            page->buildContents();
            expectEditorsSpanTheirRefusals(*page, *item);
        }
        // The page is already destroyed at this point, so the values compared next are those left
        // after its whole life and the end of control.
        context().releaseControl(item->node);
        EXPECT_EQ(propertyValues(object, item->properties), before) << item->node.getType().name();
        EXPECT_TRUE(item->hasSamples) << item->node.getType().name();
    }
}

TEST_F(NodePanelsEmulated, UncontrolledDepthPageHasItsEditorsAndControlsDisabled)
{
    // Control is neither requested nor marked on the item, so the page is built from the item's
    // initial state.
    ItemHandle<DepthNodeData> item = depthItem();
    item->hasSamples = true;
    DepthNodeInfoWidget page(item.get());
    page.buildContents();
    QWidget* illumination = page.findEditor("illuminationLevel");
    ASSERT_NE(illumination, nullptr);
    EXPECT_FALSE(illumination->isEnabled());
    for (QWidget* control :
         std::initializer_list<QWidget*>{page.formatBox(), page.frameRateBox(), page.modeBox(),
                                         page.saturationBox(), page.setButton()})
        EXPECT_FALSE(control->isEnabled());
    // A disabled editor never writes, whatever sets it.
    static_cast<QSpinBox*>(illumination)->setValue(42);
    // setValue works on a disabled spin box as well and emits valueChanged when the value differs,
    // so the page itself has to hold the write back.
    EXPECT_TRUE(item->hasSamples);
}

TEST_F(NodePanelsEmulated, RefusedWriteShowsTheLibrarysMessageAndTheCamerasValueAgain)
{
    ItemHandle<DepthNodeData> item = depthItem();
    const Interface object(item->node);
    context().requestControl(item->node, 5000);
    item->controlled = true;
    DepthNodeInfoWidget page(item.get());
    page.buildContents();
    // The order makes the refusal: the page was built while the node was controlled, so its
    // editors are enabled, and now only the library's control is given up. The item's flag stays
    // true, and the next edit is sent and refused.
    context().releaseControl(item->node);
    auto* illumination = qobject_cast<QSpinBox*>(page.findEditor("illuminationLevel"));
    ASSERT_NE(illumination, nullptr);
    const int kept = Property<int>::getValue(object, "illuminationLevel");
    item->hasSamples = true;

    // The new value must differ from the kept one, or the spin box would emit nothing: 50 is used,
    // or 51 if the camera already has 50.
    illumination->setValue(kept == 50 ? 51 : 50);
    // The box is answered while setValue is still running, so no waiting is needed. Exactly one
    // entry also shows that putting the old value back in the editor did not start a second
    // refused write.
    const std::vector<SeenBox> seen = takeBoxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[0].title, "Warning");
    EXPECT_TRUE(seen[0].text.startsWith("Could not set property illuminationLevel: "))
            << seen[0].text.toStdString();
    EXPECT_EQ(illumination->value(), kept);
    EXPECT_EQ(Property<int>::getValue(object, "illuminationLevel"), kept);
    EXPECT_TRUE(item->hasSamples);
}

TEST_F(NodePanelsEmulated, TypedAccessReportsUnknownNamesAndCountsOnlyNodeWritesAgainstSamples)
{
    ItemHandle<DepthNodeData> item = depthItem();
    KestravionSession* session = KestravionSession::instance();
    item->hasSamples = true;
    std::string libraryMessage;
    try {
        // The library is asked directly first, so that the pop-up can be compared with its exact
        // wording. If nothing were thrown, the message would stay empty and the search below would
        // fail.
        Property<bool>::setValue(Interface(item->node), "noSuchProperty", true);
    } catch (const Exception& exception) {
        libraryMessage = exception.what();
    }
    EXPECT_NE(libraryMessage.find("property \"noSuchProperty\" does not exist"), std::string::npos);
    EXPECT_FALSE(session->setNodeBoolProperty(item.get(), "noSuchProperty", true));
    const std::vector<SeenBox> seen = takeBoxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.toStdString(), "Could not set property noSuchProperty: " + libraryMessage);
    // The getters answer an unknown name, or a property of another type, with false, 0 or an empty
    // list. They must also do so without a box, since TearDown would report one.
    EXPECT_FALSE(session->getNodeBoolProperty(item.get(), "noSuchProperty"));
    EXPECT_EQ(session->getNodeIntProperty(item.get(), "noSuchProperty"), 0);
    EXPECT_TRUE(session->getNodeVectorUint32Property(item.get(), "illuminationLevel").empty());
    EXPECT_TRUE(item->hasSamples);

    // With pop-ups disabled a refusal shows nothing and still fails.
    KestravionSession::setDisablePopups(true);
    // enableDepthMap is a bool property, so writing it as an int is the refusal provoked here.
    EXPECT_FALSE(session->setNodeIntProperty(item.get(), "enableDepthMap", 1));
    // This switch is static too; left on, it would hide the boxes that other cases expect.
    KestravionSession::setDisablePopups(false);

    item->hasSamples = true;
    const bool enabled = session->getNodeBoolProperty(item.get(), "enableDepthMap");
    // This write succeeds although the case never requests control of the node.
    EXPECT_TRUE(session->setNodeBoolProperty(item.get(), "enableDepthMap", !enabled));
    EXPECT_FALSE(item->hasSamples);
    EXPECT_EQ(session->getNodeBoolProperty(item.get(), "enableDepthMap"), !enabled);
    item->hasSamples = true;
    // Writing the old value back restores the camera and repeats the check that a successful write
    // clears the mark.
    EXPECT_TRUE(session->setNodeBoolProperty(item.get(), "enableDepthMap", enabled));
    EXPECT_FALSE(item->hasSamples);
}

TEST_F(NodePanelsEmulated, SetConfigurationSendsTheChosenFieldsWithOneUseUnlessTheNodeIsGone)
{
    ItemHandle<DepthNodeData> item = depthItem();
    // The flag alone is enough here: the button only emits a signal, which the lambda below
    // records, so no configuration reaches the camera.
    item->controlled = true;
    DepthNodeInfoWidget page(item.get());
    page.buildContents();
    std::vector<DepthNode::Configuration> sent;
    QObject::connect(&page, &DepthNodeInfoWidget::setDepthConfig,
                     [&](NodeData* data, DepthNode::Configuration configuration) {
                         EXPECT_EQ(data, item.get());
                         sent.push_back(configuration);
                     });
    QComboBox* rates = page.frameRateBox();
    const int chosen = item->currentConfiguration->framerate == 60 ? 25 : 60;
    rates->setCurrentIndex(rates->findData(chosen));
    // The button is pressed once through mouse events and once through click(), and each way has
    // to send the configuration once.
    QTest::mouseClick(page.setButton(), Qt::LeftButton);
    page.setButton()->click();
    ASSERT_EQ(sent.size(), 2u);
    DepthNode::Configuration expected = *item->currentConfiguration;
    expected.framerate = chosen;
    // The expected value is the current configuration with only the frame rate replaced, so a
    // change in another field would fail the comparison.
    EXPECT_EQ(sent[0], expected);
    // Each configuration sent takes one use, so two clicks leave two. The recording lambda gives
    // none back, which is why the case does so itself further down.
    EXPECT_EQ(item->getUseCount(), 2);
    EXPECT_EQ(device->getUseCount(), 2);

    // With the item marked as disconnected the enabled button sends nothing more, and the count
    // stays at 2.
    item->disconnected = true;
    page.setButton()->click();
    EXPECT_EQ(sent.size(), 2u);
    item->decrementUseCount();
    item->decrementUseCount();

    // The node's own configuration change shows in the boxes; another node's does not.
    page.onDepthConfigurationChanged(Node(nodeOfKind<ColorNode>(s_camera)), *item->currentConfiguration);
    // Both calls pass the same configuration and differ only in the node. After the colour node's
    // call the box must still hold the rate chosen above, which counts as an unapplied change.
    EXPECT_TRUE(page.hasUnappliedChanges());
    page.onDepthConfigurationChanged(item->node, *item->currentConfiguration);
    EXPECT_FALSE(page.hasUnappliedChanges());
}

TEST_F(NodePanelsEmulated, ColourExposureModeShowsTheCamerasModeAndFollowsItsWritability)
{
    ColorNode colour = nodeOfKind<ColorNode>(s_camera);
    ItemHandle<ColorNodeData> item = makeNodeItem<ColorNodeData>(colour, device.get());
    const Interface object(item->node);
    context().requestControl(item->node, 5000);
    item->controlled = true;
    const std::map<std::string, double> before = propertyValues(object, item->properties);
    const ExposureAuto mode = Property<ExposureAuto>::getValue(object, "exposureAuto");
    item->hasSamples = true;
    {
        ColorNodeInfoWidget page(item.get());
        page.buildContents();
        auto* automatic = qobject_cast<QComboBox*>(page.findEditor("exposureAuto"));
        ASSERT_NE(automatic, nullptr);
        ASSERT_EQ(automatic->count(), 2);
        EXPECT_EQ(automatic->itemText(0), "Auto");
        EXPECT_EQ(automatic->itemData(1).toInt(), static_cast<int>(EXPOSURE_AUTO_MANUAL));
        EXPECT_EQ(automatic->currentData().toInt(), static_cast<int>(mode));
        // The stopped emulated camera takes no exposure mode: the box is disabled and moving it writes
        // nothing.
        EXPECT_EQ(automatic->isEnabled(), !colour.getType().getProperty("exposureAuto").isReadOnly(object));
        if (!automatic->isEnabled()) {
            // 1 - index swaps the two entries, 0 to 1 and 1 to 0, which is valid because the count
            // was asserted to be 2.
            automatic->setCurrentIndex(1 - automatic->currentIndex());
            EXPECT_EQ(Property<ExposureAuto>::getValue(object, "exposureAuto"), mode);
        }
        EXPECT_TRUE(item->hasSamples);
    }
    context().releaseControl(item->node);
    EXPECT_EQ(propertyValues(object, item->properties), before);
}

TEST_F(NodePanelsEmulated, AProgrammaticEditorChangeOfADisabledEditorAndAnotherDevicesChangeWriteNothing)
{
    const std::map<std::string, double> before = propertyValues(Interface(s_camera), device->properties);
    DeviceInfoWidget page(device.get());
    // The camera reports no overheating; a change of another property keeps the label.
    for (const PropertyBase& property : s_camera.getType().getProperties())
        page.onPropertyChanged(s_camera, property);
    EXPECT_EQ(page.getOverheatingLabel()->text(), "no");
    // A default-constructed Device is not the page's camera, and the property passed is the one
    // the label shows, so the label has to stay as it is.
    page.onPropertyChanged(Device(), s_camera.getType().getProperty("overheating"));
    EXPECT_EQ(page.getOverheatingLabel()->text(), "no");
    EXPECT_EQ(propertyValues(Interface(s_camera), device->properties), before);
}

TEST_F(NodePanelsEmulated, ColourListShowsTheLedColoursAndRestoresThemAfterAnUnreadableText)
{
    ItemHandle<DepthNodeData> item = depthItem();
    const Interface object(item->node);
    context().requestControl(item->node, 5000);
    item->controlled = true;
    const std::vector<unsigned int> colours =
            Property<std::vector<unsigned int>>::getValue(object, "imuLedsColor");
    item->hasSamples = true;
    DepthNodeInfoWidget page(item.get());
    page.buildContents();
    auto* list = qobject_cast<QListWidget*>(page.findEditor("imuLedsColor"));
    // Control is released before the early return below, so both ways out of the case leave the
    // node free.
    context().releaseControl(item->node);
    if (colours.empty()) {
        EXPECT_EQ(list, nullptr) << "an empty list gets no row";
        return;
    }
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), static_cast<int>(colours.size()));
    // Each colour is shown as at least six lower-case hexadecimal digits with leading zeros: 0xff
    // reads 0000ff.
    for (int index = 0; index < list->count(); ++index)
        EXPECT_EQ(list->item(index)->text(),
                  QString("%1").arg(colours[static_cast<std::size_t>(index)], 6, 16, QChar('0')));
    // Changing the item's text stands in for the user's edit. "zz" has no hexadecimal digit, so
    // the conversion fails.
    list->item(0)->setText("zz");
    const std::vector<SeenBox> seen = takeBoxes();
    ASSERT_EQ(seen.size(), 1u);
    // This is the conversion's message and not one beginning "Could not set property", so the edit
    // ended before the library was asked to write.
    EXPECT_EQ(seen[0].text, "cannot convert hexadecimal string to int");
    EXPECT_EQ(list->item(0)->text(), QString("%1").arg(colours[0], 6, 16, QChar('0')));
    EXPECT_TRUE(item->hasSamples);
}

TEST(NodeListEntries, BlackAndWhiteTakeTheTextColourThatReads)
{
    // Qt needs its application object before the first widget, and this case has no fixture to
    // provide it.
    viewerTestApplication();
    QListWidget list;
    // An item constructed with the list as its parent is inserted there and deleted with it. Two
    // are added because the fill changes existing items and needs as many as there are colours.
    new QListWidgetItem(&list);
    new QListWidgetItem(&list);
    NodeInfoWidget::fillUint32ListWidget(&list, {0x000000, 0xFFFFFF});
    EXPECT_EQ(list.item(0)->text(), "000000");
    EXPECT_EQ(list.item(0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(list.item(0)->background().color(), QColor(0, 0, 0));
    EXPECT_EQ(list.item(1)->text(), "ffffff");
    EXPECT_EQ(list.item(1)->foreground().color(), QColor(Qt::black));
    // A list of another length is left as it is.
    NodeInfoWidget::fillUint32ListWidget(&list, {0x123456});
    // One colour against two items is a mismatch, so the first entry keeps 000000 instead of
    // turning to 123456.
    EXPECT_EQ(list.item(0)->text(), "000000");
}

} // namespace
} // namespace Kestravion::Test
