// Depth palettes: the built-in files' worked entries and all their entries against an independent reader,
// the loader's rejecting and continuing rows, the grey scales, HSV and equality.
#include "ViewerTestSupport.h"

#include "app/ViewerResources.h"
#include "render/DepthPalette.h"

#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Packs a colour as the table stores it: red in the lowest byte, then green, then blue, with 0xFF
// on top. For example opaque(186, 255, 0) is 0xFF00FFBA. Nothing is masked, so components must
// stay within 0 to 255 or they spill into the next byte.
constexpr std::uint32_t opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 0xFF000000 | red | green << 8 | blue << 16;
}

class DepthPaletteTest : public testing::Test
{
protected:
    // The palettes under ":/palettes/" can be opened only once the viewer's resources are
    // registered, so this comes before every case.
    void SetUp() override { initViewerResources(); }

    // Loads a palette written into a scratch file.
    std::unique_ptr<DepthPalette> loadText(const std::string& xml)
    {
        // The name is the same for every call, so a load overwrites the file of the one before.
        // Palettes already loaded keep their own tables. DeepAndLargeFilesAreReadWithinBounds
        // builds the same path to predict a warning, so the two names must agree.
        const std::string path = m_scratch.file("palette.xml");
        writeFile(path, xml.data(), xml.size());
        return loadXmlPalette(path.c_str());
    }

    ScratchDirectory m_scratch;
};

// One expected table entry of a built-in palette, in packed form with red lowest.
struct BuiltInEntry
{
    const char* resource;
    std::uint32_t index;
    std::uint32_t entry;
};

// In the close palette, entry 655 lies halfway between black at 0 and full red at 1310; half of
// 255 is 127.5, and the table holds 127. Entries from 32768 on have a top byte of 0, as aplat and
// color elements store their colour without the 0xFF that gradients add. So 0x0000FF there is red,
// not blue.
TEST_F(DepthPaletteTest, BuiltInPalettesHoldTheWorkedEntries)
{
    const BuiltInEntry cases[] = {
            {":/palettes/closepalette.xml", 0, opaque(0, 0, 0)},
            {":/palettes/closepalette.xml", 655, opaque(127, 0, 0)},
            {":/palettes/closepalette.xml", 1310, opaque(255, 0, 0)},
            {":/palettes/closepalette.xml", 32768, 0x000000},
            {":/palettes/closepalette.xml", 32769, 0x404040},
            {":/palettes/closepalette.xml", 32770, 0x7f7f7f},
            {":/palettes/closepalette.xml", 32771, 0xC0C0C0},
            {":/palettes/closepalette.xml", 32772, 0xFFFFFF},
            {":/palettes/closepalette.xml", 32773, 0x0000FF},
            {":/palettes/closepalette.xml", 65535, 0x0000FF},
            {":/palettes/palette.xml", 5000, opaque(186, 255, 0)},
            {":/palettes/palette.xml", 9175, opaque(0, 255, 186)},
    };
    for (const BuiltInEntry& c : cases) {
        const auto palette = loadXmlPalette(c.resource);
        ASSERT_TRUE(palette) << c.resource;
        // The range counts entries, one more than the highest index that the file's range
        // attribute gives.
        EXPECT_EQ(palette->getRange(), 65536u);
        EXPECT_EQ(palette->table()[c.index], c.entry) << c.resource << " entry " << c.index;
    }
    EXPECT_EQ(loadXmlPalette(":/palettes/closepalette.xml")->getName(), "Close range");
    EXPECT_EQ(loadXmlPalette(":/palettes/palette.xml")->getName(), "Normal range");
}

// Hands the palette's XML and the loaded table to a separate Python program, which works out the
// entries by itself. An error in the loader's arithmetic therefore cannot hide in the expected
// values.
TEST_F(DepthPaletteTest, EveryBuiltInEntryEqualsTheSinglePrecisionReference)
{
    for (const char* resource : {":/palettes/closepalette.xml", ":/palettes/palette.xml"}) {
        QFile file(resource);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        const std::string xmlPath = m_scratch.file("builtin.xml");
        // The XML is copied out to a real file because a Qt resource path means nothing to another
        // process.
        writeFile(xmlPath, xml.constData(), static_cast<std::size_t>(xml.size()));
        const auto palette = loadXmlPalette(resource);
        ASSERT_TRUE(palette);
        const std::string tablePath = m_scratch.file("table.bin");
        // The size is in bytes, four for each 32-bit entry. The whole table is written in the
        // machine's byte order, with the entries past the palette's range included.
        writeFile(tablePath, palette->table(), DepthPalette::TableSize * 4);

        const CommandResult check = runCommand("/usr/bin/python3 " + viewerTestFile("palette_reference.py") +
                                               " " + xmlPath + " " + tablePath);
        // The script reports agreement through exit status 0; its output is shown when the status
        // differs.
        EXPECT_EQ(check.status, 0) << resource << ": " << check.output;
    }
}

