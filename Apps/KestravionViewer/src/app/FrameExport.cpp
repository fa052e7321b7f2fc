// The CSV frame export and the calibration YAML export of the main window.
#include "app/FrameExport.h"

#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/NodeData.h"
#include "app/Popups.h"
#include "render/ViewerUtilities.h"

#include "CalibrationYaml.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Mutex.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include <QDateTime>
#include <QFile>
#include <QFileDialog>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// How one pixel of a buffer type is written; the types not listed write no values.
struct PixelLayout
{
    BufferType type;
    int valueCount;
    bool isFloat;
};

constexpr PixelLayout PixelLayouts[] = {
        {BufferType::Phase, 1, false},    {BufferType::Confidence, 1, false},
        {BufferType::Depth, 1, false},    {BufferType::DepthFloatingPoint, 1, true},
        {BufferType::Vertices, 3, false}, {BufferType::VerticesFloatingPoint, 3, true},
        {BufferType::Uv, 2, true},
};

const PixelLayout* pixelLayout(BufferType type)
{
    const auto* found = std::find_if(std::begin(PixelLayouts), std::end(PixelLayouts),
                                     [type](const PixelLayout& layout) { return layout.type == type; });
    return found == std::end(PixelLayouts) ? nullptr : found;
}

// The slot's times relative to the session's reference. A time before the reference (a slot never filled)
// keeps its sign instead of wrapping round as an unsigned count.
QString relativeTime(long long time)
{
    const long long relative = KestravionSession::instance()->getRelativeTime(time);
    if (relative >= 0)
        return formatSecondsMicro(static_cast<std::uint64_t>(relative));
    return "-" + formatSecondsMicro(0 - static_cast<std::uint64_t>(relative));
}

void writeTimeLines(std::FILE* file, const BufferData::Slot& slot)
{
    std::fprintf(file, "Time of capture;%s\n", relativeTime(slot.timeOfCapture).toLatin1().constData());
    std::fprintf(file, "Time of arrival;%s\n", relativeTime(slot.timeOfArrival).toLatin1().constData());
    std::fprintf(file, "Time of event;%s\n", relativeTime(slot.timeOfEvent).toLatin1().constData());
}

// Whether the node's map behind the buffer is switched on. A property the node cannot report counts as
// off, so one failing map does not stop the others.
bool isMapEnabled(NodeData& node, const BufferData& buffer)
{
    const QByteArray name = buffer.getEnablePropertyName().toLatin1();
    try {
        return Kestravion::Property<bool>::getValue(node.node, name.constData());
    } catch (const Kestravion::Exception& exception) {
        writeLog(ZQ_LOG_WARNING, "frame export: % left out: %", name.constData(), exception.getMessage());
        return false;
    }
}

// The buffer's lines from its front slot. Only whole rows that the slot's storage holds are written.
void writeBufferLines(std::FILE* file, const BufferData& buffer, const BufferData::Slot& slot)
{
    const QByteArray typeName = buffer.getTypeName().toLatin1();
    const int width = std::max(slot.width, 0);
    int height = std::max(slot.height, 0);
    const PixelLayout* layout = pixelLayout(buffer.type);
    if (!layout) {
        for (int row = 0; row < height; ++row)
            std::fprintf(file, "%s\n", row == 0 ? typeName.constData() : "");
        return;
    }
    const std::size_t valueSize = layout->isFloat ? sizeof(float) : sizeof(std::int16_t);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * layout->valueCount * valueSize;
    if (rowBytes > 0)
        height = static_cast<int>(
                std::min<std::size_t>(static_cast<std::size_t>(height), slot.size / rowBytes));
    const unsigned char* values = slot.data;
    const std::size_t rowValues = static_cast<std::size_t>(width) * layout->valueCount;
    for (int row = 0; row < height; ++row) {
        if (row == 0)
            std::fputs(typeName.constData(), file);
        for (std::size_t i = 0; i < rowValues; ++i, values += valueSize) {
            if (layout->isFloat) {
                float value;
                std::memcpy(&value, values, sizeof value);
                std::fprintf(file, ";%f", static_cast<double>(value));
            } else {
                std::int16_t value;
                std::memcpy(&value, values, sizeof value);
                std::fprintf(file, ";%d", value);
            }
        }
        std::fputc('\n', file);
    }
}

