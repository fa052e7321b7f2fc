// The palette dialog in the working directory of its files: the four fixed entries, then the files that
// load, by name without regard to case, a file too deep or too large for a palette left out; the current
// palette checked; each strip column the entry it shows, and every strip whole in its scroll area; OK and
// Cancel.
#include "EmulatedViewerCamera.h"

#include "panels/DepthPaletteSelectionDialog.h"
#include "panels/PaletteWidget.h"
#include "render/DepthPalette.h"

#include "support/ScratchDirectory.h"

#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <string>

#include <unistd.h>

namespace Kestravion::Test {
namespace {

class PaletteDialogInFolder : public EmulatedCameraCase
{
protected:
    void SetUp() override
    {
        EmulatedCameraCase::SetUp();
        previous = std::filesystem::current_path();
        auto write = [this](const char* name, const std::string& text) {
            writeFile(folder.file(name), text.data(), text.size());
        };
        write("b.xml", "<palette name='b palette' range='100'><aplat ai='0' bi='100' c='00ff00'/></palette>");
        write("A.xml", "<palette name='A palette' range='10'><color i='3' c='0000ff'/></palette>");
        write("noname.xml", "<palette range='10'/>");
        write("broken.xml", "<palette range='0'/>");
        write("c.txt", "<palette name='not xml by name' range='10'/>");
        std::filesystem::current_path(folder.path());
        KestravionSession::instance()->setPalette(*loadXmlPalette(":/palettes/closepalette.xml"));
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    static std::vector<QString> names(const DepthPaletteSelectionDialog& dialog)
    {
        std::vector<QString> texts;
        for (QRadioButton* button : dialog.radioButtons())
            texts.push_back(button->text());
        return texts;
    }

    ScratchDirectory folder;
    std::filesystem::path previous;
};

TEST_F(PaletteDialogInFolder, ListsTheFixedEntriesThenTheLoadableFilesAndChecksTheCurrentOne)
{
    DepthPaletteSelectionDialog dialog;
    EXPECT_EQ(names(dialog),
              (std::vector<QString>{"Grey scale", "Inverted grey scale", "Close range", "Normal range",
                                    "A palette", "b palette", "Unnamed XML Palette"}));
    for (std::size_t index = 0; index < dialog.radioButtons().size(); ++index)
        EXPECT_EQ(dialog.radioButtons()[index]->isChecked(), index == 2) << index;
}

// A file nested 50,000 levels deep and one larger than any palette lie beside the others: neither is offered,
// and the others are.
TEST_F(PaletteDialogInFolder, SkipsADeepAndAnOversizeFileAndListsTheOthers)
{
    const auto [opening, closing] = deeplyNestedTags();
    const std::string deep = opening + closing;
    writeFile(folder.file("deep.xml"), deep.data(), deep.size());
    const std::string large =
            "<palette name='large' range='10'><!--" + std::string(5 << 20, 'x') + "--></palette>";
    writeFile(folder.file("large.xml"), large.data(), large.size());
    DepthPaletteSelectionDialog dialog;
    EXPECT_EQ(names(dialog),
              (std::vector<QString>{"Grey scale", "Inverted grey scale", "Close range", "Normal range",
                                    "A palette", "b palette", "Unnamed XML Palette"}));
}

TEST_F(PaletteDialogInFolder, EachStripColumnShowsItsEntry)
{
    DepthPaletteSelectionDialog dialog;
    // The strip has no meta-object of its own, so it is told apart by its class.
    std::vector<PaletteWidget*> strips;
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (auto* strip = dynamic_cast<PaletteWidget*>(child))
            strips.push_back(strip);
    }
    ASSERT_EQ(static_cast<std::size_t>(strips.size()), dialog.palettes().size());
    for (std::size_t index = 0; index < strips.size(); ++index) {
        const QImage picture = strips[index]->grab().toImage();
        const DepthPalette& palette = *dialog.palettes()[index];
        ASSERT_EQ(picture.width(), 320);
        int mismatches = 0;
        for (int column = 1; column <= 318; ++column) {
            int red = 0;
            int green = 0;
            int blue = 0;
            DepthPalette::unpackRgb(palette.table()[PaletteWidget::entryIndexOfColumn(column, 320)], red,
                                    green, blue);
            mismatches += QColor(picture.pixel(column, 16)) != QColor(red, green, blue);
        }
        EXPECT_EQ(mismatches, 0) << palette.getName();
        EXPECT_EQ(QColor(picture.pixel(0, 16)), QColor(Qt::black)) << "outline";
    }
}

// The scroll area never cuts a strip: it is as wide as the strips, with room for its scroll bar once so many
// palettes are listed that it scrolls, which it then does downwards only.
TEST_F(PaletteDialogInFolder, EveryStripShowsWholeInTheScrollArea)
{
    for (const int extra : {0, 30}) {
        for (int index = 0; index < extra; ++index) {
            const std::string text = "<palette name='extra " + std::to_string(index) + "' range='10'/>";
            writeFile(folder.file(("extra" + std::to_string(index) + ".xml").c_str()), text.data(),
                      text.size());
        }
        DepthPaletteSelectionDialog dialog;
        dialog.show();
        auto* area = dialog.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->viewport()->width() > 0; }, 5000));
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << extra;
        EXPECT_TRUE(extra == 0 || area->verticalScrollBar()->isVisible());
        for (QWidget* child : area->widget()->findChildren<QWidget*>()) {
            if (dynamic_cast<PaletteWidget*>(child)) {
                const int right = child->mapTo(area->viewport(), QPoint(child->width(), 0)).x();
                EXPECT_LE(right, area->viewport()->width()) << extra;
            }
        }
    }
}

TEST_F(PaletteDialogInFolder, OkTakesTheCheckedPaletteAndCancelKeepsTheCurrentOne)
{
    KestravionSession* session = KestravionSession::instance();
    auto currentName = [session] {
        Utils::Threading::AutoLock lock(session->paletteMutex());
        return session->getPalette().getName();
    };
    {
        DepthPaletteSelectionDialog dialog;
        dialog.radioButtons()[0]->setChecked(true);
        dialog.findChildren<QPushButton*>()[1]->click(); // Cancel
        EXPECT_EQ(currentName(), "Close range");
    }
    {
        DepthPaletteSelectionDialog dialog;
        dialog.radioButtons()[5]->setChecked(true);
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            ok = button->text() == "Ok" ? button : ok;
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_EQ(currentName(), "b palette");
    }
    DepthPaletteSelectionDialog reopened;
    EXPECT_TRUE(reopened.radioButtons()[5]->isChecked());
}

} // namespace
} // namespace Kestravion::Test
