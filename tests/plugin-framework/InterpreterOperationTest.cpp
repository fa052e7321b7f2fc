// Tests of the host wrapper's operations over a test interpreter library: what reaches the library, what
// its answers become, which plug-in exception each failure raises with which message, and that byte forms
// and sizes from the library are bounded before use.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/InterpreterFixture.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/sleepRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

using IO::ParameterInterpreter;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

using InterpreterOperation = InitializedInterpreterTest;

// Runs an initialised wrapper over a scripted library and compares the calls the library records,
// the values the wrapper returns and the exceptions it raises. A test fills interpreterScript()
// with answers, error codes or false sizes and then calls the wrapper; a scripted result serves
// one call, and nullopt lets that call go through. Error texts, ranges and calibrations are
// fetched in two calls, one for the size and one for the bytes, so a failure can be scripted for
// either. The fixture marks the record after initialisation, so calls() starts with the test's own
// operations.
std::vector<uint8_t> formOf(const ParameterRangeBaseInternal& range)
{
    unsigned int size = 0;
    // With a null buffer, marshal only reports the size it needs; the second call fills a buffer
    // of exactly that length.
    range.marshal(nullptr, &size);
    std::vector<uint8_t> form(size);
    range.marshal(form.data(), &size);
    return form;
}

// A calibration with a few records that its serialised form carries.
ROM::Configuration sampleCalibration()
{
    ROM::Configuration calibration;
    calibration.m_phaseOffset1 = ROM::PhaseOffset(120);
    // Marked as USER so that the change of source made by reading a calibration back can be seen:
    // there it becomes DEVICE.
    calibration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_USER;
    calibration.m_phaseOffset2 = ROM::PhaseOffset(-7);
    calibration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_USER;
    calibration.m_cyclicErrorCorrection1 =
            ROM::CyclicErrorCorrectionData(ROM::CYCLIC_ERROR_C2S2C4S4, {0.5f, -1.25f, 3.0f, 0.0f});
    calibration.m_cyclicErrorCorrection1Source = ROM::OBJECT_SOURCE_USER;
    return calibration;
}

// The argument's type picks the library function: 80.0f goes to writeFloat, 7 to writeInt and true
// to writeBool. The record shows the function, the parameter's number and the value, so
// "writeFloat 3 80" is the frame rate set to 80.
TEST_F(InterpreterOperation, TypedWritesReachTheLibrary)
{
    interpreter().write(PARAMETER_TYPE_FRAME_RATE, 80.0f);
    interpreter().write(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 7);
    interpreter().write(PARAMETER_TYPE_STREAM_ENABLE, true);
    interpreter().write(PARAMETER_TYPE_STREAM_ENABLE, false);
    interpreter().setRegionOfInterest({1, 2, 320, 240});
    EXPECT_THAT(calls(), ElementsAre("writeFloat 3 80", "writeInt 4 7", "writeBool 14 1", "writeBool 14 0",
                                     "setRegionOfInterest 1 2 320 240"));
}

// One kind of write: the library function whose result is scripted, the message expected for a
// general failure, and the call to make.
struct WriteOperation
{
    const char* function;
    const char* failure;
    // A plain function pointer, so the lambdas in the table cannot capture anything and receive
    // the wrapper as their argument.
    void (*call)(ParameterInterpreter&);
};

TEST_F(InterpreterOperation, RefusedWritesRaiseArgumentOrIOFailures)
{
    const WriteOperation writes[] = {
            {"writeFloat", "Failed to write parameter",
             [](ParameterInterpreter& i) { i.write(PARAMETER_TYPE_FRAME_RATE, 80.0f); }},
            {"writeInt", "Failed to write parameter",
             [](ParameterInterpreter& i) { i.write(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 4); }},
            {"writeBool", "Failed to write parameter",
             [](ParameterInterpreter& i) { i.write(PARAMETER_TYPE_DEALIASING_ON, true); }},
            {"setRegionOfInterest", "Failed to set region of interest",
             [](ParameterInterpreter& i) {
                 i.setRegionOfInterest({0, 0, 9999, 1});
             }},
    };
    for (const WriteOperation& write : writes) {
        SCOPED_TRACE(write.function);
        // Three results for the three calls below, used in order. OUT_OF_RANGE becomes an argument
        // failure with its own text; the other two codes become I/O failures with the operation's
        // text.
        interpreterScript().results[write.function] = {ERROR_CODE_OUT_OF_RANGE, ERROR_CODE_NOT_SUPPORTED,
                                                       ErrorCode(7)};
        EXPECT_EQ(failureOf<Plugin::ArgumentPluginException>([&] { write.call(interpreter()); }),
                  "value out of range");
        EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { write.call(interpreter()); }), write.failure);
        EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { write.call(interpreter()); }), write.failure);
    }
}

