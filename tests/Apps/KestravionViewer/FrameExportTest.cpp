// The frame and calibration exports on the emulated KV150 in both modes, through their save dialogs: the
// frozen depth and colour frames read back by Python's csv, the calibration document against the
// benchmark's, cancelled dialogs, files that cannot be created or written.
#include "EmulatedViewerTest.h"

#include "app/FrameExport.h"

#include "CalibrationYaml.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace Kestravion::Test {
namespace {

// What a save dialog showed while it was open. The strings stay empty until a dialog has been
// answered, so an empty title tells a case that no dialog came up.
struct SeenDialog
{
    QString title;
    QString proposedName;
    QStringList filters;
};

// Answers the next save dialog with path, or cancels it when path is empty.
QPointer<QTimer> answerSaveDialog(const QString& path, SeenDialog& seen)
{
    // The handler keeps a reference to seen and fills it only when the dialog appears, so seen
    // must outlive the export call that opens the dialog.
    return answerFileDialog(path, [&seen](QFileDialog& dialog) {
        // The date and time in the proposed name vary, so the cases match it against a pattern;
        // the directory is stripped here to leave only the name. value(0) gives an empty string if
        // nothing is selected, where an index would be out of range.
        seen = {dialog.windowTitle(), QFileInfo(dialog.selectedFiles().value(0)).fileName(),
                dialog.nameFilters()};
    });
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are, so comparing two results compares the files byte
    // for byte. A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The Python check of export_check.py on the two files; "ok" when they agree.
std::string pythonCheck(const char* mode, const std::string& exported, const std::string& expected)
{
    // The mode and both paths are joined by single spaces into one command line, so none of them
    // may contain a space.
    const CommandResult result = runCommand("/usr/bin/python3 " + viewerTestFile("export_check.py") + " " +
                                            mode + " " + exported + " " + expected);
    std::string output = result.output;
    // Drops the line ends after the answer so that it compares equal to "ok"; any other output is
    // returned whole and shows up in the failed expectation.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

QString floatText(float value)
{
    return QString::asprintf("%.9e", static_cast<double>(value));
}

// In both modes: the instantiation's name chooses the session's (EmulatedViewerTest).
class FrameExportTest : public EmulatedViewerTest, public testing::WithParamInterface<int>
{
protected:
    // Width and height differ, so an export that swapped them would break its lines in the wrong
    // places.
    static constexpr int Width = 5;
    static constexpr int Height = 3;

    // The front slot gets its pixels from value (pixel index, value index) and the given times; the write
    // slot, which a frozen export must not read, gets other pixels.
    template <typename T, typename Value>
    static void fillFrontSlot(BufferData& buffer, int valuesPerPixel, Value value, long long time)
    {
        for (int slot = 0; slot < 2; ++slot) {
            BufferData::Slot& target = buffer.slot(slot);
            // With writeSlot 0 the front slot is 1, and the other way round. Both slots get the
            // same size and times, so only the pixels tell which one was read: 99 marks the write
            // slot.
            const bool front = slot != buffer.writeSlot;
            target.width = Width;
            target.height = Height;
            target.timeOfCapture = time;
            target.timeOfArrival = time + 1;
            target.timeOfEvent = time + 2;
            for (int pixel = 0; pixel < Width * Height; ++pixel) {
                for (int i = 0; i < valuesPerPixel; ++i) {
                    const T written = front ? static_cast<T>(value(pixel, i)) : static_cast<T>(99);
                    // The offset counts bytes: value 1 of pixel 2 with three floats per pixel lies
                    // at (2 * 3 + 1) * 4 = 28. Copying the bytes asks nothing of the alignment of
                    // data.
                    std::memcpy(target.data + (pixel * valuesPerPixel + i) * sizeof(T), &written, sizeof(T));
                }
            }
        }
    }

    // Exports the node's frame through its dialog into the file name and has Python compare it with the
    // expected rows; returns what the dialog showed, and the comparison's answer in check.
    SeenDialog exportAndCompare(NodeData* node, const char* name, const QStringList& expected,
                                std::string& check)
    {
        const std::string expectedPath = scratchFile("expected.txt");
        // Every expected line ends with a newline, the last one included.
        const std::string text = expected.join("\n").toStdString() + "\n";
        writeFile(expectedPath, text.data(), text.size());
        SeenDialog seen;
        // The answer has to be set up before the export starts, because the export opens the
        // dialog itself and returns only once it has been dealt with.
        answerSaveDialog(QString::fromStdString(scratchFile(name)), seen);
        exportCurrentFrame(nullptr, node);
        check = pythonCheck("csv", scratchFile(name), expectedPath);
        return seen;
    }

    std::string scratchFile(const char* name) const { return m_scratch.path() + "/" + name; }

    // gtest builds a new fixture object for each case, so each gets its own directory and names
    // like depth.csv do not collide. The items and the session, in contrast, are shared by the
    // whole suite.
    ScratchDirectory m_scratch;
};

TEST_P(FrameExportTest, FrozenDepthFrameHoldsTheEnabledMapsOfTheFrontSlots)
{
    // The node belongs to the suite's shared session, so switches set here remain set for the
    // cases that follow; a case that depends on a map sets it itself.
    DepthNode node = depth()->node.as<DepthNode>();
    node.setEnableConfidenceMap(true);
    node.setEnableDepthMap(true);
    node.setEnableDepthMapFloatingPoint(true);
    node.setEnableVertices(false);
    node.setEnableVerticesFloatingPoint(true);
    node.setEnableUvMap(true);
    // Combined follows the phase map, and is never exported even with it on.
    node.setEnablePhaseMap(true);
    // These three values are exact in binary, so their text has no rounding in it.
    depth()->acceleration = DepthNode::Acceleration(0.5F, -9.75F, 0.125F);
    KestravionSession::instance()->setTimeReference(1000000);

    auto buffer = [](BufferType type) { return depth()->findBuffer(type); };
    // The first exported buffer gives the times; the later ones have others.
    fillFrontSlot<std::int16_t>(
            *buffer(BufferType::Confidence), 1, [](int p, int) { return p * 100; }, 3500001);
    // Runs from -20 to 78, so negative values have to come through as signed numbers.
    fillFrontSlot<std::int16_t>(
            *buffer(BufferType::Depth), 1, [](int p, int) { return p * 7 - 20; }, 9000000);
    fillFrontSlot<float>(
            *buffer(BufferType::DepthFloatingPoint), 1, [](int p, int) { return p * 0.25F - 1.5F; }, 9000000);
    // Filled although its map is off: if the export wrote it, the extra rows would fail the
    // comparison.
    fillFrontSlot<std::int16_t>(
            *buffer(BufferType::Vertices), 3, [](int p, int i) { return p + i; }, 9000000);
    fillFrontSlot<float>(
            *buffer(BufferType::VerticesFloatingPoint), 3, [](int p, int i) { return p * 0.001F - i * 0.5F; },
            9000000);
    // The first coordinate falls from 1 while the second rises from 0, so swapping the two would
    // show.
    fillFrontSlot<float>(
            *buffer(BufferType::Uv), 2, [](int p, int i) { return i ? p / 15.0F : 1.0F - p / 15.0F; },
            9000000);
    fillFrontSlot<std::int16_t>(
            *buffer(BufferType::Combined), 1, [](int, int) { return 5; }, 9000000);
    // This slot does hold values, yet the rows expected for it below carry none.
    fillFrontSlot<float>(
            *buffer(BufferType::DepthSigma), 1, [](int, int) { return 0.5F; }, 9000000);

    // Times are in seconds since the time reference, with six decimals: (3500001 - 1000000) /
    // 1000000 gives 2.500001. Had a later buffer supplied them, the capture time would read
    // 8.000000.
    QStringList expected = {"Time of capture;2.500001", "Time of arrival;2.500002", "Time of event;2.500003",
                            "Acceleration;" + floatText(0.5F) + ";" + floatText(-9.75F) + ";" +
                                    floatText(0.125F)};
    // Each map takes Height lines, with its name only on the first. Every value is preceded by a
    // semicolon, so the confidence map starts "Confidence;0;100;200;300;400" and goes on with
    // ";500;600;700;800;900".
    auto addRows = [&](const char* name, int valuesPerPixel, auto text) {
        for (int row = 0; row < Height; ++row) {
            QString line = row == 0 ? name : "";
            for (int pixel = row * Width; pixel < (row + 1) * Width; ++pixel) {
                for (int i = 0; i < valuesPerPixel; ++i)
                    line += ";" + text(pixel, i);
            }
            expected << line;
        }
    };
    // The formulas repeat those that filled the slots, and the order of these calls is the order
    // the maps must have in the file.
    addRows("Confidence", 1, [](int p, int) { return QString::number(p * 100); });
    addRows("Depth", 1, [](int p, int) { return QString::number(p * 7 - 20); });
    addRows("Depth Floating Point", 1, [](int p, int) { return floatText(p * 0.25F - 1.5F); });
    addRows("Vertices Floating Point", 3, [](int p, int i) { return floatText(p * 0.001F - i * 0.5F); });
    addRows("UV", 2, [](int p, int i) { return floatText(i ? p / 15.0F : 1.0F - p / 15.0F); });
    // A type without values: its name, then empty lines.
    addRows("Depth Sigma", 0, [](int, int) { return QString(); });
    std::string check;
    const SeenDialog seen = exportAndCompare(depth(), "depth.csv", expected, check);
    EXPECT_EQ(seen.title, "Export current frame");
    EXPECT_TRUE(QRegularExpression("^depth-frame-\\d{8}-\\d{6}\\.csv$").match(seen.proposedName).hasMatch())
            << seen.proposedName.toStdString();
    EXPECT_EQ(seen.filters, QStringList{"CSV files (*.csv)"});
    EXPECT_EQ(check, "ok");
}

TEST_P(FrameExportTest, FrozenColourFrameIsWrittenRedGreenBlue)
{
    color()->node.as<ColorNode>().setEnableColorMap(true);
    KestravionSession::instance()->setTimeReference(2000000);
    BufferData& buffer = *color()->findBuffer(BufferType::Color);
    // The picture as red, green and blue; the display image holds each pixel blue, green, red.
    auto rgb = [](int pixel, int channel) { return (pixel * 37 + channel * 101) % 256; };
    unsigned char stored[Width * Height * 3];
    for (int pixel = 0; pixel < Width * Height; ++pixel) {
        // Channel 0, red, goes to the last of the pixel's three bytes. Pixel 1 is red 37, green
        // 138, blue 239 and is stored as 239, 138, 37.
        for (int channel = 0; channel < 3; ++channel)
            stored[pixel * 3 + 2 - channel] = static_cast<unsigned char>(rgb(pixel, channel));
    }
    BufferData::Slot& front = buffer.displayedSlot();
    front.width = Width;
    front.height = Height;
    front.timeOfCapture = 2000000;
    front.timeOfArrival = 2000010;
    front.timeOfEvent = 3000000;
    // copyRgb receives only a pointer, so the texture must have its size first.
    front.texture.setSize(Width, Height);
    front.texture.copyRgb(stored);

    // A colour frame has the three time lines but no acceleration line.
    QStringList expected = {"Time of capture;0.000000", "Time of arrival;0.000010", "Time of event;1.000000"};
    for (int row = 0; row < Height; ++row) {
        QString line = row == 0 ? "Color" : "";
        for (int pixel = row * Width; pixel < (row + 1) * Width; ++pixel)
            line += QString(";%1;%2;%3").arg(rgb(pixel, 0)).arg(rgb(pixel, 1)).arg(rgb(pixel, 2));
        expected << line;
    }
    std::string check;
    const SeenDialog seen = exportAndCompare(color(), "color.csv", expected, check);
    EXPECT_TRUE(QRegularExpression("^color-frame-\\d{8}-\\d{6}\\.csv$").match(seen.proposedName).hasMatch())
            << seen.proposedName.toStdString();
    EXPECT_EQ(check, "ok");
}

TEST_P(FrameExportTest, CalibrationEqualsTheBenchmarksDocument)
{
    // The check at the end of this case parses YAML in Python, so without the module the case is
    // skipped instead of failing.
    if (std::system("/usr/bin/python3 -c 'import yaml' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "PyYAML is not installed (tools/setup.sh installs it)";
    std::ofstream reference(scratchFile("benchmark.yaml"));
    ASSERT_TRUE(Benchmark::writeCalibrationYaml(reference, device()->device));
    // Closing flushes the stream; the file is read back below and must be complete by then.
    reference.close();

    SeenDialog seen;
    answerSaveDialog(QString::fromStdString(scratchFile("viewer.yaml")), seen);
    exportCalibration(nullptr, depth());
    EXPECT_EQ(seen.title, "Export ROM content");
    const QString serial = QString::fromStdString(device()->device.getSerialNumber());
    // The serial number is escaped so that any special character in it is matched literally.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(serial) + "-\\d{8}-\\d{6}\\.yaml$")
                        .match(seen.proposedName)
                        .hasMatch())
            << seen.proposedName.toStdString();
    EXPECT_EQ(seen.filters, QStringList{"YAML files (*.yaml)"});
    EXPECT_EQ(readFile(scratchFile("viewer.yaml")), readFile(scratchFile("benchmark.yaml")));
    EXPECT_EQ(pythonCheck("yaml", scratchFile("viewer.yaml"), scratchFile("benchmark.yaml")), "ok");
}

TEST_P(FrameExportTest, CancelledDialogsWriteNothing)
{
    // The working directory is watched as well as the scratch directory, since a cancelled dialog
    // yields no path and a stray file could end up there.
    const QStringList before = QDir::current().entryList(QDir::Files);
    for (bool calibration : {false, true}) {
        SeenDialog seen;
        answerSaveDialog(QString(), seen);
        if (calibration)
            exportCalibration(nullptr, depth());
        else
            exportCurrentFrame(nullptr, depth());
        // Without this the case would also pass if no dialog had opened and nothing had been
        // attempted.
        EXPECT_FALSE(seen.title.isEmpty()) << "no dialog";
    }
    EXPECT_EQ(QDir::current().entryList(QDir::Files), before);
    EXPECT_TRUE(QDir(QString::fromStdString(m_scratch.path())).isEmpty());
}

TEST_P(FrameExportTest, FilesThatCannotBeCreatedOrWrittenAreReported)
{
    // Nothing can be created in /proc, not even by root.
    for (bool calibration : {false, true}) {
        SeenDialog dialog;
        SeenBox box;
        // Both answers are prepared before the export runs, as the dialog and then the warning
        // appear within that one call.
        answerSaveDialog("/proc/frame-export-test", dialog);
        closeBox("Warning", box);
        if (calibration)
            exportCalibration(nullptr, depth());
        else
            exportCurrentFrame(nullptr, depth());
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.text, "Could not create file /proc/frame-export-test") << calibration;
    }
    // The checks above have already run by now; only the write failure is skipped.
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Something to write: the time lines of the confidence map at least.
    depth()->node.as<DepthNode>().setEnableConfidenceMap(true);
    SeenBox box;
    closeBox("Warning", box);
    // /dev/full can be opened but fails writes as if the disk were full, so this gets past
    // creation and reaches the write error. The path is passed directly, without a dialog.
    exportCurrentFrameTo("/dev/full", *depth());
    EXPECT_EQ(box.text, "Could not write file /dev/full");
}

TEST_P(FrameExportTest, SlotsClaimingMoreThanTheyHoldAreWrittenOnlyAsFarAsTheyHold)
{
    // Only the depth map stays on, which fixes the number of lines and makes the last one a depth
    // row.
    DepthNode node = depth()->node.as<DepthNode>();
    node.setEnableConfidenceMap(false);
    node.setEnableDepthMap(true);
    node.setEnableDepthMapFloatingPoint(false);
    node.setEnableVertices(false);
    node.setEnableVerticesFloatingPoint(false);
    node.setEnableUvMap(false);
    node.setEnablePhaseMap(false);
    color()->node.as<ColorNode>().setEnableColorMap(true);
    KestravionSession::instance()->setTimeReference(5000000);
    // 2000 x 1000 depth values are 4 MB; the slot holds 1843200 bytes, 460 such rows. The colour image is
    // 5 x 3 pixels whatever the slot says.
    BufferData::Slot& depthSlot = depth()->findBuffer(BufferType::Depth)->displayedSlot();
    // A row takes 2000 * 2 = 4000 bytes, and 1843200 / 4000 is 460.8: the incomplete last row must
    // be left out.
    depthSlot.width = 2000;
    depthSlot.height = 1000;
    // Half a second before the reference. The whole seconds are 0 here, so the minus sign must not
    // depend on them.
    depthSlot.timeOfCapture = 4500000;
    BufferData::Slot& colorSlot = color()->findBuffer(BufferType::Color)->displayedSlot();
    colorSlot.width = 10000;
    colorSlot.height = 10000;
    colorSlot.texture.setSize(Width, Height);

    // lines leaves out the empty piece after the final newline; lastLineFields counts semicolons,
    // which equals the number of values because one precedes each.
    struct Case
    {
        NodeData* node;
        const char* file;
        int lines;
        int lastLineFields;
    };
    // Depth has three time lines and the acceleration before its 460 rows; colour has three time
    // lines and 3 rows of 5 * 3 = 15 values.
    for (const Case& c :
         {Case{depth(), "depth.csv", 4 + 460, 2000}, Case{color(), "color.csv", 3 + Height, 3 * Width}}) {
        exportCurrentFrameTo(QString::fromStdString(scratchFile(c.file)), *c.node);
        // Splitting text that ends in a newline leaves an empty last piece. Taking it off checks
        // that the final line is terminated and keeps it out of the count.
        QStringList lines = QString::fromStdString(readFile(scratchFile(c.file))).split('\n');
        ASSERT_EQ(lines.takeLast(), "");
        EXPECT_EQ(lines.size(), c.lines) << c.file;
        EXPECT_EQ(lines.last().count(';'), c.lastLineFields) << c.file;
    }
    // A slot stamped before the time reference keeps the sign of its time.
    EXPECT_TRUE(readFile(scratchFile("depth.csv")).starts_with("Time of capture;-0.500000\n"));
}

TEST_P(FrameExportTest, CalibrationTheLibraryCannotGiveIsReportedAndNotWritten)
{
    // The node answers, its camera's handle does not.
    DeviceData* gone = RefCounted::create<DeviceData>(Device(), std::vector<PropertyBase>());
    // A separate item around the real node, so the suite's shared depth item keeps its own device.
    DepthNodeData* node = RefCounted::create<DepthNodeData>(depth()->node, gone, std::vector<PropertyBase>(),
                                                            nullptr, nullptr, 4.0F);
    SeenDialog dialog;
    SeenBox box;
    answerSaveDialog(QString::fromStdString(scratchFile("calibration.yaml")), dialog);
    closeBox("Warning", box);
    exportCalibration(nullptr, node);
    EXPECT_TRUE(box.text.startsWith("Could not export ROM content: ")) << box.text.toStdString();
    // Not even an empty file may remain after the failure.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(scratchFile("calibration.yaml"))));
    // The node's item was made with a pointer to the device's item, so it is released first, as in
    // the suite's teardown.
    node->unref();
    gone->unref();
}

// The parameter is never read; only the prefix counts. It makes the suite name
// "Client/FrameExportTest" below, which SetUpTestSuite looks for, so renaming that prefix would
// run both standalone. Standalone stays first because no standalone session may follow the server.
INSTANTIATE_TEST_SUITE_P(Standalone, FrameExportTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, FrameExportTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
