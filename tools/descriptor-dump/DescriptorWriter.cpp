// Writes node and device descriptors in the canonical line form that the descriptor tables' expected files
// hold.
#include "tools/descriptor-dump/DescriptorWriter.h"

#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "rom/calibration/CalibrationRecords.h"
#include "rom/calibration/Configuration.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <vector>

namespace Kestravion::Tools {
namespace {

// digits is a least width filled with zeros, not a limit: hex(0x5A, 4) gives 0x005A, hex(0x12345,
// 4) gives 0x12345 and hex(0) gives 0x0.
std::string hex(uint64_t value, int digits = 0)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// The shortest decimal that reads back as the same float, then its exact hexadecimal form.
std::string number(float value)
{
    char decimal[64];
    char binary[64];
    // std::to_chars does not depend on the locale, so the decimal point stays a point on every
    // machine. It writes no terminating zero, which is why the strings are built from the start
    // and the returned end.
    const auto decimalEnd = std::to_chars(decimal, decimal + sizeof(decimal), value).ptr;
    const auto binaryEnd = std::to_chars(binary, binary + sizeof(binary), value, std::chars_format::hex).ptr;
    std::string hexadecimal(binary, binaryEnd);
    // The hexadecimal form comes without a prefix, and the prefix belongs after the sign: 0.5 is
    // written as 0.5 (0x1p-1), -0.5 as -0.5 (-0x1p-1).
    if (hexadecimal.front() == '-')
        hexadecimal.insert(1, "0x");
    else
        hexadecimal.insert(0, "0x");
    return std::string(decimal, decimalEnd) + " (" + hexadecimal + ")";
}

std::string floats(const std::vector<float>& values)
{
    std::string text = "[";
    // The separator goes before every value but the first, so an empty list comes out as [] and a
    // single value without a comma.
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + number(values[i]);
    return text + "]";
}

const char* boolean(bool value)
{
    return value ? "true" : "false";
}

std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (const char c : text) {
        // char may be signed. Without the cast a byte such as 0xE9 would be widened to a negative
        // int and formatted as FFFFFFE9, cut off by the small buffer, instead of E9.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a backslash in the text can't be mistaken for the
        // start of an escape written below.
        if (c == '"' || c == '\\') {
            result += '\\';
            // The character itself follows its backslash, so a quote inside the text can't end the
            // quoted form early.
            result += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            // Control characters and bytes from 0x7F up become two-digit escapes, which keeps the
            // output plain ASCII and each text on one line: a line feed turns into \x0A.
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// The 8-4-4-4-12 form, then the implementation registry's name for it when it has one.
std::string guid(const GUID& value)
{
    char text[40];
    // The first two bytes of Data4 form the fourth group and the other six the fifth. The 36
    // characters and the terminating zero fit the 40 bytes of text.
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", value.Data1,
                  value.Data2, value.Data3, value.Data4[0], value.Data4[1], value.Data4[2], value.Data4[3],
                  value.Data4[4], value.Data4[5], value.Data4[6], value.Data4[7]);
    // The first registry entry with an equal GUID gives the name. A GUID without an entry is no
    // error and is written bare, so adding or renaming a registry entry changes the dump too.
    const auto known =
            std::find_if(ImplTypeRegistry.begin(), ImplTypeRegistry.end(),
                         [&value](const ImplTypeRegistryEntry& entry) { return entry.guid == value; });
    if (known == ImplTypeRegistry.end())
        return text;
    return std::string(text) + " (" + std::string(known->name) + ")";
}

std::string fourCC(const FourCC& value)
{
    std::string name = Core::FourCCs_toString(static_cast<Core::FourCCs>(value.code));
    // A code without a name is written as its hexadecimal value, so that it still shows in the
    // dump instead of leaving a gap.
    if (name.empty())
        name = hex(value.code);
    return name + " flag " + boolean(value.flag) + " bytesPerPixel " + std::to_string(value.bytesPerPixel);
}

std::string boardVersion(const BoardVersion& board)
{
    return "(moduleType " + std::to_string(board.moduleType) + " hwVersion " +
           std::to_string(board.hwVersion) + " idValue " + std::to_string(board.idValue) + " idFormat " +
           std::to_string(board.idFormat) + " idFlag " + std::to_string(board.idFlag) + " present " +
           boolean(board.present) + ")";
}

// Has to cover the same fields as boardVersion. A field added to one of them alone could be
// printed but not count as a change from the default, or count as one without being visible.
bool sameBoard(const BoardVersion& a, const BoardVersion& b)
{
    return a.moduleType == b.moduleType && a.hwVersion == b.hwVersion && a.idValue == b.idValue &&
           a.idFormat == b.idFormat && a.idFlag == b.idFlag && a.present == b.present;
}

// "default" for a version nobody has set, every field otherwise.
std::string hardwareVersion(const HardwareVersionInternal& version)
{
    // The comparison is with a freshly constructed version, so what counts as unset follows the
    // struct's own initial values. A version set explicitly to those same values is written as
    // default too.
    const HardwareVersionInternal unset;
    if (version.tofFirmwareVersion == unset.tofFirmwareVersion &&
        version.tofFirmwareLoaded == unset.tofFirmwareLoaded &&
        version.usbFirmwareVersion == unset.usbFirmwareVersion &&
        version.usbFirmwareVersionRead == unset.usbFirmwareVersionRead &&
        sameBoard(version.board56, unset.board56) && sameBoard(version.sensorBoard, unset.sensorBoard) &&
        sameBoard(version.controllerBoard, unset.controllerBoard) &&
        sameBoard(version.board54, unset.board54) && sameBoard(version.board55, unset.board55))
        return "default";
    return "tofFirmwareVersion " + std::to_string(version.tofFirmwareVersion) + " tofFirmwareLoaded " +
           boolean(version.tofFirmwareLoaded) + " usbFirmwareVersion " +
           std::to_string(version.usbFirmwareVersion) + " usbFirmwareVersionRead " +
           boolean(version.usbFirmwareVersionRead) + " board56 " + boardVersion(version.board56) +
           " sensorBoard " + boardVersion(version.sensorBoard) + " controllerBoard " +
           boardVersion(version.controllerBoard) + " board54 " + boardVersion(version.board54) + " board55 " +
           boardVersion(version.board55);
}

std::string source(ROM::ObjectSource value)
{
    // Starts with a space, because it is appended straight after a value on the same line.
    return " source " + std::to_string(static_cast<int>(value));
}

} // namespace

// The lines of one node descriptor. Places are named within the node; the writer's map says where an object
// stood first.
class DescriptorWriter::NodeWriter
{
public:
    // Only references are kept: the stream, the node's name and the map must outlive this object.
    // The map belongs to the enclosing writer and carries what earlier nodes have written.
    NodeWriter(std::ostream& out, const std::string& node, std::unordered_map<const void*, Place>& written)
        : m_out(out)
        , m_node(node)
        , m_written(written)
    {}