// Every value scripted here differs from the zero or false the locals start with, so a read that
// wrote nothing would be noticed.
TEST_F(InterpreterOperation, ReadsGiveTheLibrarysValues)
{
    InterpreterScript& script = interpreterScript();
    script.floatValue = 4.5f;
    script.intValue = -3;
    script.boolValue = true;
    script.regionOfInterest = {8, 16, 160, 120};
    script.phaseScaling = 0.75f;

    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;
    interpreter().read(PARAMETER_TYPE_INTEGRATION_TIME, &floatValue);
    interpreter().read(PARAMETER_TYPE_ILLUMINATION_MODE, &intValue);
    interpreter().read(PARAMETER_TYPE_STREAM_ENABLE, &boolValue);
    EXPECT_EQ(floatValue, 4.5f);
    EXPECT_EQ(intValue, -3);
    EXPECT_TRUE(boolValue);
    EXPECT_EQ(interpreter().getRegionOfInterest(), (RegionOfInterestInternal{8, 16, 160, 120}));
    // The range and the raw output mode have no library function of their own. They are read as
    // parameters 12 and 11 through readFloat and readInt, which is why they return the same 4.5
    // and -3 as the reads above.
    EXPECT_EQ(interpreter().getRange(), 4.5f);
    EXPECT_EQ(interpreter().getRawOutputMode(), -3);
    EXPECT_EQ(interpreter().getPhaseScaling(), 0.75f);
    // The region is zeroed before the library fills it.
    EXPECT_THAT(calls(),
                ElementsAre("readFloat 5", "readInt 10", "readBool 14", "getRegionOfInterest 0 0 0 0",
                            "readFloat 12", "readInt 11", "getPhaseScaling"));
}

// Same layout as WriteOperation, but here the message has to be told apart by operation, as
// readFloat and readInt each serve two rows.
struct ReadOperation
{
    const char* function;
    const char* failure;
    void (*call)(ParameterInterpreter&);
};

// Reads have no separate case for a refused argument: the scripted code becomes an I/O failure
// that names the operation.
TEST_F(InterpreterOperation, FailedReadsRaiseIOFailures)
{
    const ReadOperation reads[] = {
            {"readFloat", "Failed to read parameter",
             [](ParameterInterpreter& i) {
                 float value;
                 i.read(PARAMETER_TYPE_FRAME_RATE, &value);
             }},
            {"readInt", "Failed to read parameter",
             [](ParameterInterpreter& i) {
                 int value;
                 i.read(PARAMETER_TYPE_RAW_OUTPUT_MODE, &value);
             }},
            {"readBool", "Failed to read parameter",
             [](ParameterInterpreter& i) {
                 bool value;
                 i.read(PARAMETER_TYPE_DEALIASING_ON, &value);
             }},
            {"getRegionOfInterest", "Failed to get region of interest",
             [](ParameterInterpreter& i) { i.getRegionOfInterest(); }},
            {"readFloat", "Failed to get range", [](ParameterInterpreter& i) { i.getRange(); }},
            {"readInt", "Failed to get raw output mode",
             [](ParameterInterpreter& i) { i.getRawOutputMode(); }},
            {"getPhaseScaling", "Failed to get phase scaling",
             [](ParameterInterpreter& i) { i.getPhaseScaling(); }},
    };
    for (const ReadOperation& read : reads) {
        SCOPED_TRACE(read.failure);
        // Set again for each row, because the call in the previous row used its result up.
        interpreterScript().results[read.function] = {ERROR_CODE_IO};
        EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { read.call(interpreter()); }), read.failure);
    }
}