// The image of the Color buffer's front slot, stored blue, green, red, written red, green, blue; never
// more of it than its texture holds.
void writeColorLines(std::FILE* file, const BufferData::Slot& slot)
{
    const Texture& image = slot.texture;
    const int width = std::min(slot.width, image.imageWidth());
    const int height = std::min(slot.height, image.imageHeight());
    for (int row = 0; row < height; ++row) {
        if (row == 0)
            std::fputs("Color", file);
        const unsigned char* pixel = image.pixels() + static_cast<std::size_t>(row) * image.imageWidth() * 3;
        for (int x = 0; x < width; ++x, pixel += 3)
            std::fprintf(file, ";%d;%d;%d", pixel[2], pixel[1], pixel[0]);
        std::fputc('\n', file);
    }
}

void writeFrame(std::FILE* file, NodeData& node)
{
    if (node.node.is<Kestravion::ColorNode>()) {
        BufferData* color = node.findBuffer(BufferType::Color);
        if (!color || !isMapEnabled(node, *color))
            return;
        Kestravion::Utils::Threading::AutoLock lock(color->mutex);
        const BufferData::Slot& slot = color->displayedSlot();
        writeTimeLines(file, slot);
        writeColorLines(file, slot);
        return;
    }
    bool first = true;
    for (BufferData* buffer : node.buffers) {
        if (buffer->type == BufferType::Combined || !isMapEnabled(node, *buffer))
            continue;
        Kestravion::Utils::Threading::AutoLock lock(buffer->mutex);
        const BufferData::Slot& slot = buffer->displayedSlot();
        if (first) {
            writeTimeLines(file, slot);
            if (auto* depth = dynamic_cast<DepthNodeData*>(&node))
                std::fprintf(file, "Acceleration;%f;%f;%f\n", static_cast<double>(depth->acceleration.x),
                             static_cast<double>(depth->acceleration.y),
                             static_cast<double>(depth->acceleration.z));
            first = false;
        }
        writeBufferLines(file, *buffer, slot);
    }
}

// Opens the chosen file for writing, truncating it; warns and gives null when it cannot be created.
File createFile(const QString& path)
{
    File file(std::fopen(QFile::encodeName(path).constData(), "w"));
    if (!file)
        showWarningPopup(QString("Could not create file %1").arg(path));
    return file;
}

// Closes the file; warns when anything written did not reach it.
void finishFile(File file, const QString& path)
{
    const bool failed = std::ferror(file.get()) != 0;
    if (std::fclose(file.release()) != 0 || failed)
        showWarningPopup(QString("Could not write file %1").arg(path));
}

// A serial number is the camera's text: characters a file name cannot hold become '_'.
QString fileNamePart(const std::string& text)
{
    QString part = QString::fromStdString(text);
    for (QChar& c : part) {
        if (c == '/' || c.category() == QChar::Other_Control)
            c = '_';
    }
    return part;
}

// Asks for the file with a save dialog, proposing the name pattern's %1 filled with first, %2 with the
// local date as "yyyyMMdd" and %3 with the time as "hhmmss"; empty when cancelled.
QString askForFile(QWidget* parent, const char* title, const char* pattern, const QString& first,
                   const char* filter)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString proposed = QString(pattern).arg(first, now.toString("yyyyMMdd"), now.toString("hhmmss"));
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

} // namespace

void exportCurrentFrame(QWidget* parent, NodeData* node)
{
    if (!node)
        return;
    const QString path = askForFile(parent, "Export current frame", "%1-frame-%2-%3.csv",
                                    getNodeKindName(node), "CSV files (*.csv)");
    if (path.isEmpty())
        return;
    exportCurrentFrameTo(path, *node);
}

void exportCurrentFrameTo(const QString& path, NodeData& node)
{
    File file = createFile(path);
    if (!file)
        return;
    writeFrame(file.get(), node);
    finishFile(std::move(file), path);
}

void exportCalibration(QWidget* parent, NodeData* node)
{
    if (!node)
        return;
    if (!node->deviceData) {
        writeLog(ZQ_LOG_WARNING, "ROM content export: the node has left its camera");
        return;
    }
    std::string serialNumber;
    try {
        serialNumber = node->node.getSerialNumber();
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(QString("Could not export ROM content: %1").arg(exception.getMessage().c_str()));
        return;
    }
    const QString path = askForFile(parent, "Export ROM content", "%1-%2-%3.yaml", fileNamePart(serialNumber),
                                    "YAML files (*.yaml)");
    if (path.isEmpty())
        return;
    std::ostringstream document;
    try {
        Benchmark::writeCalibrationYaml(document, node->deviceData->device);
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(QString("Could not export ROM content: %1").arg(exception.getMessage().c_str()));
        return;
    }
    File file = createFile(path);
    if (!file)
        return;
    const std::string text = document.str();
    std::fwrite(text.data(), 1, text.size(), file.get());
    finishFile(std::move(file), path);
}