    void write(const Core::NodeDescriptor& descriptor)
    {
        // Each cast tests for one descriptor class. A descriptor of any other class ends in the
        // last branch, which writes the common fields under the name NodeDescriptor, so a new
        // class needs a branch of its own to show its fields.
        if (const auto* depth = dynamic_cast<const Core::DepthNodeDescriptor*>(&descriptor))
            writeDepth(*depth);
        else if (const auto* color = dynamic_cast<const Core::ColorNodeDescriptor*>(&descriptor))
            writeColor(*color);
        else if (const auto* audio = dynamic_cast<const Core::AudioNodeDescriptor*>(&descriptor))
            writeAudio(*audio);
        else if (dynamic_cast<const Core::UnsupportedNodeDescriptor*>(&descriptor))
            writeCommon("UnsupportedNodeDescriptor", descriptor);
        else
            writeCommon("NodeDescriptor", descriptor);
    }

private:
    // Starts a line with two spaces per level and returns the stream for the rest; the caller ends
    // the line itself.
    std::ostream& line(int depth) { return m_out << std::string(static_cast<std::size_t>(2 * depth), ' '); }

    // True, after writing the reference, when object has been written before; otherwise remembers place.
    bool writtenBefore(const void* object, const std::string& place, int depth, const std::string& lead)
    {
        // try_emplace leaves an existing entry alone, so the map keeps the place where an object
        // stood first. The key is the object's address: objects must stay alive while the writer
        // is in use, or a new one at a reused address would be taken for an old one.
        const auto [found, fresh] = m_written.try_emplace(object, Place{m_node, place});
        if (fresh)
            return false;
        // The node is named only when it is another one. A repeated object reads "profile 2 =
        // configuration 3" within its node and "profile 2 = node 4 configuration 3" from a later
        // node.
        line(depth) << lead << "= " << (found->second.node == m_node ? "" : found->second.node + " ")
                    << found->second.place << "\n";
        return true;
    }

