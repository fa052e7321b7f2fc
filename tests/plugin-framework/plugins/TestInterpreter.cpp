// A test parameter-interpreter library: the identification exports and the interpreter's plain functions,
// each answering as the test's script says and noting what it was asked. The build makes one library per
// variant (tests/plugin-framework/CMakeLists.txt), with or without getPhaseScaling.
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/interfaces/ParameterInterpreterFunctions.h"
#include "plugin-framework/support/InterpreterScript.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace Kestravion::Test {
namespace {

// Records the dynamic loader opening and closing the library.
class LibraryMark
{
public:
    // TEST_INTERPRETER_NAME has to be a string literal, because it is joined to "load " at compile
    // time.
    LibraryMark() { interpreterRecord().calls.push_back("load " TEST_INTERPRETER_NAME); }
    ~LibraryMark() { interpreterRecord().calls.push_back("unload " TEST_INTERPRETER_NAME); }
    // A copy would add a second "unload" entry when destroyed, without a "load" to match it.
    LibraryMark(const LibraryMark&) = delete;
    LibraryMark& operator=(const LibraryMark&) = delete;
};

// At namespace scope, so its constructor runs while the library is being loaded and its destructor
// when it is unloaded, or at process exit if it is still loaded then.
const LibraryMark mark;

// The state the plain functions work on.
struct Instance
{
    // Set by initialize only when the script has no result for that call, and cleared by dispose.
    // Even a scripted ERROR_CODE_OK leaves it as it was.
    bool initialized = false;
};

// Adds one line to the record: the function's name, then each value after a space.
// note("writeInt", 3, -1) records "writeInt 3 -1". The exports call it before they consult the
// script, so calls that are made to fail are recorded too.
template <typename... Values>
void note(const char* function, const Values&... values)
{
    // A new stream for each call keeps the default formatting: a float is written with up to six
    // significant digits, so 1234567 is recorded as 1.23457e+06.
    std::ostringstream call;
    call << function;
    ((call << ' ' << values), ...);
    interpreterRecord().calls.push_back(call.str());
}

// Records a parameter by its numeric value, which is what a test has to expect in the call's text.
int number(ParameterType parameter)
{
    return static_cast<int>(parameter);
}

// The next scripted result of function, if the script has one for this call.
std::optional<ErrorCode> scripted(const char* function)
{
    // A non-const reference, since each call uses up an entry of the script. With two results
    // queued for "readInt", the first two calls get them in order and the third gets nullopt,
    // which means the normal answer.
    auto& results = interpreterScript().results;
    const auto entry = results.find(function);
    if (entry == results.end() || entry->second.empty())
        return std::nullopt;
    // Copied before pop_front, which destroys the element that front refers to.
    const std::optional<ErrorCode> result = entry->second.front();
    entry->second.pop_front();
    return result;
}

// The size protocol over data: never writes beyond the caller's length.
ErrorCode answerWithBytes(const char* function, const void* data, unsigned int size, void* buffer,
                          unsigned int* length)
{
    // Without a length there is nowhere to report the needed size, so this is an error of its own
    // and nothing is written.
    if (!length)
        return ERROR_CODE_INVALID_ARGUMENT;
    const auto& claimed = interpreterScript().claimedSizes;
    // A test can claim a size other than the real one. With 4 bytes of data and a claim of 10, a
    // caller offering 8 is told 10, and one offering 10 gets the 4 real bytes.
    const unsigned int needed = claimed.contains(function) ? claimed.at(function) : size;
    // A null buffer is the size query: it takes this branch whatever length came in, and the
    // needed size goes out through length.
    if (!buffer || *length < needed) {
        *length = needed;
        return ERROR_CODE_BUFFER_TOO_SMALL;
    }
    // The smaller of the two sizes matters when the claim is below the real size: with a claim of
    // 2, 4 bytes of data and a length of 3, the check above passes and 3 bytes are copied. On
    // success length keeps the caller's value.
    std::memcpy(buffer, data, std::min(size, *length));
    return ERROR_CODE_OK;
}

} // namespace
} // namespace Kestravion::Test

