// The calibration YAML document from values: its lines, number format and restored precision, a camera
// without colour, an unsupported resolution, the escaped serial number, and what a YAML reader makes of it.
#include "CalibrationYaml.h"

#include <Kestravion/Exception.h>

#include "support/InstalledProgram.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace Benchmark;
using namespace Kestravion;

// Checks the calibration writer mostly by comparing the text it leaves in a string stream, and at
// the end by letting a Python YAML parser load a written file. The tests start from the parameter
// set built here and change single fields of their own copy before writing. The set holds a
// 320x240 depth camera with the distinct distortion values 1 to 5, so a swapped order shows, and a
// 640x480 colour camera. The stream stays with the test, which can therefore look at partial
// output and at the stream's precision after the call.
StereoCameraParameters sampleParameters()
{
    return StereoCameraParameters(IntrinsicParameters(320, 240, 0.1F, 1.5F, 160, 120, 1, 2, 3, 4, 5),
                                  IntrinsicParameters(640, 480, 500, 500, 320, 240, 0, 0, 0, 0, 0),
                                  ExtrinsicParameters(1, 0, 0, 0, 1, 0, 0, 0, 1, 0.025F, 0, 0));
}

TEST(CalibrationYaml, WritesTheDocumentLineByLine)
{
    std::ostringstream out;
    out.precision(4);
    writeCalibrationDocument(out, "KV150-0042", "KV150", sampleParameters());
    // The distortion values go in as 1, 2, 3, 4, 5 and come out as 1, 2, 4, 5, 3: the third one
    // moves to the end of the list. 0.1F appears with 19 significant digits, which shows the
    // nearest float rather than 0.1, while 1.5 is exact and stays short.
    EXPECT_EQ(out.str(), "# Publicly available information for \"KV150-0042\"\n"
                         "# The following values applies to the currently selected configurations\n"
                         "- Type: KV150\n"
                         "  System Calibration:\n"
                         "    - Depth Intrinsics:\n"
                         "        - FrameFormat: QVGA\n"
                         "          Intrinsics: [320,240,0.1000000014901161194,1.5,160,120,1,2,4,5,3]\n"
                         "      Color Intrinsics:\n"
                         "        - FrameFormat: VGA\n"
                         "          Intrinsics: [640,480,500,500,320,240,0,0,0,0,0]\n"
                         "      Extrinsics: [1,0,0,0,1,0,0,0,1,0.02500000037252902985,0,0]\n");
    // The 4 set before the call differs from a stream's default of 6, so this holds only if the
    // caller's own precision comes back.
    EXPECT_EQ(out.precision(), 4);
}

TEST(CalibrationYaml, LeavesTheColourEntryOutWithoutAColourCamera)
{
    StereoCameraParameters parameters = sampleParameters();
    parameters.colorIntrinsics = IntrinsicParameters();
    std::ostringstream out;
    writeCalibrationDocument(out, "S", "KV150", parameters);
    // The heading stays and the extrinsics follow it directly, so a reader finds the key with an
    // empty value.
    EXPECT_NE(out.str().find("      Color Intrinsics:\n      Extrinsics: ["), std::string::npos);
}

TEST(CalibrationYaml, RefusesAResolutionOfNoFrameFormatBeforeItsLines)
{
    StereoCameraParameters parameters = sampleParameters();
    parameters.depthIntrinsics.width = 321;
    std::ostringstream out;
    try {
        writeCalibrationDocument(out, "S", "KV150", parameters);
        FAIL() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "argument \"width, height\": resolution 321x240 is unsupported");
    }
    // The exception comes after the depth heading is written, and nothing is taken back: a caller
    // that catches it holds the beginning of a document.
    EXPECT_TRUE(out.str().ends_with("    - Depth Intrinsics:\n"));
    // 6 is the default of a new stream, so the precision must be restored when the writer leaves
    // by an exception too.
    EXPECT_EQ(out.precision(), 6);
}

TEST(CalibrationYaml, EscapesTheSerialNumberAndNamesNonFiniteValues)
{
    StereoCameraParameters parameters = sampleParameters();
    parameters.extrinsics.t1 = std::numeric_limits<float>::quiet_NaN();
    parameters.extrinsics.t2 = std::numeric_limits<float>::infinity();
    parameters.extrinsics.t3 = -std::numeric_limits<float>::infinity();
    std::ostringstream out;
    writeCalibrationDocument(out, "A\"B\\C\nType: injected\t", "KV150", parameters);
    const std::string text = out.str();
    // The serial number stands in a YAML comment, which a raw line break would end, making "Type:
    // injected" part of the document. Quote and backslash gain a backslash; line break and tab
    // become \x0A and \x09.
    EXPECT_TRUE(text.starts_with(
            "# Publicly available information for \"A\\\"B\\\\C\\x0AType: injected\\x09\"\n"))
            << text;
    // YAML spells these numbers with a leading dot; the plain nan and inf that C++ streams print
    // would be read as strings.
    EXPECT_NE(text.find("Extrinsics: [1,0,0,0,1,0,0,0,1,.nan,.inf,-.inf]\n"), std::string::npos);
}

TEST(CalibrationYaml, ReadsBackWithPyYaml)
{
    if (!Kestravion::Test::installed("python3") ||
        std::system("python3 -c 'import yaml' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with PyYAML is not installed (tools/setup.sh installs it)";
    StereoCameraParameters parameters = sampleParameters();
    parameters.extrinsics.t2 = std::numeric_limits<float>::infinity();
    const Kestravion::Test::ScratchDirectory scratch;
    const std::string path = scratch.file("calibration.yaml");
    {
        std::ofstream file(path);
        // The line break in the serial number is deliberate: if it reached the file raw, Y would
        // stand outside the comment and the loaded document would no longer be the expected list.
        // The enclosing block closes the file, so all its text is on disk before Python opens it.
        writeCalibrationDocument(file, "X\nY", "KV150", parameters);
    }
    // The reader's view: one list entry whose first comment line stayed a comment, eleven numbers each.
    const std::string check =
            "import math, sys, yaml\n"
            "doc = yaml.safe_load(open(sys.argv[1]))\n"
            "entry = doc[0]\n"
            "assert list(entry) == ['Type', 'System Calibration'], entry\n"
            "depth, colour = entry['System Calibration'][0]['Depth Intrinsics'], None\n"
            "assert depth[0]['FrameFormat'] == 'QVGA' and len(depth[0]['Intrinsics']) == 11\n"
            "assert abs(depth[0]['Intrinsics'][2] - 0.1) < 1e-7\n"
            "calibration = entry['System Calibration'][0]\n"
            "assert calibration['Color Intrinsics'][0]['FrameFormat'] == 'VGA'\n"
            "extrinsics = calibration['Extrinsics']\n"
            "assert len(extrinsics) == 12 and math.isinf(extrinsics[10]), extrinsics\n";
    const std::string script = scratch.file("check.py");
    // The temporary stream is destroyed at the end of this statement, which flushes the script
    // before it is run.
    std::ofstream(script) << check;
    // A failed assert ends Python with a nonzero exit status, which makes the result of
    // std::system nonzero as well.
    EXPECT_EQ(std::system(("python3 " + script + " " + path).c_str()), 0);
}

} // namespace