// One file text with the outcome expected of it. Warnings and loading are independent: a file may
// warn and still load, or fail with no line listed.
struct LoaderRow
{
    const char* name;
    const char* xml;
    std::vector<std::string> warnings; // the lines logged, in order
    bool loads;
};

TEST_F(DepthPaletteTest, LoaderRejectsOrContinuesAsEachRowSays)
{
    // An index above the range rejects the file in each element kind. Text that does not convert
    // is milder: it rejects for a gradient's ai, but a gradient's bi and a color's i or c only
    // warn. A range of 65536 does not fit 16 bits, so it warns twice, once for the conversion and
    // once because no range is left. A comment beside the root counts as a second top-level node,
    // and a bad colour is quoted in capitals.
    const LoaderRow rows[] = {
            {"no range", "<palette name='p'/>", {"Palette range was not specified"}, false},
            {"range 0", "<palette range='0'/>", {"Palette range was not specified"}, false},
            {"range beyond 16 bits",
             "<palette range='65536'/>",
             {"Conversion error in 'palette' element's 'range' attribute : 65536",
              "Palette range was not specified"},
             false},
            {"root of another name", "<colours range='10'/>", {"Root name should be 'palette'"}, false},
            {"root in capitals", "<PALETTE range='10'/>", {}, true},
            {"two top-level nodes",
             "<palette range='10'/><!-- second -->",
             {"There should be only one root tag"},
             false},
            {"not XML", "<palette", {}, false},
            {"gradient ai does not convert",
             "<palette range='10'><gradient ai='x' bi='3'/></palette>",
             {"Conversion error in 'gradient' element's 'ai' attribute : x"},
             false},
            {"gradient ai missing",
             "<palette range='10'><gradient bi='3'/></palette>",
             {"Conversion error in 'gradient' element's 'ai' attribute : "},
             false},
            {"gradient ai above the range",
             "<palette range='10'><gradient ai='11' bi='3'/></palette>",
             {"'gradient' element's 'ai' attribute out of range : 11"},
             false},
            {"gradient bi does not convert",
             "<palette range='10'><gradient ai='0' bi='y' ac='0' bc='0'/></palette>",
             {"Conversion error in 'gradient' element's 'bi' attribute : y"},
             true},
            {"gradient bi above the range",
             "<palette range='10'><gradient ai='0' bi='11'/></palette>",
             {"'gradient' element's 'bi' attribute out of range : 11"},
             false},
            {"aplat ai above the range",
             "<palette range='10'><aplat ai='12' bi='3' c='0'/></palette>",
             {"'aplat' element's 'ai' attribute out of range : 12"},
             false},
            {"aplat bi above the range",
             "<palette range='10'><aplat ai='1' bi='30' c='0'/></palette>",
             {"'aplat' element's 'bi' attribute out of range : 30"},
             false},
            {"color i does not convert",
             "<palette range='10'><color i='q' c='ff'/></palette>",
             {"Conversion error in 'color' element's 'i' attribute : q"},
             true},
            {"color i above the range",
             "<palette range='10'><color i='11' c='ff'/></palette>",
             {"'color' element's 'i' attribute out of range : 11"},
             false},
            {"color c does not convert",
             "<palette range='10'><color i='1' c='zz'/></palette>",
             {"Conversion error in 'color' element 'c' attribute : ZZ"},
             true},
            {"unknown element", "<palette range='10'><shade i='1'/></palette>", {}, true},
    };
    for (const LoaderRow& row : rows) {
        // Made anew for each row and before the load, so that it holds this row's lines alone.
        // Exception lines are left out, which is why the row that is not XML expects an empty
        // list.
        WarningLog log(WarningLog::ExceptionLines::Skipped);
        const auto palette = loadText(row.xml);
        EXPECT_EQ(palette != nullptr, row.loads) << row.name;
        const std::vector<std::string> warnings = log.warnings();
        // Comparing the whole lists also catches an extra warning or a wrong order.
        EXPECT_EQ(warnings, row.warnings) << row.name;
    }
}