    void writeCommon(const char* className, const Core::NodeDescriptor& descriptor)
    {
        // These lines come first for every node class, after the class line, and the order in
        // which they are written is part of the canonical form.
        const HardwareIDs& ids = descriptor.hardwareIDs;
        line(1) << "class " << className << "\n";
        line(1) << "hardwareIDs vendor " << hex(ids.vendorId, 4) << " product " << hex(ids.productId, 4)
                << " revision " << ids.revision << " interface " << ids.interface << "\n";
        line(1) << "maxParentLevel " << descriptor.maxParentLevel << "\n";
        line(1) << "type " << descriptor.type << "\n";
        line(1) << "model " << descriptor.model << "\n";
        line(1) << "implementationID productGUID " << guid(descriptor.implementationID.productGUID)
                << " implType " << quoted(descriptor.implementationID.implType) << "\n";
        line(1) << "nodeImplGUID " << guid(descriptor.nodeImplGUID) << "\n";
        line(1) << "avDeviceImplGUID " << guid(descriptor.avDeviceImplGUID) << "\n";
        line(1) << "backwardCompatible " << boolean(descriptor.backwardCompatible) << "\n";
        line(1) << "revisionGranularity " << descriptor.revisionGranularity << "\n";
    }

    template <typename List, typename WriteEntry>
    void writeOptionalList(const char* name, const std::optional<List>& list, WriteEntry writeEntry)
    {
        // A list that isn't set and one that is set but empty are told apart: the first is written
        // as absent, the second with the count 0.
        if (!list) {
            line(1) << name << " absent\n";
            return;
        }
        line(1) << name << " " << list->size() << "\n";
        // Entries are numbered from 1, the way the references name them. writeEntry gets that
        // number and may ignore it, as the intrinsics do.
        for (std::size_t i = 0; i < list->size(); ++i)
            writeEntry(i + 1, (*list)[i]);
    }

    void writeIntrinsics(const CameraIntrinsics& intrinsics)
    {
        const IntrinsicParametersInternal& p = intrinsics.parameters;
        line(2) << "frameFormat " << static_cast<int>(intrinsics.frameFormat) << " width " << p.width
                << " height " << p.height << "\n";
        // Name and value stand side by side, so the order of this table is the order of the lines.
        // Each value gets a line of its own, one level below the frame format and size.
        const std::pair<const char*, float> values[] = {{"fx", p.fx}, {"fy", p.fy}, {"cx", p.cx},
                                                        {"cy", p.cy}, {"k1", p.k1}, {"k2", p.k2},
                                                        {"k3", p.k3}, {"p1", p.p1}, {"p2", p.p2}};
        for (const auto& [name, value] : values)
            line(3) << name << " " << number(value) << "\n";
    }

