// The calibration YAML document.
#include "CalibrationYaml.h"

#include "FormatText.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Library.h>

#include <cmath>
#include <initializer_list>
#include <ios>

namespace Benchmark {

using namespace Kestravion;

namespace {

// The dash of this prefix opens the single list item under "System Calibration:", and its key
// starts in column 6. innerPrefix is six blanks wide, so the keys after it line up and stay in the
// same mapping.
constexpr const char* entryPrefix = "    - ";
constexpr const char* innerPrefix = "      ";

// Restores the stream's precision however the writer leaves.
class PrecisionScope
{
public:
    // precision() sets the new value and returns the one it replaces, so this one call both
    // applies the setting and saves the old one.
    PrecisionScope(std::ostream& out, std::streamsize precision)
        : m_out(out)
        , m_saved(out.precision(precision))
    {}
    ~PrecisionScope() { m_out.precision(m_saved); }
    PrecisionScope(const PrecisionScope&) = delete;
    PrecisionScope& operator=(const PrecisionScope&) = delete;

private:
    std::ostream& m_out;
    std::streamsize m_saved;
};

// YAML spells the special floats with a leading dot; the stream's own "nan" or "inf" would be read
// back as a string. The NaN test comes first because NaN has no usable sign comparison.
void writeValue(std::ostream& out, float value)
{
    if (std::isnan(value))
        out << ".nan";
    else if (std::isinf(value))
        out << (value > 0 ? ".inf" : "-.inf");
    else
        out << static_cast<double>(value);
}

// The comma goes before each value but the first, so none trails. The caller writes the
// surrounding brackets.
void writeValues(std::ostream& out, std::initializer_list<float> values)
{
    bool first = true;
    for (const float value : values) {
        if (!first)
            out << ',';
        writeValue(out, value);
        first = false;
    }
}

// The flush hands over each finished line before the next device call, which may throw.
void endLine(std::ostream& out)
{
    out << '\n';
    out.flush();
}

// A double-quoted YAML scalar: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped as
        // control characters. Unsigned, they pass through unchanged, so UTF-8 text survives; a tab
        // becomes \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            result += formatText("\\x%02X", byte);
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

} // namespace

void writeIntrinsicsEntry(std::ostream& out, const IntrinsicParameters& p)
{
    if (p.width == 0 || p.height == 0)
        return;
    // The name is resolved before any output, since an unsupported size throws here and must not
    // leave half an entry.
    const std::string name = FrameFormat_toString(FrameFormat_fromResolution(p.width, p.height));
    out << innerPrefix << "  - FrameFormat: " << name;
    endLine(out);
    out << innerPrefix << "    Intrinsics: [" << p.width << ',' << p.height << ',';
    // With the size before them these make eleven numbers, and readers depend on the position: k3
    // comes last, after p1 and p2.
    writeValues(out, {p.fx, p.fy, p.cx, p.cy, p.k1, p.k2, p.p1, p.p2, p.k3});
    out << ']';
    endLine(out);
}

namespace {

// Lines 1 to 11, each value read when its line is due, so a failure leaves the lines before it.
template <typename Serial, typename Model, typename Parameters>
void writeDocument(std::ostream& out, Serial serialNumber, Model modelName, Parameters readParameters)
{
    // Covers the whole document, and the destructor restores the old precision even when one of
    // the callbacks throws. At 19 digits 0.1f appears as 0.1000000014901161194, while 0.5f stays
    // 0.5.
    const PrecisionScope precision(out, 19);
    out << "# Publicly available information for " << quoted(serialNumber());
    endLine(out);
    out << "# The following values applies to the currently selected configurations";
    endLine(out);
    out << "- Type: " << modelName();
    endLine(out);
    // Read after the Type line has ended and before the next heading, so a failure here leaves
    // three complete lines.
    const StereoCameraParameters parameters = readParameters();
    out << "  System Calibration:";
    endLine(out);
    out << entryPrefix << "Depth Intrinsics:";
    endLine(out);
    writeIntrinsicsEntry(out, parameters.depthIntrinsics);
    out << innerPrefix << "Color Intrinsics:";
    endLine(out);
    writeIntrinsicsEntry(out, parameters.colorIntrinsics);
    const ExtrinsicParameters& e = parameters.extrinsics;
    out << innerPrefix << "Extrinsics: [";
    // The rotation goes out row by row, followed by the translation: twelve numbers in one flat
    // list.
    writeValues(out, {e.r11, e.r12, e.r13, e.r21, e.r22, e.r23, e.r31, e.r32, e.r33, e.t1, e.t2, e.t3});
    out << ']';
    endLine(out);
}

} // namespace

bool writeCalibrationYaml(std::ostream& out, Device device)
{
    // The lambdas capture by reference, which holds because writeDocument calls them before it
    // returns and keeps none of them.
    writeDocument(
            out, [&] { return device.getSerialNumber(); },
            [&] { return Device::Model_toString(device.getModel()); },
            [&] { return device.getStereoCameraParameters(); });
    return true;
}

void writeCalibrationDocument(std::ostream& out, const std::string& serialNumber,
                              const std::string& modelName, const StereoCameraParameters& parameters)
{
    writeDocument(
            out, [&] { return serialNumber; }, [&] { return modelName; }, [&] { return parameters; });
}

} // namespace Benchmark
