// The canonical text of a legacy KV290 node's configuration list.
#include "tools/kv290-legacy-modes/ModeDumpWriter.h"
#include "device-io/chips/QVGADRegisterTable.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugin-framework/requests/sleepRequest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace Kestravion::Tools {
namespace {

// Renders a list of camera configurations as line-based text that depends only on their content
// and order, so two dumps can be compared as text. ModeDumpWriter::write walks the list and hands
// each non-null command record to recordLine, which picks a formatter by the record's type tag.
// Register writes and system state have helpers of their own here, and those reach floatText and
// printed for the numbers. Nothing is kept between calls; the text goes to the caller's stream.
// The slave addresses below decide which short form a register write gets.
constexpr uint32_t controllerSlave = 0x21;
constexpr uint32_t sensorSlave = 0x42;
constexpr uint32_t auxiliarySlave = 0x63;
constexpr uint32_t sensorFieldBase = 2000;

// The result is cut at 127 characters, without an error. The values go through C varargs, so each
// must match its conversion in the format, and a std::string cannot be passed.
std::string printed(const char* format, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, values...);
    return text;
}

std::string uid(uint16_t value)
{
    return printed("0x%04x", static_cast<unsigned int>(value));
}

// The bit pattern tells apart values whose decimal text can be the same, such as NaNs with
// different payloads. 1.0f gives "1.0 0x3f800000".
std::string floatWithBits(float value)
{
    return ModeDumpWriter::floatText(value) + " " + printed("0x%08x", std::bit_cast<uint32_t>(value));
}

// The lowest byte comes first: 0x20363159 gives "Y16 ". The result has four characters whatever
// the code, so a zero byte ends up in the text as it is.
std::string fourCC(const FourCC& code)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<char>((code.code >> shift) & 0xFF);
    return text;
}

// The type tag alone selects the cast, so a request's tag must agree with its class. A type
// without a case yields its number instead of a value.
std::string parameterValue(const IO::xuRequest& parameter)
{
    switch (parameter.type) {
    case IO::XU_REQUEST_SET_INT_PARAMETER:
        return std::to_string(static_cast<const IO::setIntParameterRequest&>(parameter).value);
    case IO::XU_REQUEST_SET_FLOAT_PARAMETER:
        return ModeDumpWriter::floatText(static_cast<const IO::setFloatParameterRequest&>(parameter).value);
    case IO::XU_REQUEST_SET_BOOL_PARAMETER:
        return static_cast<const IO::setBoolParameterRequest&>(parameter).value ? "1" : "0";
    default:
        return "request type=" + std::to_string(parameter.type);
    }
}

std::string i2cLine(const IO::setI2CRegisterRequest& write)
{
    if (write.slaveAddress == controllerSlave)
        return printed("ctl %u 0x%04x", write.registerAddress, write.value);
    // The test against the base comes before the subtractions, which would otherwise wrap for a
    // smaller unsigned address. Ids start at 1 and the table at 0: register 2001 is id 1 and takes
    // its name from entry 0. Register 2000, or an id past the table, falls through to the general
    // form at the end.
    if (write.slaveAddress == sensorSlave && write.registerAddress >= sensorFieldBase &&
        write.registerAddress - sensorFieldBase >= 1 &&
        write.registerAddress - sensorFieldBase <= IO::qvgadFieldCount) {
        const uint32_t id = write.registerAddress - sensorFieldBase;
        return printed("field %u %s %u", id, IO::qvgadFieldTable[id - 1].name, write.value);
    }
    if (write.slaveAddress == auxiliarySlave)
        return printed("aux 0x%02x 0x%02x", write.registerAddress, write.value);
    // Only this form shows the address and value lengths.
    return printed("i2c slave=0x%02x register=%u value=0x%x address=%u value=%u", write.slaveAddress,
                   write.registerAddress, write.value, write.addressLength, write.valueLength);
}

// The map is unordered: its iteration order is the standard library's bucket order, no property of the
// request. The entries are written in the order the configurations put them in (frame format, frame rate,
// raw output mode, camera mode, dealiasing), any others after them by ascending parameter.
constexpr std::array<ParameterType, 5> systemStateOrder{
        PARAMETER_TYPE_NATIVE_FRAME_FORMAT, PARAMETER_TYPE_FRAME_RATE, PARAMETER_TYPE_RAW_OUTPUT_MODE,
        PARAMETER_TYPE_CAMERA_MODE, PARAMETER_TYPE_DEALIASING_ON};

