// The parameter-interpreter host: binding the library, error codes turned into plug-in exceptions, and the
// system-state, range and calibration forms exchanged with the library.
#include "plugin-framework/interfaces/ParameterInterpreter.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/LittleEndian.h"
#include "foundation/system/DynamicLibrary.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/setParameterRequest.h"

#include <algorithm>
#include <dlfcn.h>
#include <exception>

namespace Kestravion::IO {
namespace {

namespace LittleEndian = Utils::LittleEndian;
using namespace InterpreterFunctions;

// Binds a parameter-interpreter library through its exported functions and turns its error codes
// into plug-in exceptions. initialize() resolves the functions, creates the library's instance and
// has it accept the callbacks; until then function() throws, while dispose() and getLastError()
// need no more than the instance. System states travel as packed records that marshal() writes and
// unmarshal() checks; ranges and calibrations arrive through askWithSize(), which bounds the size
// the library claims. This table is indexed by parameter number and tells unmarshal() how long a
// record is: parameter byte 7 gives BOOL, hence 2 bytes.
constexpr std::array<ParameterValueType, PARAMETER_TYPE_CAMERA_MODE + 1> s_valueTypes{
        PARAMETER_VALUE_TYPE_FLOAT,              // LeftIlluminationVoltage
        PARAMETER_VALUE_TYPE_FLOAT,              // RightIlluminationVoltage
        PARAMETER_VALUE_TYPE_FLOAT,              // MixingVoltage
        PARAMETER_VALUE_TYPE_FLOAT,              // FrameRate
        PARAMETER_VALUE_TYPE_INT,                // MicroFrameNumber
        PARAMETER_VALUE_TYPE_FLOAT,              // IntegrationTime
        PARAMETER_VALUE_TYPE_FLOAT,              // ModulationFrequency
        PARAMETER_VALUE_TYPE_BOOL,               // DealiasingOn
        PARAMETER_VALUE_TYPE_FLOAT,              // DealiasingFrequency
        PARAMETER_VALUE_TYPE_INT,                // MixingSignalsMode
        PARAMETER_VALUE_TYPE_INT,                // IlluminationMode
        PARAMETER_VALUE_TYPE_INT,                // RawOutputMode
        PARAMETER_VALUE_TYPE_FLOAT,              // Range
        PARAMETER_VALUE_TYPE_REGION_OF_INTEREST, // RegionOfInterest
        PARAMETER_VALUE_TYPE_BOOL,               // StreamEnable
        PARAMETER_VALUE_TYPE_INT,                // NativeFrameFormat
        PARAMETER_VALUE_TYPE_INT,                // CameraMode
};

// Bytes of a system-state record, by value type; 0 for a type without a record.
constexpr std::array<unsigned int, 5> s_recordSizes{0, 5, 5, 2, 9};

// The dynamic loader's text for the last failure on this thread.
std::string loaderError()
{
    // dlerror() returns null when no failure is pending and clears the pending one as it reports
    // it. The pointer is therefore fetched once and tested, since a std::string must not be built
    // from null.
    const char* text = dlerror();
    return text ? text : "";
}

// Does not return. A value out of range becomes an argument exception, which lets a caller tell a
// bad value from a failed transfer; every other code becomes an I/O exception with the given
// message.
void throwWriteFailure(ErrorCode result, const char* message)
{
    if (result == ERROR_CODE_OUT_OF_RANGE)
        throw Kestravion::Plugin::ArgumentPluginException("value out of range");
    throw Kestravion::Plugin::IOPluginException(message);
}

int parameterNumber(ParameterType parameter)
{
    return static_cast<int>(parameter);
}

// Stores one record's value into the command that takes it, or with store false only checks that it would;
// false when command cannot take a value of that type. A command's kind names its class (each parameter kind
// is made by its own class alone), so the kind is checked rather than the class cast dynamically, which
// compares type names for every record.
bool storeValue(xuRequest* command, ParameterValueType valueType, const uint8_t* value, bool store)
{
    // A map entry may hold a null command; it has no place for a value, so the record is refused.
    if (!command)
        return false;
    // valueType comes from the parameter's number and command->type from the object in the map;
    // the two must agree before the static_casts below are valid.
    switch (valueType) {
    case PARAMETER_VALUE_TYPE_FLOAT:
    case PARAMETER_VALUE_TYPE_INT:
        // Either command takes the 32 bits as they are, whatever the parameter's own type.
        if (command->type == XU_REQUEST_SET_FLOAT_PARAMETER) {
            if (store)
                static_cast<setFloatParameterRequest*>(command)->value = LittleEndian::load<float>(value);
            return true;
        }
        // The bits are not converted between the two types: a record holding the float 1.0
        // (0x3F800000) stored into an int command gives 1065353216.
        if (command->type == XU_REQUEST_SET_INT_PARAMETER) {
            if (store)
                static_cast<setIntParameterRequest*>(command)->value = LittleEndian::load<int32_t>(value);
            return true;
        }
        return false;
    case PARAMETER_VALUE_TYPE_BOOL:
        if (command->type != XU_REQUEST_SET_BOOL_PARAMETER)
            return false;
        // Any non-zero byte counts as true, which includes the 0xFF that marshal() writes.
        if (store)
            static_cast<setBoolParameterRequest*>(command)->value = value[0] != 0;
        return true;
    case PARAMETER_VALUE_TYPE_REGION_OF_INTEREST:
        if (command->type != XU_REQUEST_SET_REGION_OF_INTEREST)
            return false;
        // Four 16-bit little-endian fields follow the parameter byte, 8 bytes in all, in the order
        // marshal() writes them. The caller has already checked that the record's 9 bytes are
        // there.
        if (store) {
            RegionOfInterestInternal& region =
                    static_cast<setRegionOfInterestRequest*>(command)->regionOfInterest;
            region.x = LittleEndian::load<uint16_t>(value);
            region.y = LittleEndian::load<uint16_t>(value + 2);
            region.width = LittleEndian::load<uint16_t>(value + 4);
            region.height = LittleEndian::load<uint16_t>(value + 6);
        }
        return true;
    default:
        return false;
    }
}

// Where the size protocol stopped.
enum class SizeStep
{
    DONE,
    ASKING_SIZE,
    // The library's own error text explains the steps before and after this one, so callers attach
    // getLastError() there. This refusal is the host's, and callers word the message themselves
    // from the size claimed.
    CHECKING_SIZE,
    READING,
};

// What a library function that follows the size protocol answered: the step it stopped at, the size it
// claimed, and on success its bytes.
template <typename Element>
struct SizedAnswer
{
    SizeStep stoppedAt = SizeStep::DONE;
    unsigned int size = 0;
    std::vector<Element> bytes;
};

// The size protocol over call(buffer, &size): asked with no buffer, the library must answer
// ERROR_CODE_BUFFER_TOO_SMALL with the size it needs, which comes from outside and is bounded by minimum and
// maximum before anything is allocated; asked again with a zeroed buffer of that size, it must answer
// ERROR_CODE_OK. The bytes are cut to the smaller of the size claimed and the length it reports.
template <typename Element, typename Call>
SizedAnswer<Element> askWithSize(Call call, unsigned int minimum, unsigned int maximum)
{
    SizedAnswer<Element> answer;
    // With no buffer to fill, even ERROR_CODE_OK is an unexpected answer and ends the protocol
    // here.
    if (call(nullptr, &answer.size) != ERROR_CODE_BUFFER_TOO_SMALL) {
        answer.stoppedAt = SizeStep::ASKING_SIZE;
        return answer;
    }
    // Both limits are inclusive. answer.size is left as claimed, because callers quote it in their
    // message.
    if (answer.size < minimum || answer.size > maximum) {
        answer.stoppedAt = SizeStep::CHECKING_SIZE;
        return answer;
    }
    answer.bytes.assign(answer.size, Element{});
    // A separate variable receives the length reported, so that answer.size still holds the real
    // buffer size for the cut below.
    unsigned int length = answer.size;
    if (call(answer.bytes.data(), &length) != ERROR_CODE_OK) {
        answer.stoppedAt = SizeStep::READING;
        // A failed call may have written part of the buffer; the caller gets no bytes rather than
        // half an answer.
        answer.bytes.clear();
        return answer;
    }
    // With 20 bytes claimed, a reported length of 12 leaves 12 bytes, while a reported 30 leaves
    // 20, so zeros that were never in the buffer are not presented as an answer.
    answer.bytes.resize(std::min(length, answer.size));
    return answer;
}

} // namespace

ParameterInterpreter::ParameterInterpreter(GUID guid, void* libraryHandle)
    : Core::Plugin(IMPL_TYPE_PARAMETER_INTERPRETER, guid)
    , m_libraryHandle(libraryHandle)
{}

// Exceptions stop here, because one that left a destructor would end the process.
ParameterInterpreter::~ParameterInterpreter()
{
    // A holder that drops the object without dispose() would otherwise leak the library's instance; the
    // object's use of the library keeps its code loaded until after this body.
    try {
        dispose();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "disposing the parameter interpreter failed: %",
                        failure.what());
    } catch (...) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "disposing the parameter interpreter failed");
    }
}