TEST_F(DepthPaletteTest, ElementsFillTheirEntries)
{
    // A gradient whose ai lies above its bi fills nothing, so the table keeps its starting value
    // 0xFF0000FF, opaque red.
    const auto reversed =
            loadText("<palette range='65535'><gradient ai='10' bi='5' ac='ffffff' bc='0'/></palette>");
    ASSERT_TRUE(reversed);
    for (std::uint32_t i = 0; i < DepthPalette::TableSize; ++i)
        ASSERT_EQ(reversed->table()[i], 0xFF0000FFu) << i;
    EXPECT_EQ(reversed->getName(), "Unnamed XML Palette");

    // The index that did not convert is 0; a span of zero gives its entry the first colour.
    const auto zeroSpan = loadText("<palette range='9'><gradient ai='4' bi='4' ac='102030' bc='ffffff'/>"
                                   "<color i='x' c='0a0b0c'/></palette>");
    ASSERT_TRUE(zeroSpan);
    // A range attribute of 9 makes entries 0 to 9, hence 10. Colours are written red first in the
    // file but stored with red lowest, so 0a0b0c becomes 0x0c0b0a.
    EXPECT_EQ(zeroSpan->getRange(), 10u);
    EXPECT_EQ(zeroSpan->table()[4], opaque(0x10, 0x20, 0x30));
    EXPECT_EQ(zeroSpan->table()[0], 0x0c0b0au);

    // Elements apply in document order and later ones overwrite: entry 3 is first green, then
    // blue. The aplat from 5 down to 2 is reversed and fills nothing, so entry 2 stays green.
    // Entry 10 is the first past the range and keeps the starting value.
    const auto later =
            loadText("<palette range='9'><aplat ai='0' bi='9' c='00ff00'/><color i='3' c='0000ff'/>"
                     "<aplat ai='5' bi='2' c='ffffff'/></palette>");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->table()[2], 0x00ff00u);
    EXPECT_EQ(later->table()[3], 0xff0000u);
    EXPECT_EQ(later->table()[10], 0xFF0000FFu);
}