    void writeCommand(const Utils::SmartPtr<IO::xuRequest>& command, const std::string& place, int depth,
                      const std::string& lead)
    {
        // Null is handled before the lookup. Otherwise the first null would be remembered like an
        // object and every later one written as a reference to it.
        if (!command) {
            line(depth) << lead << "null\n";
            return;
        }
        if (writtenBefore(command.get(), place, depth, lead))
            return;
        // Begins the line that exactly one of the branches below completes, each with its own line
        // end.
        std::ostream& out = line(depth) << lead;
        // The request's class decides which fields are shown. A class without a branch is written
        // as xuRequest with its type alone, so differences in its other fields would not appear in
        // the dump.
        if (const auto* uvc = dynamic_cast<const IO::UVCCommandRequest*>(command.get())) {
            // The casts make type and prefix print as numbers, whatever enumeration or byte type
            // holds them.
            out << "UVCCommandRequest type " << static_cast<int>(uvc->type) << " prefix "
                << static_cast<int>(uvc->prefix) << " address " << uvc->address << " value " << uvc->value
                << "\n";
        } else if (const auto* i2c = dynamic_cast<const IO::setI2CRegisterRequest*>(command.get())) {
            out << "setI2CRegisterRequest type " << static_cast<int>(i2c->type) << " slaveAddress "
                << i2c->slaveAddress << " registerAddress " << i2c->registerAddress << " value " << i2c->value
                << " addressLength " << i2c->addressLength << " valueLength " << i2c->valueLength << "\n";
        } else if (const auto* upload = dynamic_cast<const IO::FwUploadRequest*>(command.get())) {
            out << "FwUploadRequest type " << static_cast<int>(upload->type) << " fileName "
                << quoted(upload->fileName) << "\n";
        } else {
            out << "xuRequest type " << static_cast<int>(command->type) << "\n";
        }
    }

    void writeCommands(const char* name, const std::optional<Core::DepthNodeDescriptor::CommandList>& list)
    {
        // The place is the list's name and the number, such as "preCommonSettings 2", while the
        // line itself starts with the number alone. A later use of the same command then reads "1
        // = preCommonSettings 2".
        writeOptionalList(name, list, [&](std::size_t index, const Utils::SmartPtr<IO::xuRequest>& command) {
            writeCommand(command, std::string(name) + " " + std::to_string(index), 2,
                         std::to_string(index) + " ");
        });
    }

    void writeCalibration(const ROM::Configuration& calibration, int depth)
    {
        line(depth) << "calibration\n";
        // Each record is followed by its source, so two calibrations with equal values from
        // different places still differ in the dump.
        line(depth + 1) << "phaseOffset1 " << calibration.m_phaseOffset1.value
                        << source(calibration.m_phaseOffset1Source) << "\n";
        line(depth + 1) << "phaseOffset2 " << calibration.m_phaseOffset2.value
                        << source(calibration.m_phaseOffset2Source) << "\n";
        line(depth + 1) << "temperatureCalibration1 " << floats(calibration.m_temperatureCalibration1.values)
                        << source(calibration.m_temperatureCalibration1Source) << "\n";
        line(depth + 1) << "temperatureCompensation1 algorithm "
                        << static_cast<int>(calibration.m_temperatureCompensation1.algorithm)
                        << " parameters " << floats(calibration.m_temperatureCompensation1.parameters)
                        << source(calibration.m_temperatureCompensation1Source) << "\n";
        // Serves both cyclic records. The source is passed separately because the configuration
        // keeps it beside the record, not inside it.
        const auto cyclic = [&](const char* name, const ROM::CyclicErrorCorrectionData& record,
                                ROM::ObjectSource from) {
            line(depth + 1) << name << " algorithm " << static_cast<int>(record.algorithm) << " coefficients "
                            << floats(record.coefficients) << source(from) << "\n";
        };
        const auto gradient = [&](const char* name, const ROM::GradientDistortionCorrectionData& record,
                                  ROM::ObjectSource from) {
            // Of the referenced table only the size is written, and "none" when first is not set.
            // A change of the table's content at the same size does not show.
            line(depth + 1) << name << " algorithm " << static_cast<int>(record.algorithm) << " coefficients "
                            << floats(record.coefficients) << " tableReference "
                            << (record.tableReference.first
                                        ? std::to_string(record.tableReference.second) + " bytes"
                                        : std::string("none"))
                            << source(from) << "\n";
        };
        // The two records for each number stay together, cyclic before gradient, first all of
        // number 1 and then all of number 2.
        cyclic("cyclicErrorCorrection1", calibration.m_cyclicErrorCorrection1,
               calibration.m_cyclicErrorCorrection1Source);
        gradient("gradientDistortionCorrection1", calibration.m_gradientDistortionCorrection1,
                 calibration.m_gradientDistortionCorrection1Source);
        cyclic("cyclicErrorCorrection2", calibration.m_cyclicErrorCorrection2,
               calibration.m_cyclicErrorCorrection2Source);
        gradient("gradientDistortionCorrection2", calibration.m_gradientDistortionCorrection2,
                 calibration.m_gradientDistortionCorrection2Source);
    }