TEST_F(InterpreterOperation, UnitTypeAndAccessMode)
{
    interpreterScript().unitType = UNIT_TYPE_MEGAHERTZ;
    interpreterScript().accessModes[PARAMETER_TYPE_RANGE] = ACCESS_MODE_READ_ONLY;
    EXPECT_EQ(interpreter().getUnitType(PARAMETER_TYPE_MODULATION_FREQUENCY), UNIT_TYPE_MEGAHERTZ);
    EXPECT_EQ(interpreter().getAccessMode(PARAMETER_TYPE_RANGE), ACCESS_MODE_READ_ONLY);

    // Both queries report NOT_SUPPORTED as the same exception class but word it differently; the
    // 16 in the messages is the number of the camera mode parameter.
    interpreterScript().results["getUnitType"] = {ERROR_CODE_NOT_SUPPORTED};
    interpreterScript().results["getAccessMode"] = {ERROR_CODE_NOT_SUPPORTED};
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().getUnitType(PARAMETER_TYPE_CAMERA_MODE); }),
              "Failed to get unit type from plugin for 16");
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().getAccessMode(PARAMETER_TYPE_CAMERA_MODE); }),
              "Parameter 16 is not supported");
}

TEST_F(InterpreterOperation, SystemStateTravelsAsOneForm)
{
    // Three kinds of request are mixed on purpose, because their records differ in length and the
    // walk over the answer has to handle each.
    IO::SystemStateMap state;
    state[PARAMETER_TYPE_MODULATION_FREQUENCY] =
            Utils::makeCounted<IO::setFloatParameterRequest>(PARAMETER_TYPE_MODULATION_FREQUENCY, 2.0f);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    state[PARAMETER_TYPE_REGION_OF_INTEREST] =
            Utils::makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{0, 0, 320, 240});

    interpreter().write(state);
    // The 16 bytes are three records, each led by one parameter byte: 1 + 4 for the float, 1 + 1
    // for the bool and 1 + 8 for the region, so 5 + 2 + 9.
    EXPECT_THAT(calls(), ElementsAre("writeSystemState 16"));
    EXPECT_EQ(interpreterRecord().systemState, ParameterInterpreter::marshal(state));

    // The library answers in the request's own layout: a bool as 0x01, the region's x as 0xFFFF.
    std::vector<uint8_t> answer = ParameterInterpreter::marshal(state);
    // Steps from record to record by the length of its kind: 2 for the bool, 9 for the region, 5
    // for the float. It therefore finds the two records whatever their order in the form.
    for (std::size_t offset = 0; offset < answer.size();) {
        if (answer[offset] == PARAMETER_TYPE_DEALIASING_ON) {
            answer[offset + 1] = 0x01;
            offset += 2;
        } else if (answer[offset] == PARAMETER_TYPE_REGION_OF_INTEREST) {
            // Both bytes of x are set to 0xFF, so the result is 65535 in either byte order.
            answer[offset + 1] = answer[offset + 2] = 0xFF;
            offset += 9;
        } else {
            offset += 5;
        }
    }
    // Reset after the answer was built, so the true expected below can only come from the
    // library's answer.
    dynamic_cast<IO::setBoolParameterRequest&>(*state.at(PARAMETER_TYPE_DEALIASING_ON)).value = false;
    interpreterScript().systemStateAnswer = answer;
    interpreter().read(state);
    EXPECT_TRUE(dynamic_cast<IO::setBoolParameterRequest&>(*state.at(PARAMETER_TYPE_DEALIASING_ON)).value);
    // Only x was altered in the answer; y, width and height must come back as they were sent.
    EXPECT_EQ(dynamic_cast<IO::setRegionOfInterestRequest&>(*state.at(PARAMETER_TYPE_REGION_OF_INTEREST))
                      .regionOfInterest,
              (RegionOfInterestInternal{65535, 0, 320, 240}));
}

TEST_F(InterpreterOperation, FailedSystemStateCallsCarryTheLibrarysText)
{
    IO::SystemStateMap state;
    state[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);

    // The library's error text is appended to the wrapper's own message, so the test scripts both
    // the code and the text.
    interpreterScript().results["writeSystemState"] = {ErrorCode(5)};
    interpreterScript().lastError = "failed to unmarshal data";
    EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { interpreter().write(state); }),
              "Failed to set system state: failed to unmarshal data");
    // The text is handed out once.
    EXPECT_EQ(interpreter().getLastError(), "");

    interpreterScript().results["readSystemState"] = {ErrorCode(5)};
    interpreterScript().lastError = "failed to read parameter 11";
    // An answer with a different value is offered along with the error code. The request must keep
    // its 1, which shows that an answer is not applied when the call fails.
    interpreterScript().systemStateAnswer = {PARAMETER_TYPE_RAW_OUTPUT_MODE, 9, 0, 0, 0};
    EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { interpreter().read(state); }),
              "Failed to get system state: failed to read parameter 11");
    EXPECT_EQ(dynamic_cast<IO::setIntParameterRequest&>(*state.at(PARAMETER_TYPE_RAW_OUTPUT_MODE)).value, 1);
}