// The gate for calls that need an accepted instance: it throws until initialize() has completed
// and again after dispose(). The cast takes the signature that belongs to the slot, so the slot's
// declared signature has to match the library's function exactly; the compiler cannot check that.
template <Slot slot>
Signature<slot> ParameterInterpreter::function() const
{
    if (!m_initialized)
        throw Kestravion::Plugin::InvalidOperationPluginException("parameter interpreter is not initialized");
    return reinterpret_cast<Signature<slot>>(m_functions[slot]);
}

void ParameterInterpreter::initialize(void* context, RegisterCallback readRegister,
                                      RegisterCallback writeRegister, HardwareIDs ids,
                                      HardwareVersionInternal version)
{
    // An earlier instance, initialised or refused, is the library's to free before a new one is made.
    if (m_instance)
        dispose();
    if (!m_libraryHandle)
        throw Kestravion::Plugin::InitializationPluginException("Invalid shared library handle");

    // The handle belongs to the library's record, which closes it after its last use; a library that lacks
    // a function only leaves this object without one.
    std::array<void*, SLOT_COUNT> functions{};
    // The addresses are gathered in a local array, so a missing export throws before m_functions
    // has changed and before any instance exists.
    for (const ExportedName& exported : exportedNames) {
        functions[exported.slot] = Utils::getFunction(m_libraryHandle, exported.name);
        // loaderError() has to run directly after the failed lookup, as another loader call could
        // replace the pending text.
        if (!functions[exported.slot])
            throw Kestravion::Plugin::InitializationPluginException(loaderError());
    }
    m_functions = functions;

    m_instance = reinterpret_cast<CreateInstance>(m_functions[CREATE_INSTANCE])();
    // No instance means nothing to free and nobody to ask for an error text, hence the fixed
    // message.
    if (!m_instance)
        throw Kestravion::Plugin::InitializationPluginException("Failed to initialize plugin");
    const auto initializeInstance = reinterpret_cast<Initialize>(m_functions[INITIALIZE]);
    // On refusal m_instance stays set while m_initialized stays false. getLastError() can then
    // still fetch the library's reason, function() keeps throwing, and the next initialize(),
    // dispose() or the destructor frees the instance.
    if (initializeInstance(m_instance, context, readRegister, writeRegister, ids, version) != ERROR_CODE_OK)
        throw Kestravion::Plugin::InitializationPluginException("Failed to initialize plugin");
    // Set last, so that function() lets nothing through before the library has accepted the
    // callbacks, ids and version.
    m_initialized = true;
}