std::string systemStateLine(const IO::setSystemStateRequest& state)
{
    std::vector<ParameterType> keys;
    for (const ParameterType key : systemStateOrder) {
        if (state.parameters.count(key))
            keys.push_back(key);
    }
    // Keys outside the fixed order are still written, so a new parameter shows up in the dump
    // rather than vanishing.
    std::vector<ParameterType> others;
    for (const auto& entry : state.parameters) {
        if (std::find(systemStateOrder.begin(), systemStateOrder.end(), entry.first) ==
            systemStateOrder.end())
            others.push_back(entry.first);
    }
    // Without the sort these keys would keep the map's iteration order, and equal requests could
    // give different lines.
    std::sort(others.begin(), others.end());
    keys.insert(keys.end(), others.begin(), others.end());
    std::string line = "sys";
    for (const ParameterType key : keys) {
        // Each key was found in the map above, so at() does not throw. An entry with a null
        // request prints as "none".
        const auto& request = state.parameters.at(key);
        line += " " + std::to_string(key) + "=" + (request ? parameterValue(*request) : "none");
    }
    return line;
}

} // namespace

std::string ModeDumpWriter::floatText(float value)
{
    // Nine significant digits are enough to read the same float back. 30 prints as "30" and
    // becomes "30.0", while "1e+09", "inf" and "nan" stay as they are.
    std::string text = printed("%.9g", static_cast<double>(value));
    if (text.find_first_of(".eni") == std::string::npos)
        text += ".0";
    return text;
}

std::string ModeDumpWriter::recordLine(const IO::xuRequest& record)
{
    switch (record.type) {
    case IO::XU_REQUEST_SET_SYSTEM_STATE:
        return systemStateLine(static_cast<const IO::setSystemStateRequest&>(record));
    case IO::XU_REQUEST_SET_I2C_REGISTER:
        return i2cLine(static_cast<const IO::setI2CRegisterRequest&>(record));
    case IO::XU_REQUEST_SLEEP:
        return "sleep " + std::to_string(static_cast<const IO::sleepRequest&>(record).duration);
    // An unknown record still gets a line, so the records keep their number and order in the dump.
    default:
        return "request type=" + std::to_string(record.type);
    }
}

void ModeDumpWriter::write(std::ostream& out, const std::vector<ConfigurationPtr>& configurations,
                           const ConfigurationPtr& defaultConfiguration, const ConfigurationPtr& applied)
{
    // Either pointer may be empty, which the header line shows as "none".
    const auto mark = [](const ConfigurationPtr& configuration) {
        return configuration ? uid(configuration->getSectionUID()) : std::string("none");
    };
    out << "configurations " << configurations.size() << " default " << mark(defaultConfiguration)
        << " applied " << mark(applied) << "\n";
    for (const ConfigurationPtr& configuration : configurations) {
        // Null for a configuration that is not a DepthConfiguration; its depth lines are then left
        // out, not written empty. The entries of the list themselves must not be null, as they are
        // dereferenced without a check.
        const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
        out << "mode " << uid(configuration->getSectionUID()) << " " << configuration->getName() << "\n";
        out << "  format " << configuration->getFrameFormat() << "\n";
        out << "  fps " << configuration->getFramerate() << "\n";
        if (depth) {
            out << "  cameraMode " << depth->getCameraMode() << "\n";
            out << "  saturation " << depth->getSaturation() << "\n";
        }
        out << "  fourcc " << fourCC(configuration->getFourCC()) << "\n";
        out << "  sectionUid " << uid(configuration->getSectionUID()) << "\n";
        out << "  phaseDelayOffset " << configuration->getPhaseDelayOffset() << "\n";
        // A second depth block, apart from the first, keeps the common fields between them at
        // their fixed place in the output.
        if (depth) {
            out << "  dealiasing " << depth->getDealiasing() << "\n";
            out << "  frequencies " << floatWithBits(depth->getModulationFrequency1()) << " "
                << floatWithBits(depth->getModulationFrequency2()) << "\n";
            out << "  accumulation " << depth->getFrameAccumulationCount() << "\n";
            out << "  autoswitch " << depth->getAutoswitch() << "\n";
        }
        // Comparing pointers marks the right entry even when two configurations share a section
        // UID. With no default, each entry gets 0.
        out << "  default " << (configuration.get() == defaultConfiguration.get()) << "\n";
        out << "  applied " << (configuration.get() == applied.get()) << "\n";
        out << "  records " << configuration->getCommands().size() << "\n";
        // A null record prints as "none", so the lines that follow match the count just written.
        for (const auto& record : configuration->getCommands())
            out << "    " << (record ? recordLine(*record) : std::string("none")) << "\n";
    }
}

} // namespace Kestravion::Tools