TEST_F(InterpreterOperation, MalformedSystemStateAnswerFailsAndLeavesTheState)
{
    IO::SystemStateMap state;
    state[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, false);

    // The library reports success, but its second record names a parameter with no value type, after a first
    // record that could be placed.
    interpreterScript().systemStateAnswer = {PARAMETER_TYPE_RAW_OUTPUT_MODE, 9, 0, 0, 0, 17, 0xFF};
    // The answer has the expected 5 + 2 = 7 bytes, so its length gives no hint. The first record
    // covers offsets 0 to 4, and the unknown parameter 17 stands at offset 5.
    EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { interpreter().read(state); }),
              "Failed to get system state: the interpreter answered records the state has no place for");
    // The first record was valid and carried another value, yet it is not applied: one bad record
    // rejects the whole answer, so the state is never half updated.
    EXPECT_EQ(dynamic_cast<IO::setIntParameterRequest&>(*state.at(PARAMETER_TYPE_RAW_OUTPUT_MODE)).value, 1);
    EXPECT_FALSE(dynamic_cast<IO::setBoolParameterRequest&>(*state.at(PARAMETER_TYPE_DEALIASING_ON)).value);
    EXPECT_THAT(log.warnings(),
                Contains("system state: no place for the record of parameter byte 17 at offset 5 of 7"));
    // The library was not asked for an error text it does not have.
    EXPECT_THAT(calls(), ElementsAre("readSystemState 7"));
}

TEST_F(InterpreterOperation, StateWithoutParameterCommandsStillCallsTheLibrary)
{
    IO::SystemStateMap state;
    // A sleep request has no parameter value to send, so it adds no record and the form is empty.
    // The library is called all the same, with size 0.
    state[PARAMETER_TYPE_FRAME_RATE] = Utils::makeCounted<IO::sleepRequest>(10);
    interpreter().write(state);
    interpreter().read(state);
    EXPECT_THAT(calls(), ElementsAre("writeSystemState 0", "readSystemState 0"));
}

TEST_F(InterpreterOperation, LastErrorIsFetchedWithTheSizeProtocol)
{
    EXPECT_EQ(interpreter().getLastError(), "");
    interpreterScript().lastError = "registers not found";
    EXPECT_EQ(interpreter().getLastError(), "registers not found");
    EXPECT_EQ(interpreter().getLastError(), "");

    // The single result fails the size query. Failures come back as a fixed text instead of an
    // exception, so an error report cannot itself raise another error.
    interpreterScript().results["getLastError"] = {ERROR_CODE_NOT_SUPPORTED};
    EXPECT_EQ(interpreter().getLastError(), "couldn't retrieve last error");
    // nullopt lets the size query succeed, and the second result then fails the call that fetches
    // the text.
    interpreterScript().results["getLastError"] = {std::nullopt, ErrorCode(-1)};
    interpreterScript().lastError = "lost";
    EXPECT_EQ(interpreter().getLastError(), "couldn't retrieve last error");
}

TEST_F(InterpreterOperation, LastErrorSizeClaimsAreBounded)
{
    interpreterScript().lastError = "short";
    // The library claims 2147483647 bytes for a text of five characters. The single recorded call
    // shows that the wrapper gives up on the size alone, before asking for the text.
    interpreterScript().claimedSizes["getLastError"] = 0x7FFFFFFF;
    mark();
    EXPECT_EQ(interpreter().getLastError(), "couldn't retrieve last error");
    EXPECT_THAT(calls(), ElementsAre("getLastError"));

    // A claim beyond the text reads up to the text's zero byte only.
    interpreterScript().claimedSizes["getLastError"] = 64;
    // The text and its zero byte take 6 of the 64 bytes claimed; the rest must not end up in the
    // string.
    EXPECT_EQ(interpreter().getLastError(), "short");
}