// Frees an accepted or a refused instance alike, which is why it casts the slots itself:
// function() would throw for a refused one. Calling it again does nothing.
void ParameterInterpreter::dispose()
{
    if (!m_instance)
        return;
    reinterpret_cast<Dispose>(m_functions[DISPOSE])(m_instance);
    // Destruction comes second, since the library's dispose function still needs the instance.
    reinterpret_cast<DestroyInstance>(m_functions[DESTROY_INSTANCE])(m_instance);
    // Cleared so that a later dispose(), such as the destructor's, does not free the instance
    // twice.
    m_instance = nullptr;
    m_initialized = false;
}

// A parameter the library gives no unit for is reported as not supported, not as an I/O failure.
int ParameterInterpreter::getUnitType(ParameterType parameter)
{
    int unit = 0;
    if (function<GET_UNIT_TYPE>()(m_instance, parameter, &unit) != ERROR_CODE_OK)
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("Failed to get unit type from plugin for %") % parameterNumber(parameter));
    return unit;
}

int ParameterInterpreter::getAccessMode(ParameterType parameter)
{
    int mode = 0;
    if (function<GET_ACCESS_MODE>()(m_instance, parameter, &mode) != ERROR_CODE_OK)
        throw Kestravion::Plugin::NotSupportedPluginException(Utils::Format("Parameter % is not supported") %
                                                              parameterNumber(parameter));
    return mode;
}