// A file's depth costs no stack and its size no more than a bound above any palette: 50,000 levels of
// elements load, reject or fail as a flat file would, and a file above 4 MiB is skipped with a warning.
TEST_F(DepthPaletteTest, DeepAndLargeFilesAreReadWithinBounds)
{
    const auto [nested, closing] = deeplyNestedTags();
    const std::string closed = nested + closing;
    // The palette element is left open here; the rows add their own content and closing tag.
    const std::string head = "<palette name='p' range='10'><color i='3' c='0000ff'/>";
    constexpr std::size_t bound = 4 * 1024 * 1024;
    // A palette padded with a comment to the given size.
    const auto padded = [&](std::size_t size) {
        const std::string tail = "</palette>";
        // The 7 is the length of the comment's opening and closing marks, 4 and 3. With a head of
        // 54 characters and a tail of 10, the bound of 4194304 needs 4194233 filler characters. A
        // size below 71 would wrap round, as the subtraction is unsigned.
        return head + "<!--" + std::string(size - head.size() - tail.size() - 7, 'x') + "-->" + tail;
    };
    // The file that loadText writes, needed because the warning for an oversize file quotes its
    // path.
    const std::string path = m_scratch.file("palette.xml");
    // The last two rows differ by a single byte and pin the limit: a file of exactly the bound
    // loads, one more byte is refused.
    const struct
    {
        const char* name;
        std::string xml;
        bool loads;
        std::vector<std::string> warnings;
    } rows[] = {
            {"nested inside a child, which alone is applied",
             head + "<aplat ai='0' bi='9' c='00ff00'>" + closed +
                     "<color i='3' c='ff0000'/></aplat></palette>",
             true,
             {}},
            {"nested and never closed", head + nested, false, {}},
            {"nested from the top, no palette", closed, false, {"Root name should be 'palette'"}},
            {"exactly the bound", padded(bound), true, {}},
            {"a byte above the bound",
             padded(bound + 1),
             false,
             {"Palette file too big (above 4194304 bytes) : " + path}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WarningLog log(WarningLog::ExceptionLines::Skipped);
        const auto palette = loadText(row.xml);
        EXPECT_EQ(palette != nullptr, row.loads);
        EXPECT_EQ(log.warnings(), row.warnings);
        // Rejected rows give a null pointer, so there is no table to look at.
        if (palette) {
            EXPECT_EQ(palette->getName(), "p");
            // The nested color element of the first row is not the root's child: entry 3 keeps the aplat's.
            EXPECT_EQ(palette->table()[3],
                      row.xml.find("<aplat") != std::string::npos ? 0x00ff00u : 0xff0000u);
        }
    }
}

// The plain scale runs from white at entry 0 to black at the last entry of its range, and the
// inverted one the other way. On a straight line entry 128 of 32768 is about 254.004, stored as
// 254. Entry 32768 is the first outside the range and keeps the opaque red starting value.
TEST_F(DepthPaletteTest, GreyScalesAndHsv)
{
    const auto grey = createGreyScalePalette(32768);
    EXPECT_EQ(grey->getName(), "Grey scale");
    EXPECT_EQ(grey->table()[0], opaque(255, 255, 255));
    EXPECT_EQ(grey->table()[128], opaque(254, 254, 254));
    EXPECT_EQ(grey->table()[32767], opaque(0, 0, 0));
    EXPECT_EQ(grey->table()[32768], 0xFF0000FFu);
    const auto inverted = createInvertedGreyScalePalette(32768);
    EXPECT_EQ(inverted->getName(), "Inverted grey scale");
    EXPECT_EQ(inverted->table()[0], opaque(0, 0, 0));
    EXPECT_EQ(inverted->table()[32767], opaque(255, 255, 255));

    // A hue of 360 is accepted and equals red. A negative hue is not wrapped round to 350 but
    // gives plain 0.
    EXPECT_EQ(DepthPalette::hsvToRgb(360.0f, 1.0f, 1.0f), DepthPalette::packRgb(255, 0, 0));
    EXPECT_EQ(DepthPalette::hsvToRgb(120.0f, 1.0f, 1.0f), DepthPalette::packRgb(0, 255, 0));
    EXPECT_EQ(DepthPalette::hsvToRgb(-10.0f, 1.0f, 1.0f), 0u);
    int red = 0, green = 0, blue = 0;
    // The top byte 0xAB is dropped; red comes from the lowest byte, 0x56.
    DepthPalette::unpackRgb(0xAB123456, red, green, blue);
    EXPECT_EQ(red, 0x56);
    EXPECT_EQ(green, 0x34);
    EXPECT_EQ(blue, 0x12);
}

TEST_F(DepthPaletteTest, EqualityCopiesAndOversizedRanges)
{
    // Two separate loads of one file must be equal, so the comparison goes by content and not by
    // identity.
    const auto first = loadXmlPalette(":/palettes/palette.xml");
    const auto second = loadXmlPalette(":/palettes/palette.xml");
    EXPECT_TRUE(*first == *second);
    DepthPalette copy(*first);
    EXPECT_TRUE(copy == *first);
    // Flipping one bit of one entry is enough to make the palettes differ. It also shows that the
    // copy has a table of its own, for otherwise both would have changed together.
    copy.table()[7] ^= 1;
    EXPECT_FALSE(copy == *first);
    // Assigning a palette to itself must leave it usable. The next assignment then overwrites the
    // altered entry, which makes the two equal again.
    copy = copy;
    copy = *first;
    EXPECT_TRUE(copy == *first);
    // The name takes part in equality, although both tables are still the same.
    second->setName("Renamed");
    EXPECT_FALSE(*first == *second);

    WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The constructor cuts an oversized range down to the table and warns, whereas the loader
    // refuses such a file. The log has to exist first because the warning comes during
    // construction.
    DepthPalette big("big", 70000);
    EXPECT_EQ(big.getRange(), DepthPalette::TableSize);
    EXPECT_THAT(log.warnings(), testing::ElementsAre("Requested palette range too big : 70000"));
}

} // namespace
} // namespace Kestravion::Test