// A read-only parameter and a bool get an empty range pointer. The access mode is asked in both
// cases, but getParameterRange is never reached.
TEST_F(InterpreterOperation, RangesOfReadableOrBoolParametersAreNotAsked)
{
    interpreterScript().accessModes[PARAMETER_TYPE_RANGE] = ACCESS_MODE_READ_ONLY;
    EXPECT_FALSE(interpreter().getParameterRange(PARAMETER_TYPE_RANGE));
    EXPECT_FALSE(interpreter().getParameterRange(PARAMETER_TYPE_STREAM_ENABLE));
    EXPECT_THAT(calls(), ElementsAre("getAccessMode 12", "getAccessMode 14"));

    // A failed access mode query is not treated as "no range"; its exception passes through with
    // its own message.
    interpreterScript().results["getAccessMode"] = {ERROR_CODE_NOT_SUPPORTED};
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().getParameterRange(PARAMETER_TYPE_CAMERA_MODE); }),
              "Parameter 16 is not supported");
}

TEST_F(InterpreterOperation, RangeIsRebuiltAndHoldsTheLibrary)
{
    interpreterScript().rangeForm = formOf(ParameterRangeInternal<int>(1, 8, 1));
    Utils::SmartPtr<ParameterRangeBaseInternal> range =
            interpreter().getParameterRange(PARAMETER_TYPE_MICRO_FRAME_NUMBER);
    // The cast checks that the right class was rebuilt from the bytes, which have to carry both
    // the kind of range and its value type.
    const auto* ints = dynamic_cast<const ParameterRangeInternal<int>*>(range.get());
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->getMax(), 8);
    EXPECT_EQ(range.owner(), interpreter().getSharedLibrary());
    // After the access mode come two calls of the same function, the first for the size and the
    // second for the bytes.
    EXPECT_THAT(calls(), ElementsAre("getAccessMode 4", "getParameterRange 4", "getParameterRange 4"));

    // Write-only parameters do get a range, unlike the read-only one in the test above.
    interpreterScript().accessModes[PARAMETER_TYPE_FRAME_RATE] = ACCESS_MODE_WRITE_ONLY;
    interpreterScript().rangeForm = formOf(ParameterDiscreteSetInternal<float>({15.0f, 30.0f}));
    auto set = interpreter().getParameterRange(PARAMETER_TYPE_FRAME_RATE);
    ASSERT_NE(dynamic_cast<const ParameterDiscreteSetInternal<float>*>(set.get()), nullptr);
    EXPECT_THAT(dynamic_cast<const ParameterDiscreteSetInternal<float>*>(set.get())->getSupportedValues(),
                ElementsAre(15.0f, 30.0f));

    // The range keeps the library loaded after the wrapper has gone.
    interpreter().dispose();
    m_interpreter = {};
    EXPECT_THAT(calls(), Not(Contains("unload TestInterpreter")));
    // The second range still holds the library, so releasing the first must not unload it; only
    // the release of the last one does.
    range = {};
    EXPECT_THAT(calls(), Not(Contains("unload TestInterpreter")));
    set = {};
    EXPECT_EQ(calls().back(), "unload TestInterpreter");
}

TEST_F(InterpreterOperation, FailedRangeRequestsCarryTheLibrarysText)
{
    // Here the size query itself fails, and the message carries no parameter number. When the
    // second call fails, as further down, the message adds "for 6".
    interpreterScript().results["getParameterRange"] = {ERROR_CODE_NOT_SUPPORTED};
    interpreterScript().lastError = "Parameter 6 not defined";
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().getParameterRange(PARAMETER_TYPE_MODULATION_FREQUENCY); }),
              "failed to get parameter range: Parameter 6 not defined");

    // A real form is needed so that the first call has a size to report and the scripted failure
    // falls on the second.
    interpreterScript().rangeForm = formOf(ParameterRangeInternal<float>(10.0f, 80.0f, 0.5f));
    interpreterScript().results["getParameterRange"] = {std::nullopt, ErrorCode(-2)};
    interpreterScript().lastError = "Failed to marshal range for parameter 6";
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().getParameterRange(PARAMETER_TYPE_MODULATION_FREQUENCY); }),
              "failed to get parameter range for 6: Failed to marshal range for parameter 6");
}

