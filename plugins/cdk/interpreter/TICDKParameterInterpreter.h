// The interpreter core both sensor libraries share: parameter and register-field access through the host's
// callbacks, ranges, the last-error text, the system-state record, the calibration registers and the phase
// scaling.
#pragma once

#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugins/cdk/interpreter/ParameterInternal.h"
#include "plugins/cdk/interpreter/ParameterValue.h"
#include "plugins/cdk/interpreter/RegisterAccess.h"
#include "plugins/cdk/interpreter/SensorDescription.h"
#include "plugins/cdk/interpreter/SubRegister.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestravion {

// One interpreter instance, made by a library's createInstance and driven through its plain functions.
// Before initialize() and after dispose() both tables are empty and every parameter or field answers
// ERROR_CODE_NOT_SUPPORTED. A failure leaves its text for getLastError(), which hands it out once; fields
// written before a failure keep their new values.
//
// Threads: no locks. Calls on one instance must not overlap; the register callbacks run inside the call, on
// the caller's thread.
class TICDKParameterInterpreter
{
public:
    explicit TICDKParameterInterpreter(const SensorDescription& sensor);
    virtual ~TICDKParameterInterpreter();
    TICDKParameterInterpreter(const TICDKParameterInterpreter&) = delete;
    TICDKParameterInterpreter& operator=(const TICDKParameterInterpreter&) = delete;

    // Keeps the callbacks and the board identification and installs the parameters and the register table
    // when the library drives these boards; ERROR_CODE_NOT_SUPPORTED with "parameters not found for [ … ]"
    // otherwise.
    virtual ErrorCode initialize(void* context, RegisterCallback readRegister, RegisterCallback writeRegister,
                                 HardwareIDs ids, HardwareVersionInternal version);
    virtual void dispose();

    ErrorCode getUnitType(ParameterType type, int* unit);
    ErrorCode getAccessMode(ParameterType type, int* mode);
    // PARAMETER_VALUE_TYPE_REGION_OF_INTEREST for that parameter whether or not it is defined.
    ErrorCode getValueType(ParameterType type, int* valueType);
    // The size protocol: *length below the range's form answers ERROR_CODE_BUFFER_TOO_SMALL with the size.
    ErrorCode getParameterRange(ParameterType type, unsigned char* buffer, unsigned int* length);
    ErrorCode getLastError(char* buffer, unsigned int* length);

    // The system-state record: entries of a parameter id byte and its value (float and int 4 bytes, bool 1,
    // region of interest four unsigned 16-bit values), all little-endian.
    virtual ErrorCode writeSystemState(const unsigned char* data, unsigned int size) = 0;
    // Fills the values of the record in place; the voltages, which cannot be read, as 50.0.
    virtual ErrorCode readSystemState(unsigned char* data, unsigned int size);
    // A serialised ROM::Configuration: its phase offsets and temperature records into the calibration
    // registers, checked whole before the first write.
    virtual ErrorCode writeCalibration(const unsigned char* data, unsigned int size);
    virtual ErrorCode readCalibration(unsigned char* buffer, unsigned int* length);
    virtual ErrorCode getPhaseScaling(float* scaling);

    // Register fields by number: device 0x5C for addresses below 256, 0x58 above, 3 bytes least significant
    // first. A write above the field's mask is ERROR_CODE_OUT_OF_RANGE before any transfer; otherwise a
    // read-modify-write of the register.
    ErrorCode writeRegisterField(uint32_t field, uint32_t value);
    ErrorCode readRegisterField(uint32_t field, uint32_t* value);
    ErrorCode getRegisterFieldMax(uint32_t field, uint32_t* max);

    // Phase captures per micro-frame: 4 until a system state sets it (6 while dealiasing is on).
    int getSubFrameCount() const { return m_subFrameCount; }

    // Typed access by parameter; a failure of the parameter leaves "failed to read parameter %" or "failed to
    // write parameter %". A parameter of another value type is ERROR_CODE_INVALID_ARGUMENT; a NaN float is
    // ERROR_CODE_OUT_OF_RANGE and writes nothing.
    template <typename T>
    ErrorCode readParameter(ParameterType type, T* value);
    template <typename T>
    ErrorCode writeParameter(ParameterType type, ParameterArgument<T> value);

    // The value of a map entry into or out of its parameter, by the value's type.
    ErrorCode readParameterInto(ParameterType type, ParameterValue* value);
    ErrorCode writeParameterFrom(ParameterType type, const ParameterValue* value);

    // The record into a value map (ERROR_CODE_INVALID_ARGUMENT for an entry that runs past size), and the
    // map's values written over the record's value bytes.
    ErrorCode unmarshalValues(ParameterValueMap& values, const unsigned char* data, unsigned int size);
    ErrorCode marshalValues(const ParameterValueMap& values, unsigned char* data, unsigned int size);

    const HardwareVersionInternal& hardwareVersion() const { return m_hardwareVersion; }
    void setLastError(std::string text) { m_lastError = std::move(text); }

protected:
    // The library's state sequence: unmarshal, the sub-frame count, the library's check, then the steps.
    ErrorCode applySystemState(const unsigned char* data, unsigned int size);

private:
    // What answer makes of the parameter of that type, into *out.
    template <typename Answer>
    ErrorCode answer(ParameterType type, int* out, Answer answer) const;
    template <typename T>
    Parameter<T>* findParameter(ParameterType type, ErrorCode* result);
    const SubRegister* findField(uint32_t field) const;
    ErrorCode readRegister(const SubRegister& field, uint32_t* value);
    // The value of an entry of the state, or nothing (ERROR_CODE_OK) when the state has none.
    ErrorCode writeEntry(const ParameterValueMap& values, ParameterType type);
    ErrorCode readEntry(ParameterValueMap& values, ParameterType type);
    bool boardAccepted(const BoardVersion& board, std::span<const BoardKind> kinds) const;

    const SensorDescription& m_sensor;
    RegisterAccess m_access;
    ParameterMap m_parameters;
    // By field number: a lookup for every field transfer.
    std::vector<std::optional<SubRegister>> m_registers;
    std::string m_lastError;
    HardwareVersionInternal m_hardwareVersion;
    int m_subFrameCount = 4;
};

// The library's interpreter; each library defines it beside its identification exports.
std::unique_ptr<TICDKParameterInterpreter> createParameterInterpreter();

} // namespace Kestravion