    void writeDepthConfiguration(const Utils::SmartPtr<DepthBaseConfiguration>& configuration,
                                 const std::string& place, int depth, const std::string& lead)
    {
        // As for commands, null must not reach the map of written objects.
        if (!configuration) {
            line(depth) << lead << "null\n";
            return;
        }
        // Returning here leaves out the whole nested part, calibration and commands included: a
        // configuration that is used twice is written in full once and then as a single reference
        // line.
        if (writtenBefore(configuration.get(), place, depth, lead))
            return;
        // Null for a configuration that is only a DepthBaseConfiguration. The lines guarded by
        // full further down are then left out altogether, not written with placeholder values.
        const auto* full = dynamic_cast<const DepthConfiguration*>(configuration.get());
        line(depth) << lead << (full ? "DepthConfiguration" : "DepthBaseConfiguration") << " name "
                    << quoted(configuration->getName()) << "\n";
        const int inner = depth + 1;
        line(inner) << "type " << static_cast<int>(configuration->getType()) << "\n";
        line(inner) << "frameFormat " << static_cast<int>(configuration->getFrameFormat()) << "\n";
        line(inner) << "framerate " << configuration->getFramerate() << "\n";
        // The fields of the full class are written among those of the base, not after them, which
        // is why full is tested in two places. Gathering them in one block would change the order
        // of the lines.
        if (full) {
            line(inner) << "cameraMode " << static_cast<int>(full->getCameraMode()) << "\n";
            line(inner) << "saturation " << boolean(full->getSaturation()) << "\n";
        }
        line(inner) << "fourCC " << fourCC(configuration->getFourCC()) << "\n";
        line(inner) << "sectionUID " << hex(configuration->getSectionUID(), 4) << "\n";
        line(inner) << "phaseDelayOffset " << configuration->getPhaseDelayOffset() << "\n";
        if (full) {
            line(inner) << "dealiasing " << boolean(full->getDealiasing()) << "\n";
            line(inner) << "autoswitch " << boolean(full->getAutoswitch()) << "\n";
            line(inner) << "frameAccumulationCount " << full->getFrameAccumulationCount() << "\n";
            line(inner) << "modulationFrequency1 " << number(full->getModulationFrequency1()) << "\n";
            line(inner) << "modulationFrequency2 " << number(full->getModulationFrequency2()) << "\n";
        }
        std::string uids = "[";
        // A text longer than the opening bracket means that an entry has already been added, and
        // only then is a separator needed: [0x0001, 0x00A2], or [] for none.
        for (const uint16_t uid : configuration->getCalibrationUIDs())
            uids += (uids.size() > 1 ? ", " : "") + hex(uid, 4);
        line(inner) << "calibrationUIDs " << uids << "]\n";
        line(inner) << "lensType " << static_cast<int>(configuration->getLensType()) << "\n";
        line(inner) << "sensorType " << static_cast<int>(configuration->getSensorType()) << "\n";
        line(inner) << "illuminationType " << static_cast<int>(configuration->getIlluminationType()) << "\n";
        line(inner) << "fourthTypeWord " << configuration->getFourthTypeWord() << "\n";
        line(inner) << "calibrationHardwareVersion "
                    << hardwareVersion(configuration->getCalibrationHardwareVersion()) << "\n";
        writeCalibration(configuration->getCalibration(), inner);
        const DepthBaseConfiguration::CommandList& commands = configuration->getCommands();
        line(inner) << "commands " << commands.size() << "\n";
        // The configuration's place is put in front, as in "configuration 2 command 1", since
        // every configuration numbers its commands from 1. A command shared by two configurations
        // is written in full under the first of them only.
        for (std::size_t i = 0; i < commands.size(); ++i)
            writeCommand(commands[i], place + " command " + std::to_string(i + 1), inner + 1,
                         std::to_string(i + 1) + " ");
    }