TEST_F(InterpreterOperation, RangeSizeClaimsAreBoundedBeforeUse)
{
    interpreterScript().rangeForm = formOf(ParameterRangeInternal<float>(10.0f, 80.0f, 0.5f));
    // An oversized claim is refused before the bytes are fetched, so getParameterRange appears
    // once in the record.
    interpreterScript().claimedSizes["getParameterRange"] = 0x7FFFFFFF;
    EXPECT_THAT(failureOf<Plugin::NotSupportedPluginException>(
                        [&] { interpreter().getParameterRange(PARAMETER_TYPE_MODULATION_FREQUENCY); }),
                HasSubstr("failed to get parameter range for 6"));
    EXPECT_THAT(calls(), ElementsAre("getAccessMode 6", "getParameterRange 6"));

    // A form shorter than its type needs gives no range.
    interpreterScript().claimedSizes["getParameterRange"] = 5;
    EXPECT_FALSE(interpreter().getParameterRange(PARAMETER_TYPE_MODULATION_FREQUENCY));
    EXPECT_THAT(log.warnings(), Contains("parameter range of 5 bytes is too short, 13 needed"));
}

TEST_F(InterpreterOperation, CalibrationTravelsInItsSerialisedForm)
{
    const ROM::Configuration calibration = sampleCalibration();
    interpreter().writeCalibration(calibration);
    // The library must receive exactly the bytes serialize() produces, with nothing added or
    // changed by the wrapper.
    EXPECT_EQ(interpreterRecord().calibration, calibration.serialize());

    interpreterScript().calibrationForm = calibration.serialize();
    ROM::Configuration read;
    interpreter().readCalibration(&read);
    // Equality holds although the sources now differ, USER in the sample and DEVICE in the copy
    // read back, so the comparison does not cover the source. That is why the sources are checked
    // separately.
    EXPECT_TRUE(read == calibration);
    EXPECT_EQ(read.m_phaseOffset1.value, 120);
    EXPECT_EQ(read.m_phaseOffset1Source, ROM::OBJECT_SOURCE_DEVICE);
    EXPECT_EQ(read.m_cyclicErrorCorrection1Source, ROM::OBJECT_SOURCE_DEVICE);
}

TEST_F(InterpreterOperation, FailedCalibrationCallsCarryTheLibrarysText)
{
    // INVALID_ARGUMENT from the library still surfaces as NotSupportedPluginException here, unlike
    // parameter writes, which have an argument failure of their own.
    interpreterScript().results["writeCalibration"] = {ERROR_CODE_INVALID_ARGUMENT};
    interpreterScript().lastError = "expecting 2 reference temperatures";
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>(
                      [&] { interpreter().writeCalibration(sampleCalibration()); }),
              "failed to write calibration: expecting 2 reference temperatures");

    ROM::Configuration read = sampleCalibration();
    // One result only, so it is the size query that fails.
    interpreterScript().results["readCalibration"] = {ERROR_CODE_INVALID_ARGUMENT};
    interpreterScript().lastError = "no calibration";
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>([&] { interpreter().readCalibration(&read); }),
              "failed to read calibration: no calibration");

    // The form gives the size query something to report, so that the I/O error scripted next falls
    // on the fetch.
    interpreterScript().calibrationForm = sampleCalibration().serialize();
    interpreterScript().results["readCalibration"] = {std::nullopt, ERROR_CODE_IO};
    interpreterScript().lastError = "bus error";
    EXPECT_EQ(failureOf<Plugin::NotSupportedPluginException>([&] { interpreter().readCalibration(&read); }),
              "failed to read calibration: bus error");
    EXPECT_TRUE(read == sampleCalibration());
}

TEST_F(InterpreterOperation, CalibrationSizeClaimsAreBoundedBeforeUse)
{
    interpreterScript().calibrationForm = sampleCalibration().serialize();
    // The same oversized claim as for ranges and error texts. A single "readCalibration" in the
    // record shows that the bytes were never requested.
    interpreterScript().claimedSizes["readCalibration"] = 0x7FFFFFFF;
    ROM::Configuration read;
    EXPECT_THAT(failureOf<Plugin::NotSupportedPluginException>([&] { interpreter().readCalibration(&read); }),
                HasSubstr("failed to read calibration"));
    EXPECT_THAT(calls(), ElementsAre("readCalibration"));
}

} // namespace
} // namespace Kestravion::Test
