// The test parameter-interpreter libraries: how a test tells them what to answer, and the record of what
// they were asked.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Two test plug-ins of kind 9 are built from plugins/TestInterpreter.cpp: "TestInterpreter"
// (testInterpreterGUID) exports the four identification functions and all 21 interpreter functions;
// "TestInterpreterWithoutPhaseScaling" (testInterpreterWithoutPhaseScalingGUID) lacks getPhaseScaling. A
// sandboxed suite names them in its PLUGINS and links KestravionInterpreterTestSupport, which holds the
// script and the record for the tests and the libraries alike.
//
// Threads: the host calls the libraries on the caller's thread, so script and record belong to the test
// thread.
namespace Kestravion::Test {

inline constexpr GUID testInterpreterGUID = parseGUID("7e570009-0000-4000-8000-000000000001");
inline constexpr GUID testInterpreterWithoutPhaseScalingGUID =
        parseGUID("7e570009-0000-4000-8000-000000000002");

// What the libraries answer. A function without a scripted result succeeds: reads give the values below,
// writes and system-state reads take what they are given, and getLastError, getParameterRange and
// readCalibration follow the size protocol over lastError, rangeForm and calibrationForm (ERROR_CODE_BUFFER_
// TOO_SMALL with the size needed for a short length, else the bytes and ERROR_CODE_OK).
struct InterpreterScript
{
    // Call by call: each call of a function (by its exported name) takes the first entry of its list and
    // returns that code instead of doing its work; an entry without a code, or an empty list, lets the call
    // behave normally.
    std::map<std::string, std::deque<std::optional<ErrorCode>>> results;
    // The size the size protocol claims for a function, instead of the true one.
    std::map<std::string, unsigned int> claimedSizes;

    // Handed out once by getLastError, then empty.
    std::string lastError;
    std::vector<uint8_t> rangeForm;
    std::vector<uint8_t> calibrationForm;
    // Copied by readSystemState over the caller's bytes, as far as both reach, also before a scripted
    // failure; nothing when empty.
    std::vector<uint8_t> systemStateAnswer;

    // Read-write unless listed.
    std::map<ParameterType, int> accessModes;
    int unitType = UNIT_TYPE_NONE;
    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;
    RegionOfInterestInternal regionOfInterest;
    float phaseScaling = 1.0f;
    // createInstance returns null when false.
    bool createsInstance = true;
};

// What the libraries were asked.
struct InterpreterRecord
{
    // One entry per call, "<function>" followed by its parameter and value where it has them
    // ("writeBool 14 1"), and "load <library>" / "unload <library>" when a library is opened or closed.
    std::vector<std::string> calls;
    // The last bytes of a system-state call (as received) and of writeCalibration.
    std::vector<uint8_t> systemState;
    std::vector<uint8_t> calibration;
    // What initialize was given.
    void* context = nullptr;
    RegisterCallback readRegister = nullptr;
    RegisterCallback writeRegister = nullptr;
    HardwareIDs ids;
    HardwareVersionInternal version;
    // Instances created and not destroyed yet.
    int liveInstances = 0;
};

InterpreterScript& interpreterScript();
InterpreterRecord& interpreterRecord();
// Script and record back to their defaults.
void resetInterpreter();

} // namespace Kestravion::Test