// Sends the whole map in one call. The function is fetched before the state is marshalled, so an
// uninitialised interpreter throws before any work is done.
void ParameterInterpreter::write(const SystemStateMap& state)
{
    const auto writeState = function<WRITE_SYSTEM_STATE>();
    const std::vector<uint8_t> bytes = marshal(state);
    if (writeState(m_instance, bytes.data(), static_cast<unsigned int>(bytes.size())) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException(Utils::Format("Failed to set system state: %") %
                                                    getLastError());
}

// The buffer lent to the library starts as the marshalled current state, so the map must already
// hold a command for each parameter wanted; an empty map asks for nothing. The library overwrites
// the buffer in place and cannot change its length, and unmarshal() puts the values back into the
// same commands.
void ParameterInterpreter::read(SystemStateMap& state)
{
    const auto readState = function<READ_SYSTEM_STATE>();
    std::vector<uint8_t> bytes = marshal(state);
    const auto length = static_cast<unsigned int>(bytes.size());
    if (readState(m_instance, bytes.data(), length) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException(Utils::Format("Failed to get system state: %") %
                                                    getLastError());
    // unmarshal() has stored nothing when it returns false, so the state still holds its values
    // from before the call.
    if (!unmarshal(state, bytes.data(), length))
        throw Kestravion::Plugin::IOPluginException(
                "Failed to get system state: the interpreter answered records the state has no place for");
}

// The type of the value argument picks the overload and with it the library function; s_valueTypes
// is not consulted. An int literal passed for a float parameter therefore goes to WRITE_INT.
void ParameterInterpreter::write(ParameterType parameter, float value)
{
    const ErrorCode result = function<WRITE_FLOAT>()(m_instance, parameter, value);
    if (result != ERROR_CODE_OK)
        throwWriteFailure(result, "Failed to write parameter");
}

// The library writes straight through the pointer, so after an exception the value is whatever the
// library left there.
void ParameterInterpreter::read(ParameterType parameter, float* value)
{
    if (function<READ_FLOAT>()(m_instance, parameter, value) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to read parameter");
}

void ParameterInterpreter::write(ParameterType parameter, int value)
{
    const ErrorCode result = function<WRITE_INT>()(m_instance, parameter, value);
    if (result != ERROR_CODE_OK)
        throwWriteFailure(result, "Failed to write parameter");
}

void ParameterInterpreter::read(ParameterType parameter, int* value)
{
    if (function<READ_INT>()(m_instance, parameter, value) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to read parameter");
}

void ParameterInterpreter::write(ParameterType parameter, bool value)
{
    const ErrorCode result = function<WRITE_BOOL>()(m_instance, parameter, value);
    if (result != ERROR_CODE_OK)
        throwWriteFailure(result, "Failed to write parameter");
}

void ParameterInterpreter::read(ParameterType parameter, bool* value)
{
    if (function<READ_BOOL>()(m_instance, parameter, value) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to read parameter");
}

void ParameterInterpreter::setRegionOfInterest(RegionOfInterestInternal regionOfInterest)
{
    const ErrorCode result = function<SET_REGION_OF_INTEREST>()(m_instance, &regionOfInterest);
    if (result != ERROR_CODE_OK)
        throwWriteFailure(result, "Failed to set region of interest");
}

RegionOfInterestInternal ParameterInterpreter::getRegionOfInterest()
{
    RegionOfInterestInternal regionOfInterest;
    if (function<GET_REGION_OF_INTEREST>()(m_instance, &regionOfInterest) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to get region of interest");
    return regionOfInterest;
}

// Range is an ordinary float parameter read through READ_FLOAT; the method adds its own failure
// message.
float ParameterInterpreter::getRange()
{
    float range = 0.0f;
    if (function<READ_FLOAT>()(m_instance, PARAMETER_TYPE_RANGE, &range) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to get range");
    return range;
}

// Returns an empty pointer, not an exception, when there is no range to give: for a parameter that
// cannot be written, for a bool, or when the form does not unmarshal. A parameter the library does
// not know throws from getAccessMode(), before any range is asked for.
Utils::SmartPtr<ParameterRangeBaseInternal> ParameterInterpreter::getParameterRange(ParameterType parameter)
{
    const auto getRangeForm = function<GET_PARAMETER_RANGE>();
    const int mode = getAccessMode(parameter);
    const ParameterValueType valueType = getParameterValueType(parameter);
    if ((mode != ACCESS_MODE_READ_WRITE && mode != ACCESS_MODE_WRITE_ONLY) ||
        valueType == PARAMETER_VALUE_TYPE_BOOL)
        return {};

    // The limit is the form size of the largest discrete set of ints and applies whatever the
    // value type. A minimum of 0 lets a library answer with an empty form.
    const SizedAnswer<uint8_t> form = askWithSize<uint8_t>(
            [&](uint8_t* buffer, unsigned int* size) {
                return getRangeForm(m_instance, parameter, buffer, size);
            },
            0, ParameterDiscreteSetInternal<int>::s_maximumFormSize);
    switch (form.stoppedAt) {
    case SizeStep::ASKING_SIZE:
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("failed to get parameter range: %") % getLastError());
    case SizeStep::CHECKING_SIZE:
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("failed to get parameter range for %: %") % parameterNumber(parameter) %
                std::string(Utils::Format("a range of % bytes is larger than any range") % form.size));
    case SizeStep::READING:
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("failed to get parameter range for %: %") % parameterNumber(parameter) %
                getLastError());
    case SizeStep::DONE:
        break;
    }
    // The length passed is the one left after askWithSize() cut the bytes, not the size first
    // claimed.
    ParameterRangeBaseInternal* range = unmarshalParameterRange(valueType, form.bytes.data(),
                                                                static_cast<unsigned int>(form.bytes.size()));
    if (!range)
        return {};
    return Utils::SmartPtr<ParameterRangeBaseInternal>(range, getSharedLibrary());
}

// Uses the int reader, in line with the INT entry of this parameter in s_valueTypes.
int ParameterInterpreter::getRawOutputMode()
{
    int mode = 0;
    if (function<READ_INT>()(m_instance, PARAMETER_TYPE_RAW_OUTPUT_MODE, &mode) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to get raw output mode");
    return mode;
}

void ParameterInterpreter::writeCalibration(const ROM::Configuration& configuration)
{
    const auto writeForm = function<WRITE_CALIBRATION>();
    const std::vector<uint8_t> bytes = configuration.serialize();
    if (writeForm(m_instance, bytes.data(), static_cast<unsigned int>(bytes.size())) != ERROR_CODE_OK)
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("failed to write calibration: %") % getLastError());
}

// The caller's configuration is assigned in the last statement, so every failure before it leaves
// the object as it was. On an uninitialised interpreter the missing instance is reported ahead of
// a null argument.
void ParameterInterpreter::readCalibration(ROM::Configuration* configuration)
{
    const auto readForm = function<READ_CALIBRATION>();
    if (!configuration)
        throw Kestravion::Plugin::ArgumentPluginException("no calibration to read into");

    const SizedAnswer<uint8_t> form = askWithSize<uint8_t>(
            [&](uint8_t* buffer, unsigned int* size) { return readForm(m_instance, buffer, size); }, 0,
            s_maximumCalibrationSize);
    switch (form.stoppedAt) {
    case SizeStep::ASKING_SIZE:
    case SizeStep::READING:
        throw Kestravion::Plugin::NotSupportedPluginException(Utils::Format("failed to read calibration: %") %
                                                              getLastError());
    case SizeStep::CHECKING_SIZE:
        throw Kestravion::Plugin::NotSupportedPluginException(
                Utils::Format("failed to read calibration: %") %
                std::string(Utils::Format("a calibration of % bytes is larger than any calibration") %
                            form.size));
    case SizeStep::DONE:
        break;
    }
    // Decoded into a separate object first; createCalibrationObject() supplies the objects and
    // needs no context, hence the null.
    const std::unique_ptr<ROM::Configuration> calibration =
            ROM::Configuration::deserialize(form.bytes, 0, createCalibrationObject, nullptr);
    if (!calibration)
        throw Kestravion::Plugin::NotSupportedPluginException("failed to unmarshal calibration");
    *configuration = *calibration;
}

float ParameterInterpreter::getPhaseScaling()
{
    float scaling = 0.0f;
    if (function<GET_PHASE_SCALING>()(m_instance, &scaling) != ERROR_CODE_OK)
        throw Kestravion::Plugin::IOPluginException("Failed to get phase scaling");
    return scaling;
}

// Reports its own failures as a fixed text, not as exceptions, because it is called while another
// exception's message is being put together and must not replace that failure.
std::string ParameterInterpreter::getLastError()
{
    const std::string text = "couldn't retrieve last error";
    // The text may be wanted to explain a failed initialize(), so an instance is enough.
    if (!m_instance)
        return text;
    const auto getText = reinterpret_cast<GetLastError>(m_functions[GET_LAST_ERROR]);
    // At least the terminating zero byte.
    const SizedAnswer<char> answer = askWithSize<char>(
            [&](char* buffer, unsigned int* size) { return getText(m_instance, buffer, size); }, 1,
            s_maximumErrorTextSize);
    if (answer.stoppedAt != SizeStep::DONE)
        return text;
    // The text ends at the first zero byte, so the bytes "bad", 0, 0 give "bad"; without a zero
    // byte all of them are taken.
    return std::string(answer.bytes.begin(), std::find(answer.bytes.begin(), answer.bytes.end(), '\0'));
}

// Numbers outside the table give PARAMETER_VALUE_TYPE_NONE. unmarshal() relies on this, as it
// passes in raw bytes from the library, of which most values from 0 to 255 name no parameter.
ParameterValueType ParameterInterpreter::getParameterValueType(ParameterType parameter)
{
    if (parameter < 0 || static_cast<std::size_t>(parameter) >= s_valueTypes.size())
        return PARAMETER_VALUE_TYPE_NONE;
    return s_valueTypes[static_cast<std::size_t>(parameter)];
}

// Packs one record per command: a parameter byte, then the value in little-endian order. Parameter
// 3 with the float 30.0 (0x41F00000) becomes 03 00 00 F0 41. The byte comes from the command and
// not from the map's key, yet unmarshal() looks the command up by that byte, so key and command
// must name the same parameter.
std::vector<uint8_t> ParameterInterpreter::marshal(const SystemStateMap& state)
{
    std::vector<uint8_t> bytes;
    // Nine bytes, the longest record, for each entry: three entries reserve 27, and appending
    // never has to reallocate.
    bytes.reserve(state.size() * s_recordSizes[PARAMETER_VALUE_TYPE_REGION_OF_INTEREST]);
    for (const auto& entry : state) {
        // By the command's kind, as storeValue() goes.
        const xuRequest* command = entry.second.get();
        if (!command)
            continue;
        uint8_t record[9] = {};
        // Stays 0 for a command kind without a case below, and the insert at the end of the loop
        // then adds nothing.
        std::size_t size = 0;
        switch (command->type) {
        case XU_REQUEST_SET_FLOAT_PARAMETER: {
            const auto& floatCommand = static_cast<const setFloatParameterRequest&>(*command);
            record[0] = static_cast<uint8_t>(floatCommand.parameter);
            LittleEndian::store(floatCommand.value, record + 1);
            size = 5;
            break;
        }
        case XU_REQUEST_SET_INT_PARAMETER: {
            const auto& intCommand = static_cast<const setIntParameterRequest&>(*command);
            record[0] = static_cast<uint8_t>(intCommand.parameter);
            LittleEndian::store(intCommand.value, record + 1);
            size = 5;
            break;
        }
        case XU_REQUEST_SET_BOOL_PARAMETER: {
            const auto& boolCommand = static_cast<const setBoolParameterRequest&>(*command);
            record[0] = static_cast<uint8_t>(boolCommand.parameter);
            record[1] = boolCommand.value ? 0xFF : 0x00;
            size = 2;
            break;
        }
        case XU_REQUEST_SET_REGION_OF_INTEREST: {
            const RegionOfInterestInternal& region =
                    static_cast<const setRegionOfInterestRequest&>(*command).regionOfInterest;
            // The region command's parameter number is fixed, so the constant is written in place
            // of a field.
            record[0] = PARAMETER_TYPE_REGION_OF_INTEREST;
            // Each coordinate travels as 16 bits, so values from 0 to 65535 come back unchanged.
            // The offsets 1, 3, 5 and 7 must stay in step with storeValue(), which counts from the
            // byte after the parameter.
            LittleEndian::store(static_cast<uint16_t>(region.x), record + 1);
            LittleEndian::store(static_cast<uint16_t>(region.y), record + 3);
            LittleEndian::store(static_cast<uint16_t>(region.width), record + 5);
            LittleEndian::store(static_cast<uint16_t>(region.height), record + 7);
            size = 9;
            break;
        }
        default:
            break;
        }
        bytes.insert(bytes.end(), record, record + size);
    }
    return bytes;
}

// Commands without a record in the form keep their values, and of two records for one parameter
// the later one wins. An empty form succeeds and changes nothing.
bool ParameterInterpreter::unmarshal(SystemStateMap& state, const uint8_t* bytes, unsigned int length)
{
    // The whole form is checked before a value is stored, so that a form that fails changes nothing.
    for (const bool store : {false, true}) {
        // Each pass walks the form from its start. For a float record followed by a bool record, 7
        // bytes in all, the offset goes 0, 5, 7.
        unsigned int offset = 0;
        while (offset < length) {
            const auto parameter = enum_cast<ParameterType, unsigned char>(bytes[offset]);
            const ParameterValueType valueType = getParameterValueType(parameter);
            const unsigned int size = s_recordSizes[valueType];
            const auto command = state.find(parameter);
            // The order matters. A size of 0 would never advance the offset; the subtraction
            // cannot wrap because offset is below length, so 2 bytes left refuse a 5-byte record;
            // and storeValue() may read the value and dereference the entry because both were
            // checked before it.
            if (size == 0 || length - offset < size || command == state.end() ||
                !storeValue(command->second.get(), valueType, bytes + offset + 1, store)) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING,
                                "system state: no place for the record of parameter byte % at offset % of %",
                                unsigned{bytes[offset]}, offset, length);
                return false;
            }
            offset += size;
        }
    }
    return true;
}

// The object factory handed to ROM::Configuration::deserialize() by readCalibration(). Only a
// Configuration section gets an object, any other type gets null; the context and the 16-bit
// argument are ignored.
std::unique_ptr<ROM::Object>
ParameterInterpreter::createCalibrationObject(void*, ROM::ContainerSectionType type, uint16_t)
{
    if (type != ROM::ContainerSectionType::Configuration)
        return nullptr;
    return std::make_unique<ROM::Configuration>();
}

} // namespace Kestravion::IO
