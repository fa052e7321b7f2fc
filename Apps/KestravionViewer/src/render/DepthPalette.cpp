// The depth palette value, its grey scales and the palette XML loader.
#include "render/DepthPalette.h"

#include "foundation/messages/ZQLogger.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <optional>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

constexpr std::uint32_t OpaqueRed = 0xFF0000FF;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;
// A palette defines at most 65536 entries; written one "color" element an entry, with 64 bytes for each (such
// an element with its attributes, indentation and line end takes about 35), it stays below this. The
// built-in files take about 1 KiB. A larger file is no palette, and reading it would only cost time.
constexpr qint64 MaxFileBytes = qint64{DepthPalette::TableSize} * 64;

std::uint32_t greyEntry(std::uint32_t grey)
{
    return OpaqueAlpha | grey | grey << 8 | grey << 16;
}

// A file colour is RRGGBB; the table wants red in the low byte.
std::uint32_t fileColourEntry(std::uint32_t colour)
{
    return DepthPalette::packRgb(static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                                 static_cast<int>(colour & 0xFF));
}

std::string text(const QString& string)
{
    return string.toStdString();
}

// One child element of the root, read attribute by attribute in the order the format checks them.
class PaletteElement
{
public:
    PaletteElement(const QXmlStreamReader& reader, std::uint32_t highestIndex)
        : m_name(text(reader.qualifiedName().toString().toLower()))
        , m_attributes(reader.attributes())
        , m_highestIndex(highestIndex)
    {}

    const std::string& name() const { return m_name; }

    enum class OnFailure
    {
        Reject,
        Continue,
    };

    // An index attribute; false when the element rejects the file (the message logged).
    bool index(const char* attribute, OnFailure onFailure, std::uint32_t& value) const
    {
        const QString raw = m_attributes.value(QLatin1String(attribute)).toString();
        bool ok = false;
        value = raw.toUShort(&ok, 10);
        const std::string& element = m_name;
        if (!ok) {
            value = 0;
            if (element == "color")
                writeLog(ZQ_LOG_WARNING, "Conversion error in 'color' element's 'i' attribute : %",
                         text(raw));
            else
                writeLog(ZQ_LOG_WARNING,
                         "Conversion error in '" + element + "' element's '" + attribute + "' attribute : %",
                         text(raw));
            if (onFailure == OnFailure::Reject)
                return false;
        }
        if (value > m_highestIndex) {
            writeLog(ZQ_LOG_WARNING,
                     "'" + element + "' element's '" + attribute + "' attribute out of range : %", value);
            return false;
        }
        return true;
    }

    // A colour attribute; an unconvertible one is logged and taken as 0.
    std::uint32_t colour(const char* attribute) const
    {
        const QString raw = m_attributes.value(QLatin1String(attribute)).toString();
        bool ok = false;
        const std::uint32_t value = raw.toUInt(&ok, 16);
        if (ok)
            return value;
        const std::string& element = m_name;
        if (element == "color")
            writeLog(ZQ_LOG_WARNING, "Conversion error in 'color' element 'c' attribute : %",
                     text(raw.toUpper()));
        else
            writeLog(ZQ_LOG_WARNING,
                     "Conversion error in '" + element + "' element's '" + attribute + "' attribute : %",
                     text(raw.toUpper()));
        return 0;
    }

    bool hsvMode() const
    {
        return m_attributes.value(QLatin1String("mode")).compare(QLatin1String("hsv"), Qt::CaseInsensitive) ==
               0;
    }

private:
    std::string m_name;
    QXmlStreamAttributes m_attributes;
    std::uint32_t m_highestIndex;
};

int colourByte(std::uint32_t colour, int byte)
{
    return static_cast<int>(colour >> (8 * byte) & 0xFF);
}