using namespace Kestravion;
using Kestravion::Test::interpreterRecord;
using Kestravion::Test::interpreterScript;
using Kestravion::Test::note;
using Kestravion::Test::number;
using Kestravion::Test::scripted;

KESTRAVION_PLUGIN_GUID_EXPORT(TEST_INTERPRETER_GUID)
KESTRAVION_PLUGIN_TYPE_EXPORT(IMPL_TYPE_PARAMETER_INTERPRETER)
KESTRAVION_PLUGIN_VERSION_EXPORT(0, 1, 0)
KESTRAVION_PLUGIN_SDK_VERSION_EXPORT(1, 9, 0, 5)

KESTRAVION_PLUGIN_EXPORT void* createInstance()
{
    // Recorded before the script can refuse, so a test sees the attempt even when no instance
    // results.
    note("createInstance");
    if (!interpreterScript().createsInstance)
        return nullptr;
    // Counted only for an instance really handed out. destroyInstance counts down likewise only
    // for a non-null pointer, so the count returns to its start once each instance is destroyed.
    ++interpreterRecord().liveInstances;
    return new Kestravion::Test::Instance();
}

KESTRAVION_PLUGIN_EXPORT void destroyInstance(void* instance)
{
    note("destroyInstance");
    if (!instance)
        return;
    --interpreterRecord().liveInstances;
    delete static_cast<Kestravion::Test::Instance*>(instance);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode initialize(void* instance, void* context, RegisterCallback readRegister,
                                              RegisterCallback writeRegister, HardwareIDs ids,
                                              HardwareVersionInternal version)
{
    note("initialize");
    // Everything the host passed is kept before the script is asked, so a test can examine the
    // arguments, or call the register callbacks with their context, even after a scripted failure.
    Test::InterpreterRecord& record = interpreterRecord();
    record.context = context;
    record.readRegister = readRegister;
    record.writeRegister = writeRegister;
    record.ids = ids;
    record.version = version;
    // Tests whether a result is scripted, not whether it is a failure. Here and in the getters and
    // readers, a scripted ERROR_CODE_OK also returns at once and leaves the output untouched.
    if (const auto result = scripted("initialize"))
        return *result;
    static_cast<Kestravion::Test::Instance*>(instance)->initialized = true;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT void dispose(void* instance)
{
    note("dispose");
    static_cast<Kestravion::Test::Instance*>(instance)->initialized = false;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode getUnitType(void*, ParameterType parameter, int* unit)
{
    note("getUnitType", number(parameter));
    if (const auto result = scripted("getUnitType"))
        return *result;
    *unit = interpreterScript().unitType;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode getAccessMode(void*, ParameterType parameter, int* mode)
{
    note("getAccessMode", number(parameter));
    if (const auto result = scripted("getAccessMode"))
        return *result;
    // Parameters the script doesn't list count as readable and writable, so a test names only the
    // exceptions.
    const auto& modes = interpreterScript().accessModes;
    *mode = modes.contains(parameter) ? modes.at(parameter) : ACCESS_MODE_READ_WRITE;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode setRegionOfInterest(void*, const RegionOfInterestInternal* region)
{
    // The region is dereferenced for the record before the script is asked, so it has to be valid
    // even for a call scripted to fail.
    note("setRegionOfInterest", region->x, region->y, region->width, region->height);
    return scripted("setRegionOfInterest").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode getRegionOfInterest(void*, RegionOfInterestInternal* region)
{
    // Notes the region as the host passed it in, before the answer overwrites it, so the host has
    // to initialise its fields.
    note("getRegionOfInterest", region->x, region->y, region->width, region->height);
    if (const auto result = scripted("getRegionOfInterest"))
        return *result;
    *region = interpreterScript().regionOfInterest;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode getLastError(void*, char* buffer, unsigned int* length)
{
    note("getLastError");
    if (const auto result = scripted("getLastError"))
        return *result;
    // A reference into the script, because a delivered text is cleared there.
    std::string& text = interpreterScript().lastError;
    // The size includes the terminating null: "abc" needs 4 bytes, and an empty text still needs
    // 1.
    const ErrorCode result = Test::answerWithBytes(
            "getLastError", text.c_str(), static_cast<unsigned int>(text.size() + 1), buffer, length);
    // Cleared only once delivered. A size query ends in ERROR_CODE_BUFFER_TOO_SMALL and keeps the
    // text, so the host's second call, with a large enough buffer, still finds it.
    if (result == ERROR_CODE_OK)
        text.clear();
    return result;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode readFloat(void*, ParameterType parameter, float* value)
{
    note("readFloat", number(parameter));
    if (const auto result = scripted("readFloat"))
        return *result;
    *value = interpreterScript().floatValue;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode writeFloat(void*, ParameterType parameter, float value)
{
    note("writeFloat", number(parameter), value);
    return scripted("writeFloat").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode readInt(void*, ParameterType parameter, int* value)
{
    note("readInt", number(parameter));
    if (const auto result = scripted("readInt"))
        return *result;
    *value = interpreterScript().intValue;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode writeInt(void*, ParameterType parameter, int value)
{
    note("writeInt", number(parameter), value);
    return scripted("writeInt").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode readBool(void*, ParameterType parameter, bool* value)
{
    note("readBool", number(parameter));
    if (const auto result = scripted("readBool"))
        return *result;
    *value = interpreterScript().boolValue;
    return ERROR_CODE_OK;
}

KESTRAVION_PLUGIN_EXPORT ErrorCode writeBool(void*, ParameterType parameter, bool value)
{
    // The byte as it arrived, to see that the host passes 0 or 1.
    unsigned char byte = 0;
    std::memcpy(&byte, &value, 1);
    // Widened to unsigned because a stream prints an unsigned char as a character; this way the
    // record reads 0 or 1.
    note("writeBool", number(parameter), unsigned{byte});
    return scripted("writeBool").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode readSystemState(void*, unsigned char* bytes, unsigned int length)
{
    note("readSystemState", length);
    // The buffer carries data both ways: what the host sent is saved here before the answer
    // overwrites it.
    interpreterRecord().systemState.assign(bytes, bytes + length);
    // Written before a scripted failure too, as a library failing half-way through would leave it.
    const std::vector<uint8_t>& answer = interpreterScript().systemStateAnswer;
    // Replaces only as many bytes as both sides have. An answer of 3 bytes for a length of 8
    // changes the first 3 and leaves the other 5 as the host sent them; an empty answer changes
    // nothing.
    std::copy_n(answer.begin(), std::min<std::size_t>(answer.size(), length), bytes);
    return scripted("readSystemState").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode writeSystemState(void*, const unsigned char* bytes, unsigned int length)
{
    note("writeSystemState", length);
    // Goes into the same field as the bytes readSystemState receives, so the record holds those of
    // the latest call of either kind.
    interpreterRecord().systemState.assign(bytes, bytes + length);
    return scripted("writeSystemState").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode getParameterRange(void*, ParameterType parameter, unsigned char* buffer,
                                                     unsigned int* length)
{
    note("getParameterRange", number(parameter));
    if (const auto result = scripted("getParameterRange"))
        return *result;
    // The range is passed on as the raw bytes of the script, with no check against the parameter
    // asked for: each parameter gets the same form.
    const std::vector<uint8_t>& form = interpreterScript().rangeForm;
    return Test::answerWithBytes("getParameterRange", form.data(), static_cast<unsigned int>(form.size()),
                                 buffer, length);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode writeCalibration(void*, const unsigned char* bytes, unsigned int length)
{
    note("writeCalibration", length);
    // Kept in the record, while readCalibration answers from the script. Written calibration is
    // therefore not read back unless the test copies it over.
    interpreterRecord().calibration.assign(bytes, bytes + length);
    return scripted("writeCalibration").value_or(ERROR_CODE_OK);
}

KESTRAVION_PLUGIN_EXPORT ErrorCode readCalibration(void*, unsigned char* buffer, unsigned int* length)
{
    note("readCalibration");
    if (const auto result = scripted("readCalibration"))
        return *result;
    const std::vector<uint8_t>& form = interpreterScript().calibrationForm;
    return Test::answerWithBytes("readCalibration", form.data(), static_cast<unsigned int>(form.size()),
                                 buffer, length);
}

#ifndef TEST_INTERPRETER_WITHOUT_PHASE_SCALING
// Left out of the variant built with TEST_INTERPRETER_WITHOUT_PHASE_SCALING, which gives the tests
// a library that lacks this one function. Its signature check below stands under the same
// condition, since it names the function.
KESTRAVION_PLUGIN_EXPORT ErrorCode getPhaseScaling(void*, float* scaling)
{
    note("getPhaseScaling");
    if (const auto result = scripted("getPhaseScaling"))
        return *result;
    *scaling = interpreterScript().phaseScaling;
    return ERROR_CODE_OK;
}
#endif

// Each definition has the signature the host resolves it with.
namespace Signatures = Kestravion::IO::InterpreterFunctions;
// Looking up a symbol by name checks no types, so a signature that drifted would show only as a
// bad call at run time. These comparisons need an exact match, parameter for parameter, and turn a
// difference into a build error. A new export needs its own line here.
static_assert(std::is_same_v<decltype(&createInstance), Signatures::CreateInstance>);
static_assert(std::is_same_v<decltype(&destroyInstance), Signatures::DestroyInstance>);
static_assert(std::is_same_v<decltype(&initialize), Signatures::Initialize>);
static_assert(std::is_same_v<decltype(&dispose), Signatures::Dispose>);
static_assert(std::is_same_v<decltype(&getUnitType), Signatures::GetUnitType>);
static_assert(std::is_same_v<decltype(&getAccessMode), Signatures::GetAccessMode>);
static_assert(std::is_same_v<decltype(&setRegionOfInterest), Signatures::SetRegionOfInterest>);
static_assert(std::is_same_v<decltype(&getRegionOfInterest), Signatures::GetRegionOfInterest>);
static_assert(std::is_same_v<decltype(&getLastError), Signatures::GetLastError>);
static_assert(std::is_same_v<decltype(&readFloat), Signatures::ReadFloat>);
static_assert(std::is_same_v<decltype(&writeFloat), Signatures::WriteFloat>);
static_assert(std::is_same_v<decltype(&readInt), Signatures::ReadInt>);
static_assert(std::is_same_v<decltype(&writeInt), Signatures::WriteInt>);
static_assert(std::is_same_v<decltype(&readBool), Signatures::ReadBool>);
static_assert(std::is_same_v<decltype(&writeBool), Signatures::WriteBool>);
static_assert(std::is_same_v<decltype(&readSystemState), Signatures::ReadSystemState>);
static_assert(std::is_same_v<decltype(&writeSystemState), Signatures::WriteSystemState>);
static_assert(std::is_same_v<decltype(&getParameterRange), Signatures::GetParameterRange>);
static_assert(std::is_same_v<decltype(&writeCalibration), Signatures::WriteCalibration>);
static_assert(std::is_same_v<decltype(&readCalibration), Signatures::ReadCalibration>);
#ifndef TEST_INTERPRETER_WITHOUT_PHASE_SCALING
static_assert(std::is_same_v<decltype(&getPhaseScaling), Signatures::GetPhaseScaling>);
#endif