    // The order of the lists matters beyond the layout: whichever list comes first holds the full
    // text of a shared object, and the later ones refer back to it.
    void writeDepth(const Core::DepthNodeDescriptor& descriptor)
    {
        writeCommon("DepthNodeDescriptor", descriptor);
        line(1) << "depthCapabilities " << hex(descriptor.depthCapabilities) << "\n";
        line(1) << "depthFlags " << hex(descriptor.depthFlags) << "\n";
        const ConfidenceThresholdRange& range = descriptor.confidenceThresholdRange;
        line(1) << "confidenceThresholdRange minimum " << range.minimum << " maximum " << range.maximum
                << " step " << range.step << " defaultValue " << range.defaultValue << "\n";
        if (descriptor.romElements) {
            // Copied into an ordered map, so the lines follow the ids and not the order in which
            // the descriptor's own container happens to hand out its elements. Without it equal
            // descriptors could give different dumps.
            const std::map<uint64_t, Core::ROMElement> sorted(descriptor.romElements->begin(),
                                                              descriptor.romElements->end());
            line(1) << "romElements " << sorted.size() << "\n";
            for (const auto& [id, element] : sorted)
                line(2) << "id " << id << " address " << element.address << " size " << element.size << "\n";
        } else {
            line(1) << "romElements absent\n";
        }
        if (descriptor.extrinsics) {
            const ExtrinsicParametersInternal& e = *descriptor.extrinsics;
            line(1) << "extrinsics\n";
            // The rotation goes row by row and the translation follows. As with the intrinsics,
            // the table fixes the order and the spelling of the lines.
            const std::pair<const char*, float> values[] = {{"R11", e.R11}, {"R12", e.R12}, {"R13", e.R13},
                                                            {"R21", e.R21}, {"R22", e.R22}, {"R23", e.R23},
                                                            {"R31", e.R31}, {"R32", e.R32}, {"R33", e.R33},
                                                            {"T1", e.T1},   {"T2", e.T2},   {"T3", e.T3}};
            for (const auto& [name, value] : values)
                line(2) << name << " " << number(value) << "\n";
        } else {
            line(1) << "extrinsics absent\n";
        }
        // The intrinsics are values held in the list, not shared objects, so they are written in
        // full each time and never as references.
        writeOptionalList(
                "depthIntrinsics", descriptor.depthIntrinsics,
                [&](std::size_t, const CameraIntrinsics& intrinsics) { writeIntrinsics(intrinsics); });
        writeOptionalList(
                "colorIntrinsics", descriptor.colorIntrinsics,
                [&](std::size_t, const CameraIntrinsics& intrinsics) { writeIntrinsics(intrinsics); });
        writeCommands("preCommonSettings", descriptor.preCommonSettings);
        writeOptionalList(
                "configurations", descriptor.configurations,
                [&](std::size_t index, const Utils::SmartPtr<DepthBaseConfiguration>& configuration) {
                    // One text serves as the place to remember and, with a space added, as the
                    // start of the line, so a reference repeats exactly what the reader finds at
                    // the first position.
                    const std::string place = "configuration " + std::to_string(index);
                    writeDepthConfiguration(configuration, place, 2, place + " ");
                });
        // Comes after the configurations, so a default that is one of them shrinks to "profile 1 =
        // configuration 2". A default that isn't in the list is written in full here and
        // remembered as "default profile 1".
        writeOptionalList("defaultConfigurations", descriptor.defaultConfigurations,
                          [&](std::size_t, const Core::DefaultDepthConfiguration& entry) {
                              // Named by the entry's profile number, not by its position in the
                              // list.
                              const std::string profile = "profile " + std::to_string(entry.profile);
                              writeDepthConfiguration(entry.configuration, "default " + profile, 2,
                                                      profile + " ");
                          });
        // A command object that already stood in the common settings before, or in a
        // configuration, appears in these two lists as a reference.
        writeCommands("postCommonSettings", descriptor.postCommonSettings);
        writeCommands("stopCommonSettings", descriptor.stopCommonSettings);
        if (descriptor.sensorNames) {
            // Sorted by id for the same reason as the ROM elements.
            const std::map<uint32_t, std::string> sorted(descriptor.sensorNames->begin(),
                                                         descriptor.sensorNames->end());
            line(1) << "sensorNames " << sorted.size() << "\n";
            for (const auto& [id, name] : sorted)
                line(2) << "id " << id << " " << quoted(name) << "\n";
        } else {
            line(1) << "sensorNames absent\n";
        }
        if (descriptor.driftCompensation)
            line(1) << "driftCompensation sensor " << descriptor.driftCompensation->sensor << " coefficient "
                    << number(descriptor.driftCompensation->coefficient) << "\n";
        else
            line(1) << "driftCompensation absent\n";
        // The entries carry no number; their order in the descriptor is the order of the lines.
        writeOptionalList("overheatingThresholds", descriptor.overheatingThresholds,
                          [&](std::size_t, const OverheatingThreshold& threshold) {
                              line(2) << "sensor " << threshold.sensor << " coolDownTemperature "
                                      << number(threshold.coolDownTemperature) << " warningTemperature "
                                      << number(threshold.warningTemperature) << " shutdownTemperature "
                                      << number(threshold.shutdownTemperature) << "\n";
                          });
        line(1) << "imuLedCount " << descriptor.imuLedCount << "\n";
        line(1) << "firmwareFileName " << quoted(descriptor.firmwareFileName) << "\n";
        // A plain list rather than an optional one: with no points it is written with the count 0,
        // not as absent.
        line(1) << "processingPoints " << descriptor.processingPoints.size() << "\n";
        for (const std::array<float, 3>& point : descriptor.processingPoints)
            line(2) << "x " << number(point[0]) << " y " << number(point[1]) << " z " << number(point[2])
                    << "\n";
        line(1) << "processingFactor " << number(descriptor.processingFactor) << "\n";
    }