// Entries first..last from one colour to the other, RGB or HSV. A span of zero gives its entry the first
// colour, so there is no division by zero.
void fillGradient(DepthPalette& palette, std::uint32_t first, std::uint32_t last, std::uint32_t from,
                  std::uint32_t to, bool hsv)
{
    const int span = static_cast<int>(last) - static_cast<int>(first);
    std::uint32_t* table = palette.table();
    for (std::uint32_t j = first; j <= last; ++j) {
        int bytes[3];
        for (int k = 0; k < 3; ++k) {
            const int a = colourByte(from, k);
            const int b = colourByte(to, k);
            bytes[k] = span == 0 ? a : a + (static_cast<int>(j - first) * (b - a)) / span;
        }
        if (hsv) {
            const float hue = static_cast<float>(bytes[2] * 360) / 255.0f;
            const float saturation = static_cast<float>(bytes[1]) / 255.0f;
            const float value = static_cast<float>(bytes[0]) / 255.0f;
            table[j] = OpaqueAlpha | DepthPalette::hsvToRgb(hue, saturation, value);
        } else {
            table[j] = OpaqueAlpha | DepthPalette::packRgb(bytes[2], bytes[1], bytes[0]);
        }
    }
}

// Applies one child element of the root; false when it rejects the whole file.
bool applyElement(DepthPalette& palette, const PaletteElement& reader)
{
    const std::string& name = reader.name();
    using OnFailure = PaletteElement::OnFailure;
    std::uint32_t* table = palette.table();
    if (name == "gradient") {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (!reader.index("ai", OnFailure::Reject, first) || !reader.index("bi", OnFailure::Continue, last))
            return false;
        const std::uint32_t from = reader.colour("ac");
        const std::uint32_t to = reader.colour("bc");
        if (first <= last)
            fillGradient(palette, first, last, from, to, reader.hsvMode());
    } else if (name == "aplat") {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (!reader.index("ai", OnFailure::Reject, first) || !reader.index("bi", OnFailure::Continue, last))
            return false;
        const std::uint32_t colour = fileColourEntry(reader.colour("c"));
        if (first <= last)
            std::fill(table + first, table + last + 1, colour);
    } else if (name == "color") {
        std::uint32_t index = 0;
        if (!reader.index("i", OnFailure::Continue, index))
            return false;
        table[index] = fileColourEntry(reader.colour("c"));
    }
    return true;
}

// White falling to black over the range, or black rising to white when inverted.
std::unique_ptr<DepthPalette> makeGreyScale(const char* name, std::uint32_t range, bool inverted)
{
    auto palette = std::make_unique<DepthPalette>(name, range);
    const std::uint32_t count = palette->getRange();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t rising = (i * 256) / count;
        palette->table()[i] = greyEntry(inverted ? rising : 255 - rising);
    }
    return palette;
}

// The file's bytes; none when it cannot be opened, or (logged) when it is larger than any palette. At most
// one byte more than a palette may have is read, however large the file is or grows meanwhile.
std::optional<QByteArray> readPaletteFile(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() <= MaxFileBytes) {
        QByteArray bytes = file.read(MaxFileBytes + 1);
        if (bytes.size() <= MaxFileBytes)
            return bytes;
    }
    writeLog(ZQ_LOG_WARNING, "Palette file too big (above % bytes) : %", MaxFileBytes, path);
    return std::nullopt;
}

// The nodes at the top level of the document as the format counts them: the root element, and beside it an
// XML declaration, comments and processing instructions. None when the document does not parse to its end:
// such a file gives no palette and no message, so it is read whole before any element is applied.
std::optional<int> topLevelNodes(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int nodes = 0;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            nodes += reader.documentVersion().isEmpty() ? 0 : 1;
            break;
        case QXmlStreamReader::StartElement:
            nodes += depth++ == 0 ? 1 : 0;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            nodes += depth == 0 ? 1 : 0;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return nodes;
}

} // namespace

DepthPalette::DepthPalette(std::string name, std::uint32_t range)
    : m_name(std::move(name))
    , m_range(range)
    , m_table(std::make_unique<std::uint32_t[]>(TableSize))
{
    if (range > TableSize) {
        writeLog(ZQ_LOG_WARNING, "Requested palette range too big : %", range);
        m_range = TableSize;
    }
    std::fill(m_table.get(), m_table.get() + TableSize, OpaqueRed);
}

DepthPalette::DepthPalette(const DepthPalette& other)
    : m_name(other.m_name)
    , m_range(other.m_range)
    , m_table(std::make_unique<std::uint32_t[]>(TableSize))
{
    std::memcpy(m_table.get(), other.m_table.get(), TableSize * sizeof(std::uint32_t));
}

DepthPalette& DepthPalette::operator=(const DepthPalette& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_range = other.m_range;
        std::memcpy(m_table.get(), other.m_table.get(), TableSize * sizeof(std::uint32_t));
    }
    return *this;
}

bool DepthPalette::operator==(const DepthPalette& other) const
{
    if (this == &other)
        return true;
    return m_range == other.m_range && m_name == other.m_name &&
           std::memcmp(m_table.get(), other.m_table.get(), TableSize * sizeof(std::uint32_t)) == 0;
}

void DepthPalette::unpackRgb(std::uint32_t entry, int& red, int& green, int& blue)
{
    red = static_cast<int>(entry & 0xFF);
    green = static_cast<int>(entry >> 8 & 0xFF);
    blue = static_cast<int>(entry >> 16 & 0xFF);
}

std::uint32_t DepthPalette::packRgb(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

std::uint32_t DepthPalette::hsvToRgb(float hue, float saturation, float value)
{
    const auto channel = [](float c) { return static_cast<int>(c * 255.0f); };
    if (hue == 360.0f) {
        const float rest = (1.0f - saturation) * value;
        return packRgb(channel(value), channel(rest), channel(rest));
    }
    const float sixth = hue / 60.0f;
    // Hues outside 0-360 (never from a file, whose bytes give 0-360) fall to the black of "any other sector".
    if (!(sixth >= 0.0f && sixth < 7.0f))
        return 0;
    const int sector = static_cast<int>(sixth);
    const float f = sixth - static_cast<float>(sector);
    const float p = (1.0f - saturation) * value;
    const float q = (1.0f - saturation * f) * value;
    const float t = (1.0f - (1.0f - f) * saturation) * value;
    switch (sector) {
    case 0:
        return packRgb(channel(value), channel(t), channel(p));
    case 1:
        return packRgb(channel(q), channel(value), channel(p));
    case 2:
        return packRgb(channel(p), channel(value), channel(t));
    case 3:
        return packRgb(channel(p), channel(q), channel(value));
    case 4:
        return packRgb(channel(t), channel(p), channel(value));
    case 5:
        return packRgb(channel(value), channel(p), channel(q));
    default:
        return 0;
    }
}

std::unique_ptr<DepthPalette> createGreyScalePalette(std::uint32_t range)
{
    return makeGreyScale("Grey scale", range, false);
}

std::unique_ptr<DepthPalette> createInvertedGreyScalePalette(std::uint32_t range)
{
    return makeGreyScale("Inverted grey scale", range, true);
}

std::unique_ptr<DepthPalette> loadXmlPalette(const char* path)
{
    const std::optional<QByteArray> bytes = readPaletteFile(path);
    const std::optional<int> nodes = bytes ? topLevelNodes(*bytes) : std::nullopt;
    if (!nodes)
        return nullptr;
    if (*nodes != 1) {
        writeLog(ZQ_LOG_WARNING, "There should be only one root tag");
        return nullptr;
    }

    // The document parses, so this second read meets no error: its one top-level node is the root element.
    QXmlStreamReader reader(*bytes);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (reader.qualifiedName().compare(QLatin1String("palette"), Qt::CaseInsensitive) != 0) {
        writeLog(ZQ_LOG_WARNING, "Root name should be 'palette'");
        return nullptr;
    }
    std::string name = "Unnamed XML Palette";
    std::uint32_t highestIndex = 0;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        if (attribute.qualifiedName().compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
            name = text(attribute.value().toString());
        } else if (attribute.qualifiedName().compare(QLatin1String("range"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            highestIndex = attribute.value().toUShort(&ok, 10);
            if (!ok) {
                writeLog(ZQ_LOG_WARNING, "Conversion error in 'palette' element's 'range' attribute : %",
                         text(attribute.value().toString()));
                highestIndex = 0;
            }
        }
    }
    if (highestIndex == 0) {
        writeLog(ZQ_LOG_WARNING, "Palette range was not specified");
        return nullptr;
    }

    auto palette = std::make_unique<DepthPalette>(name, highestIndex + 1);
    // Only the root's children are applied; what they hold, and every other node, is skipped.
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 1 && !applyElement(*palette, PaletteElement(reader, highestIndex)))
                return nullptr;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return palette;
}