    std::string colorFields(const ColorConfiguration& configuration)
    {
        // Returns the text without indentation or line end, because writeConfigurationLists puts
        // the lead before it and ends the line. The whole configuration fits one line, unlike a
        // depth configuration.
        return "ColorConfiguration name " + quoted(configuration.getName()) + " type " +
               std::to_string(configuration.getType()) + " frameFormat " +
               std::to_string(configuration.getFrameFormat()) + " framerate " +
               std::to_string(configuration.getFramerate()) + " powerLineFrequency " +
               std::to_string(configuration.getPowerLineFrequency()) + " compressionType " +
               std::to_string(configuration.getCompressionType());
    }

    std::string audioFields(const AudioConfiguration& configuration)
    {
        // Used in the same way as colorFields, and bound by the same rule: no line break in the
        // returned text.
        return "AudioConfiguration name " + quoted(configuration.getName()) + " type " +
               std::to_string(configuration.getType()) + " channels " +
               std::to_string(configuration.getChannels()) + " bitsPerSample " +
               std::to_string(configuration.getBitsPerSample()) + " sampleRate " +
               std::to_string(configuration.getSampleRate());
    }

    // The two lists a colour or audio descriptor holds in itself.
    template <typename Descriptor, typename Fields>
    void writeConfigurationLists(const Descriptor& descriptor, Fields fields)
    {
        // Works for both lists and both kinds of configuration. When writtenBefore returns true it
        // has already written the reference line, so that case needs no branch here.
        const auto one = [&](const auto& configuration, const std::string& place, const std::string& lead) {
            if (!configuration)
                line(2) << lead << "null\n";
            else if (!writtenBefore(configuration.get(), place, 2, lead))
                line(2) << lead << fields(*configuration) << "\n";
        };
        // These lists are not optional, so an empty one shows the count 0 and the word absent does
        // not occur.
        line(1) << "configurations " << descriptor.configurations.size() << "\n";
        for (std::size_t i = 0; i < descriptor.configurations.size(); ++i) {
            const std::string place = "configuration " + std::to_string(i + 1);
            one(descriptor.configurations[i], place, place + " ");
        }
        line(1) << "defaultConfigurations " << descriptor.defaultConfigurations.size() << "\n";
        // Follows the configurations so that a default which shares one of their objects becomes a
        // reference to it, as for depth nodes.
        for (const auto& entry : descriptor.defaultConfigurations) {
            const std::string profile = "profile " + std::to_string(entry.profile);
            one(entry.configuration, "default " + profile, profile + " ");
        }
    }

    void writeColor(const Core::ColorNodeDescriptor& descriptor)
    {
        writeCommon("ColorNodeDescriptor", descriptor);
        line(1) << "colorFlags " << hex(descriptor.colorFlags) << "\n";
        line(1) << "cameraControlsFlags " << hex(descriptor.cameraControlsFlags) << "\n";
        const CameraControls& c = descriptor.defaultCameraControls;
        line(1) << "defaultCameraControls brightness " << c.brightness << " contrast " << c.contrast
                << " saturation " << c.saturation << " hue " << c.hue << " gamma " << c.gamma
                << " powerLineFrequency " << c.powerLineFrequency << " whiteBalance " << c.whiteBalance
                << " sharpness " << c.sharpness << " exposure " << c.exposure << " exposureAuto "
                << c.exposureAuto << " whiteBalanceAuto " << boolean(c.whiteBalanceAuto)
                << " exposureAutoPriority " << boolean(c.exposureAutoPriority) << " gain " << c.gain << "\n";
        // The parameter c of the lambda hides the camera controls of the same name above; inside
        // it c is the configuration.
        writeConfigurationLists(descriptor, [this](const ColorConfiguration& c) { return colorFields(c); });
    }

    void writeAudio(const Core::AudioNodeDescriptor& descriptor)
    {
        writeCommon("AudioNodeDescriptor", descriptor);
        writeConfigurationLists(descriptor, [this](const AudioConfiguration& c) { return audioFields(c); });
    }

    std::ostream& m_out;
    // A reference to the name passed to writeNode. It is what tells an object of this node from
    // one of an earlier node when a reference is written.
    const std::string& m_node;
    std::unordered_map<const void*, Place>& m_written;
};

void DescriptorWriter::writeNode(std::ostream& out, const std::string& node,
                                 const Core::NodeDescriptor& descriptor)
{
    // The helper lives for this one call, while m_written stays with the DescriptorWriter.
    // References across nodes therefore need one writer for the whole dump, with the nodes passed
    // in their final order; a skipped node would move the first place of its shared objects to a
    // later one.
    NodeWriter(out, node, m_written).write(descriptor);
}

void DescriptorWriter::writeDevice(std::ostream& out, int row, const Core::DeviceDescriptor& descriptor)
{
    // Uses neither the map nor a NodeWriter: a device has no shared objects here and takes a
    // single line without indentation, so devices can be written or left out independently of each
    // other.
    const Core::DeviceHardwareIDs& ids = descriptor.hardwareIDs;
    out << "device " << row << " vendor " << hex(ids.vendorId, 4) << " product " << hex(ids.productId, 4)
        << " revision " << ids.revision << " deviceFlags " << hex(descriptor.deviceFlags)
        << " deviceCapabilities " << hex(descriptor.deviceCapabilities) << " backwardCompatible "
        << boolean(descriptor.backwardCompatible) << " revisionGranularity " << descriptor.revisionGranularity
        << "\n";
}

} // namespace Kestravion::Tools
