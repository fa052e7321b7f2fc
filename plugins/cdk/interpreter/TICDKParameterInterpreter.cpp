// The interpreter core: initialisation and hardware match, parameter and field access, ranges, the last
// error, the system-state record and the calibration and phase-scaling registers.
#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/LittleEndian.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugins/cdk/interpreter/ParameterTable.h"
#include "plugins/cdk/interpreter/SensorArithmetic.h"
#include "rom/calibration/Configuration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Kestravion {
namespace {

namespace LittleEndian = Utils::LittleEndian;

// Registers below address 256 are reached at this I2C device address and the others at the next
// one. Both transfers pass on only the low eight bits of the address, so the device is what tells
// register 0x05 from register 0x105.
constexpr uint16_t s_lowRegisterDevice = 0x5C;
constexpr uint16_t s_highRegisterDevice = 0x58;
// One 24-bit register, moved whole and least significant byte first. Reads and writes of a single
// field transfer all three bytes as well.
constexpr uint32_t s_registerBytes = 3;
constexpr uint32_t s_highRegisterStart = 256;
// What readSystemState reports for the voltages, which cannot be read back.
constexpr float s_unreadableVoltage = 50.0f;

// Bytes of an entry's value, by value type; 0 for none.
constexpr unsigned int valueSize(int valueType)
{
    // The size counts the payload alone, without the type byte that precedes it in a record. A
    // region is 8 because it holds four 16-bit numbers. The 0 matters: both functions that walk a
    // record refuse an entry of that size, which also keeps their position moving forward.
    switch (valueType) {
    case PARAMETER_VALUE_TYPE_FLOAT:
    case PARAMETER_VALUE_TYPE_INT:
        return 4;
    case PARAMETER_VALUE_TYPE_BOOL:
        return 1;
    case PARAMETER_VALUE_TYPE_REGION_OF_INTEREST:
        return 8;
    default:
        return 0;
    }
}

int number(ParameterType type)
{
    return static_cast<int>(type);
}

std::unique_ptr<ParameterValue> loadValue(ParameterType type, int valueType, const unsigned char* bytes)
{
    // The caller must have checked that valueSize(valueType) bytes can be read here. The default
    // branch takes every remaining type for a region, so a type of size 0 has to be refused before
    // this call, as unmarshalValues does.
    switch (valueType) {
    case PARAMETER_VALUE_TYPE_FLOAT:
        return std::make_unique<ParameterValueImpl<float>>(type, LittleEndian::load<float>(bytes));
    case PARAMETER_VALUE_TYPE_INT:
        return std::make_unique<ParameterValueImpl<int>>(type, LittleEndian::load<int32_t>(bytes));
    case PARAMETER_VALUE_TYPE_BOOL:
        // Any nonzero byte counts as true, while storeValue writes true as 0xFF. A flag that
        // arrives as 0x01 therefore leaves as 0xFF after a round trip.
        return std::make_unique<ParameterValueImpl<bool>>(type, bytes[0] != 0);
    default: {
        RegionOfInterestInternal region;
        region.x = LittleEndian::load<uint16_t>(bytes);
        region.y = LittleEndian::load<uint16_t>(bytes + 2);
        region.width = LittleEndian::load<uint16_t>(bytes + 4);
        region.height = LittleEndian::load<uint16_t>(bytes + 6);
        return std::make_unique<ParameterValueImpl<RegionOfInterestInternal>>(type, region);
    }
    }
}

// The typed form of a value, const as the value is.
template <typename T, typename Value>
using TypedValue =
        std::conditional_t<std::is_const_v<Value>, const ParameterValueImpl<T>, ParameterValueImpl<T>>;

// Applies call to the value as its typed form; ERROR_CODE_INVALID_ARGUMENT for a value of no known type.
template <typename Value, typename Call>
ErrorCode withTypedValue(Value* value, Call call)
{
    // The four types are tried in turn and the first match decides. The call is instantiated for
    // all four, so its body must compile for each of them, and a new value type needs a branch
    // here as well as in valueSize, loadValue and storeValue.
    if (auto* number = typedValue<float>(value))
        return call(number);
    if (auto* integer = typedValue<int>(value))
        return call(integer);
    if (auto* flag = typedValue<bool>(value))
        return call(flag);
    if (auto* area = typedValue<RegionOfInterestInternal>(value))
        return call(area);
    return ERROR_CODE_INVALID_ARGUMENT;
}

ErrorCode storeValue(const ParameterValue& value, unsigned char* bytes)
{
    // How many bytes are written follows from the value's own type, whereas marshalValues checks
    // the room by the parameter's type. The two agree as long as the map holds values that
    // loadValue built for that same parameter.
    return withTypedValue(&value, [bytes](auto* typed) {
        const auto stored = typed->getValue();
        using T = std::remove_const_t<decltype(stored)>;
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) {
            LittleEndian::store<T>(stored, bytes);
        } else if constexpr (std::is_same_v<T, bool>) {
            bytes[0] = stored ? 0xFF : 0x00;
        } else {
            // The same layout as loadValue reads: x, y, width, height at offsets 0, 2, 4 and 6.
            // Each number keeps only its low 16 bits, so 0 to 65535 is the range that survives the
            // round trip.
            LittleEndian::store<uint16_t>(static_cast<uint16_t>(stored.x), bytes);
            LittleEndian::store<uint16_t>(static_cast<uint16_t>(stored.y), bytes + 2);
            LittleEndian::store<uint16_t>(static_cast<uint16_t>(stored.width), bytes + 4);
            LittleEndian::store<uint16_t>(static_cast<uint16_t>(stored.height), bytes + 6);
        }
        return ERROR_CODE_OK;
    });
}

} // namespace

TICDKParameterInterpreter::TICDKParameterInterpreter(const SensorDescription& sensor)
    : m_sensor(sensor)
{
    // Parameters receive this record with each read, write and range request, and through it they
    // get back to this interpreter and to the register callbacks.
    m_access.interpreter = this;
    m_parameters.reserve(10);
}

TICDKParameterInterpreter::~TICDKParameterInterpreter() = default;

ErrorCode TICDKParameterInterpreter::initialize(void* context, RegisterCallback readRegister,
                                                RegisterCallback writeRegister, HardwareIDs ids,
                                                HardwareVersionInternal version)
{
    // The access record is filled before the hardware test, so the callbacks and the version are
    // replaced even when the call ends in ERROR_CODE_NOT_SUPPORTED. Null callbacks are accepted
    // here and turn into ERROR_CODE_IO when a register is first accessed.
    m_access.context = context;
    m_access.readRegister = readRegister;
    m_access.writeRegister = writeRegister;
    m_access.interpreter = this;
    m_hardwareVersion = version;

    // Both tables follow from the one hardware test, so the register table cannot be refused once the
    // parameters were accepted.
    if (!matchesHardware(m_sensor.hardware, ids, version)) {
        m_lastError = Utils::Format("parameters not found for [ 0x%{:x}, 0x%{:x}, % ] with [ moduleType: %, "
                                    "hwVersion: % ]") %
                      ids.vendorId % ids.productId % ids.revision % version.controllerBoard.moduleType %
                      version.controllerBoard.hwVersion;
        return ERROR_CODE_NOT_SUPPORTED;
    }
    // From here on parameters can be found. Before a successful call the table is empty and
    // lookups end in ERROR_CODE_NOT_SUPPORTED.
    m_parameters = m_sensor.makeParameters();
    // The table is rebuilt from empty, so no field of an earlier initialisation lingers in a slot
    // that the current sensor leaves unused.
    m_registers.clear();
    for (const SubRegisterRow& row : m_sensor.registers) {
        // The field number is the index, which makes a lookup a plain array access. Numbers
        // missing from the table leave empty slots: rows for fields 2 and 5 give six slots, of
        // which 0, 1, 3 and 4 stay empty and are refused by findField.
        if (row.field >= m_registers.size())
            m_registers.resize(row.field + 1);
        m_registers[row.field] = SubRegister(row);
    }
    return ERROR_CODE_OK;
}

void TICDKParameterInterpreter::dispose()
{
    // With both tables empty, parameter and field lookups report ERROR_CODE_NOT_SUPPORTED until
    // initialize fills them again. The callbacks, the hardware version and the last error message
    // are kept. Pointers obtained from findField are invalid afterwards.
    m_parameters.clear();
    m_registers.clear();
}

template <typename Answer>
ErrorCode TICDKParameterInterpreter::answer(ParameterType type, int* out, Answer answer) const
{
    // The lookup comes before the null test, so an unknown parameter is reported as not supported
    // even when out is null. Neither failure sets the last error message.
    const auto parameter = m_parameters.find(type);
    if (parameter == m_parameters.end())
        return ERROR_CODE_NOT_SUPPORTED;
    if (!out)
        return ERROR_CODE_INVALID_ARGUMENT;
    *out = answer(*parameter->second);
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::getUnitType(ParameterType type, int* unit)
{
    return answer(type, unit, [](const ParameterInternal& parameter) { return parameter.getUnitType(); });
}

ErrorCode TICDKParameterInterpreter::getAccessMode(ParameterType type, int* mode)
{
    return answer(type, mode, [](const ParameterInternal& parameter) { return parameter.getAccessMode(); });
}

ErrorCode TICDKParameterInterpreter::getValueType(ParameterType type, int* valueType)
{
    // This test cannot be left to answer, because the region branch below writes the result
    // without going through it.
    if (!valueType)
        return ERROR_CODE_INVALID_ARGUMENT;
    // The region's type is answered without a table lookup, so it succeeds even for a sensor that
    // lists no such parameter. A record with a region entry can then still be walked, since its 8
    // bytes are known; an attempt to write the region reports the missing parameter instead.
    if (type == PARAMETER_TYPE_REGION_OF_INTEREST) {
        *valueType = PARAMETER_VALUE_TYPE_REGION_OF_INTEREST;
        return ERROR_CODE_OK;
    }
    return answer(type, valueType,
                  [](const ParameterInternal& parameter) { return parameter.getValueType(); });
}

ErrorCode TICDKParameterInterpreter::getParameterRange(ParameterType type, unsigned char* buffer,
                                                       unsigned int* length)
{
    const auto parameter = m_parameters.find(type);
    if (parameter == m_parameters.end()) {
        m_lastError = Utils::Format("Parameter % not defined") % number(type);
        return ERROR_CODE_NOT_SUPPORTED;
    }
    Utils::SmartPtr<ParameterRangeBaseInternal> range;
    // The parameter gets the access record as well, so a range may depend on the sensor's current
    // state and the request may fail like a read.
    if (const ErrorCode result = parameter->second->getRange(&m_access, &range); result != ERROR_CODE_OK) {
        m_lastError = Utils::Format("Could not get range for parameter %") % number(type);
        return result;
    }
    if (!length)
        return ERROR_CODE_INVALID_ARGUMENT;
    // The size first, so that a null buffer is never written.
    unsigned int needed = 0;
    // Called with no buffer and a length of 0, marshal reports the required size through the
    // length. Its return code is of no interest here.
    range->marshal(nullptr, &needed);
    // A null buffer is passed on only while *length is below the needed size, which lets a caller
    // ask for the size first. If 12 bytes are needed, null with a length of 0 reaches marshal, and
    // null with a length of 12 is refused.
    const ErrorCode result =
            *length >= needed && !buffer ? ERROR_CODE_INVALID_ARGUMENT : range->marshal(buffer, length);
    if (result != ERROR_CODE_OK)
        m_lastError = Utils::Format("Failed to marshal range for parameter %") % number(type);
    return result;
}

ErrorCode TICDKParameterInterpreter::getLastError(char* buffer, unsigned int* length)
{
    if (!length)
        return ERROR_CODE_INVALID_ARGUMENT;
    // The terminating zero is counted. The message "abc" needs 4, so a length of 3 is answered
    // with ERROR_CODE_BUFFER_TOO_SMALL and *length set to 4. This test precedes the one for a null
    // buffer, so null with a length of 0 serves as a size query.
    const std::size_t needed = m_lastError.size() + 1;
    if (m_lastError.size() >= *length) {
        *length = static_cast<unsigned int>(needed);
        return ERROR_CODE_BUFFER_TOO_SMALL;
    }
    if (!buffer)
        return ERROR_CODE_INVALID_ARGUMENT;
    std::memcpy(buffer, m_lastError.c_str(), needed);
    // A message is handed out once. The returns above leave it in place, so a caller can come back
    // with a larger buffer; after a successful copy the next call yields an empty string. *length
    // is not changed on success.
    m_lastError.clear();
    return ERROR_CODE_OK;
}

const SubRegister* TICDKParameterInterpreter::findField(uint32_t field) const
{
    // The bounds test has to come first, as it guards the index. Numbers past the end and empty
    // slots are treated alike.
    if (field >= m_registers.size() || !m_registers[field])
        return nullptr;
    // The pointer refers into m_registers and holds only until initialize or dispose changes that
    // table, so callers use it within one call and do not store it.
    return &*m_registers[field];
}

ErrorCode TICDKParameterInterpreter::readRegister(const SubRegister& field, uint32_t* value)
{
    if (!m_access.readRegister)
        return ERROR_CODE_IO;
    // The full address picks the device and its low byte picks the register there: 0x123 is at
    // least 256, so it becomes register 0x23 of the high device. writeRegisterField must choose in
    // the same way, or it would write back to another register than it read.
    const uint16_t device = field.address < s_highRegisterStart ? s_lowRegisterDevice : s_highRegisterDevice;
    unsigned char bytes[s_registerBytes] = {};
    // The bytes arrive lowest first, so 0x56, 0x34, 0x12 form the value 0x123456. *value is
    // assigned only after a successful transfer.
    const ErrorCode result =
            m_access.readRegister(m_access.context, device, field.address & 0xFF, bytes, s_registerBytes);
    if (result != ERROR_CODE_OK)
        return result;
    *value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::readRegisterField(uint32_t field, uint32_t* value)
{
    const SubRegister* entry = findField(field);
    if (!entry)
        return ERROR_CODE_NOT_SUPPORTED;
    // The mask is right-aligned, so it is shifted up to cut the field out and the result is
    // shifted down again. With mask 0xF and lsb 4, a register value of 0x0012A5 gives 0xA0 and
    // then 0xA.
    uint32_t registerValue = 0;
    if (const ErrorCode result = readRegister(*entry, &registerValue); result != ERROR_CODE_OK)
        return result;
    *value = (registerValue & (entry->mask << entry->lsb)) >> entry->lsb;
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::writeRegisterField(uint32_t field, uint32_t value)
{
    const SubRegister* entry = findField(field);
    if (!entry)
        return ERROR_CODE_NOT_SUPPORTED;
    // A value too large for the field is refused before any transfer, not cut down to its low
    // bits.
    if (value > entry->mask)
        return ERROR_CODE_OUT_OF_RANGE;
    // A register can hold several fields but is transferred whole, so the current content is read
    // first to keep the neighbouring bits. The read and the write are two separate transfers; a
    // change made to the same register between them would be overwritten with the old bits.
    uint32_t registerValue = 0;
    if (const ErrorCode result = readRegister(*entry, &registerValue); result != ERROR_CODE_OK)
        return result;
    if (!m_access.writeRegister)
        return ERROR_CODE_IO;
    // The field's bits are cleared before the new ones are added, so the addition cannot carry
    // into a neighbour. With mask 0xF, lsb 4 and value 3, 0x0012A5 becomes 0x001205 and then
    // 0x001235.
    registerValue = (registerValue & ~(entry->mask << entry->lsb)) + ((value & entry->mask) << entry->lsb);
    unsigned char bytes[s_registerBytes] = {static_cast<unsigned char>(registerValue),
                                            static_cast<unsigned char>(registerValue >> 8),
                                            static_cast<unsigned char>(registerValue >> 16)};
    const uint16_t device = entry->address < s_highRegisterStart ? s_lowRegisterDevice : s_highRegisterDevice;
    return m_access.writeRegister(m_access.context, device, entry->address & 0xFF, bytes, s_registerBytes);
}

ErrorCode TICDKParameterInterpreter::getRegisterFieldMax(uint32_t field, uint32_t* max)
{
    // The answer comes from the table without a register access. Because the mask is right-aligned
    // it is also the largest value: a field of 7 bits gives 127.
    const SubRegister* entry = findField(field);
    if (!entry)
        return ERROR_CODE_NOT_SUPPORTED;
    *max = entry->mask;
    return ERROR_CODE_OK;
}

template <typename T>
Parameter<T>* TICDKParameterInterpreter::findParameter(ParameterType type, ErrorCode* result)
{
    const auto entry = m_parameters.find(type);
    if (entry == m_parameters.end()) {
        *result = ERROR_CODE_NOT_SUPPORTED;
        return nullptr;
    }
    ParameterInternal* untyped = entry->second.get();
    // The static_cast is valid only because the parameter's reported value type is compared with T
    // first. A parameter whose getValueType disagreed with its real class would be used as the
    // wrong type here. A mismatch is reported as ERROR_CODE_INVALID_ARGUMENT, an unknown parameter
    // as ERROR_CODE_NOT_SUPPORTED.
    auto* parameter =
            untyped->getValueType() == s_valueTypeOf<T> ? static_cast<Parameter<T>*>(untyped) : nullptr;
    *result = parameter ? ERROR_CODE_OK : ERROR_CODE_INVALID_ARGUMENT;
    return parameter;
}

template <typename T>
ErrorCode TICDKParameterInterpreter::readParameter(ParameterType type, T* value)
{
    ErrorCode result = ERROR_CODE_OK;
    Parameter<T>* parameter = findParameter<T>(type, &result);
    // A failed lookup returns without touching the last error message. The message below covers
    // failures of the read itself and a null value pointer.
    if (!parameter)
        return result;
    result = value ? parameter->read(&m_access, value) : ERROR_CODE_INVALID_ARGUMENT;
    if (result != ERROR_CODE_OK)
        m_lastError = Utils::Format("failed to read parameter %") % number(type);
    return result;
}

template <typename T>
ErrorCode TICDKParameterInterpreter::writeParameter(ParameterType type, ParameterArgument<T> value)
{
    ErrorCode result = ERROR_CODE_OK;
    Parameter<T>* parameter = findParameter<T>(type, &result);
    if (!parameter)
        return result;
    // NaN compares false with any limit, so a range test made of comparisons could let it through.
    // It is refused before the parameter sees it, and only for float, the one type here that has
    // such a value.
    if constexpr (std::is_same_v<T, float>)
        result = std::isnan(value) ? ERROR_CODE_OUT_OF_RANGE : parameter->write(&m_access, value);
    else
        result = parameter->write(&m_access, value);
    if (result != ERROR_CODE_OK)
        m_lastError = Utils::Format("failed to write parameter %") % number(type);
    return result;
}

// The templates are defined in this source file, so other translation units can link only against
// the types instantiated here. A further value type needs both a read and a write line.
template ErrorCode TICDKParameterInterpreter::readParameter<float>(ParameterType, float*);
template ErrorCode TICDKParameterInterpreter::readParameter<int>(ParameterType, int*);
template ErrorCode TICDKParameterInterpreter::readParameter<bool>(ParameterType, bool*);
template ErrorCode
TICDKParameterInterpreter::readParameter<RegionOfInterestInternal>(ParameterType, RegionOfInterestInternal*);
template ErrorCode TICDKParameterInterpreter::writeParameter<float>(ParameterType, float);
template ErrorCode TICDKParameterInterpreter::writeParameter<int>(ParameterType, int);
template ErrorCode TICDKParameterInterpreter::writeParameter<bool>(ParameterType, bool);
template ErrorCode
TICDKParameterInterpreter::writeParameter<RegionOfInterestInternal>(ParameterType,
                                                                    const RegionOfInterestInternal&);

ErrorCode TICDKParameterInterpreter::readParameterInto(ParameterType type, ParameterValue* value)
{
    // The value object decides T, and findParameter then compares T with the parameter's type. A
    // float object for an int parameter is thus refused with ERROR_CODE_INVALID_ARGUMENT, not
    // converted.
    return withTypedValue(value, [&](auto* typed) {
        using T = decltype(typed->getValue());
        // The read goes into a local first, so the value object keeps its old content when the
        // read fails.
        T read{};
        const ErrorCode result = readParameter<T>(type, &read);
        if (result == ERROR_CODE_OK)
            typed->setValue(read);
        return result;
    });
}

ErrorCode TICDKParameterInterpreter::writeParameterFrom(ParameterType type, const ParameterValue* value)
{
    return withTypedValue(value, [&](auto* typed) {
        using T = decltype(typed->getValue());
        return writeParameter<T>(type, typed->getValue());
    });
}

ErrorCode TICDKParameterInterpreter::unmarshalValues(ParameterValueMap& values, const unsigned char* data,
                                                     unsigned int size)
{
    if (!data && size != 0)
        return ERROR_CODE_INVALID_ARGUMENT;
    // A record is a plain run of entries, each one type byte followed by its payload, with no
    // count and no padding. A float entry followed by a bool entry sits at positions 0 and 5 and
    // ends at 7. A size of 0 is a valid record without entries.
    for (unsigned int position = 0; position < size;) {
        const ParameterType type = enum_cast<ParameterType, unsigned char>(data[position]);
        int valueType = PARAMETER_VALUE_TYPE_NONE;
        // An unknown parameter ends the walk, because without its value type the start of the next
        // entry cannot be found. Entries read up to that point stay in the map.
        if (const ErrorCode result = getValueType(type, &valueType); result != ERROR_CODE_OK)
            return result;
        // The loop condition keeps position below size, so the subtraction in the test below
        // cannot wrap. With size 7 and position 5 one byte is left: enough for a bool, too little
        // for a float.
        const unsigned int bytes = valueSize(valueType);
        // An entry that claims bytes past the record is refused, not read.
        if (bytes == 0 || size - position - 1 < bytes)
            return ERROR_CODE_INVALID_ARGUMENT;
        // A parameter listed twice keeps its last value, since the later entry replaces the
        // earlier one.
        values[type] = loadValue(type, valueType, data + position + 1);
        position += 1 + bytes;
    }
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::marshalValues(const ParameterValueMap& values, unsigned char* data,
                                                   unsigned int size)
{
    if (!data && size != 0)
        return ERROR_CODE_INVALID_ARGUMENT;
    // The buffer supplies its own layout: the type bytes are read from it and only the payloads
    // are overwritten. It must therefore already hold a valid record before the call, and an empty
    // buffer is not filled from the map.
    for (unsigned int position = 0; position < size;) {
        const ParameterType type = enum_cast<ParameterType, unsigned char>(data[position]);
        int valueType = PARAMETER_VALUE_TYPE_NONE;
        if (const ErrorCode result = getValueType(type, &valueType); result != ERROR_CODE_OK)
            return result;
        Utils::writeLog(Utils::ZQ_LOG_INFO, "SEARCHING FOR pType=%, address=%, vtype=%", number(type),
                        position, valueType);
        const unsigned int bytes = valueSize(valueType);
        const auto value = values.find(type);
        // The order of the tests matters: size and room first, then the lookup, and only then the
        // store, which dereferences the iterator and writes into the buffer. An error part way
        // through leaves the payloads of earlier entries already replaced.
        if (bytes == 0 || size - position - 1 < bytes || value == values.end() ||
            storeValue(*value->second, data + position + 1) != ERROR_CODE_OK)
            return ERROR_CODE_INVALID_ARGUMENT;
        position += 1 + bytes;
    }
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::writeEntry(const ParameterValueMap& values, ParameterType type)
{
    const auto value = values.find(type);
    // A parameter missing from the record counts as success, so a record may carry just some of
    // the parameters that the sequence names.
    return value == values.end() ? ERROR_CODE_OK : writeParameterFrom(type, value->second.get());
}

ErrorCode TICDKParameterInterpreter::readEntry(ParameterValueMap& values, ParameterType type)
{
    const auto value = values.find(type);
    // Only parameters the record asks for are read from the sensor; the others cost no access.
    return value == values.end() ? ERROR_CODE_OK : readParameterInto(type, value->second.get());
}

bool TICDKParameterInterpreter::boardAccepted(const BoardVersion& board,
                                              std::span<const BoardKind> kinds) const
{
    // Module type and hardware version must match within the same kind, so the module type of one
    // kind with the version of another is not accepted. An absent board or an empty list gives
    // false.
    return board.present && std::any_of(kinds.begin(), kinds.end(), [&board](const BoardKind& kind) {
               return kind.moduleType == board.moduleType && kind.hwVersion == board.hwVersion;
           });
}

ErrorCode TICDKParameterInterpreter::applySystemState(const unsigned char* data, unsigned int size)
{
    ParameterValueMap values;
    // The whole record is parsed before anything is written, so a malformed one leaves the sensor
    // and the sub-frame count unchanged.
    if (const ErrorCode result = unmarshalValues(values, data, size); result != ERROR_CODE_OK) {
        m_lastError = "failed to unmarshal data";
        return result;
    }
    // The flag is taken out ahead of the sequence because the check and the steps may need it,
    // wherever its own step stands. Without such an entry it stays false and the sub-frame count
    // keeps its previous value.
    bool dealiasing = false;
    if (const auto entry = values.find(PARAMETER_TYPE_DEALIASING_ON); entry != values.end()) {
        const auto* flag = typedValue<bool>(entry->second.get());
        dealiasing = flag && flag->getValue();
        m_subFrameCount = dealiasing ? 6 : 4;
    }
    const SystemStateSequence& sequence = m_sensor.systemState;
    // The sensor's optional check sees all values together and can refuse the combination before
    // the first write.
    if (sequence.check) {
        if (const ErrorCode result = sequence.check(*this, values); result != ERROR_CODE_OK)
            return result;
    }
    ErrorCode result = ERROR_CODE_OK;
    // The steps run in the order of the sensor's description, not in that of the record. A step
    // bound to a board is skipped, without an error, when that board is absent or of a kind not
    // listed for its side.
    for (const StateStep& step : sequence.steps) {
        if (step.rule == StateRule::LEFT_BOARD &&
            !boardAccepted(m_hardwareVersion.board54, sequence.leftBoards))
            continue;
        if (step.rule == StateRule::RIGHT_BOARD &&
            !boardAccepted(m_hardwareVersion.board55, sequence.rightBoards))
            continue;
        result = writeEntry(values, step.type);
        // A failure ends the sequence, and the steps before it stay written. The one exception is
        // a step with the DEALIASING rule, whose failure does not stop the following steps as long
        // as the record does not switch dealiasing on.
        if (result != ERROR_CODE_OK && !(step.rule == StateRule::DEALIASING && !dealiasing))
            return result;
    }
    return result;
}

ErrorCode TICDKParameterInterpreter::readSystemState(unsigned char* data, unsigned int size)
{
    // The buffer is both request and reply: its entries select what is read, and the payloads are
    // replaced at the end. An entry whose type appears in none of the lists below keeps the value
    // it came with.
    ParameterValueMap values;
    if (const ErrorCode result = unmarshalValues(values, data, size); result != ERROR_CODE_OK) {
        m_lastError = "failed to unmarshal data";
        return result;
    }
    for (const ParameterType type : {PARAMETER_TYPE_NATIVE_FRAME_FORMAT, PARAMETER_TYPE_MICRO_FRAME_NUMBER,
                                     PARAMETER_TYPE_ILLUMINATION_MODE, PARAMETER_TYPE_MIXING_SIGNALS_MODE,
                                     PARAMETER_TYPE_RAW_OUTPUT_MODE}) {
        if (const ErrorCode result = readEntry(values, type); result != ERROR_CODE_OK)
            return result;
    }
    for (const ParameterType type :
         {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE,
          PARAMETER_TYPE_MIXING_VOLTAGE}) {
        const auto entry = values.find(type);
        if (entry == values.end())
            continue;
        // The voltage entries get the fixed figure instead of a sensor access, so a record asking
        // for them can still be answered in full.
        if (auto* voltage = typedValue<float>(entry->second.get()))
            voltage->setValue(s_unreadableVoltage);
    }
    for (const ParameterType type : {PARAMETER_TYPE_REGION_OF_INTEREST, PARAMETER_TYPE_MODULATION_FREQUENCY,
                                     PARAMETER_TYPE_INTEGRATION_TIME, PARAMETER_TYPE_FRAME_RATE,
                                     PARAMETER_TYPE_DEALIASING_FREQUENCY, PARAMETER_TYPE_DEALIASING_ON}) {
        if (const ErrorCode result = readEntry(values, type); result != ERROR_CODE_OK)
            return result;
    }
    // The buffer is written only after every read has succeeded, so a failed read leaves the
    // caller's record as it was.
    if (const ErrorCode result = marshalValues(values, data, size); result != ERROR_CODE_OK) {
        m_lastError = "failed to marshal data";
        return result;
    }
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::writeCalibration(const unsigned char* data, unsigned int size)
{
    if (!data && size != 0)
        return ERROR_CODE_INVALID_ARGUMENT;
    // Deserialisation works on a vector, hence the copy. A null pointer gets this far only with a
    // size of 0, which makes an empty vector.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::unique_ptr<ROM::Configuration> configuration = ROM::Configuration::deserialize(
            bytes, 0, IO::ParameterInterpreter::createCalibrationObject, nullptr);
    if (!configuration) {
        m_lastError = "failed to unmarshal calibration";
        return ERROR_CODE_INVALID_ARGUMENT;
    }
    const SensorFields& fields = m_sensor.fields;
    const uint32_t offset1 = toRegister12(configuration->m_phaseOffset1.value);
    const uint32_t offset2 = toRegister12(configuration->m_phaseOffset2.value);
    // These starting values stand for a calibration without temperature compensation: compensation
    // disabled, references and coefficients 0. They are written in that case too, which clears
    // whatever an earlier calibration left in the registers.
    uint32_t temperatureDisable = 1;
    uint32_t references[2] = {0, 0};
    uint32_t coefficients[2] = {0, 0};
    if (configuration->m_temperatureCompensation1.algorithm != ROM::TEMP_NONE) {
        const std::vector<float>& parameters = configuration->m_temperatureCompensation1.parameters;
        const std::vector<float>& temperatures = configuration->m_temperatureCalibration1.values;
        // Both the illumination and the sensor reference are needed; fewer are never read past.
        if (parameters.size() != 2 || temperatures.size() < 2) {
            m_lastError = "expecting 2 reference temperatures";
            return ERROR_CODE_INVALID_ARGUMENT;
        }
        // The negated comparison also catches NaN, which "temperature < 0" would let pass. 0 is
        // accepted. All values are tested, including those after the two that are used.
        if (std::any_of(temperatures.begin(), temperatures.end(),
                        [](float temperature) { return !(temperature >= 0.0f); })) {
            m_lastError = "reference temperatures must be greater than 0 degree Celsius";
            return ERROR_CODE_OUT_OF_RANGE;
        }
        const struct
        {
            uint32_t field;
            const char* text;
        } referenceFields[2] = {
                {fields.illuminationReference, "illumination calibration must be less than % "
                                               "degree Celsius"},
                {fields.sensorReference, "sensor calibration must be less than % degree Celsius"}};
        // Index 0 is the illumination and index 1 the sensor, in the temperatures as in the
        // fields. readCalibration puts them back in the same order, so the two functions have to
        // change together.
        for (int i = 0; i < 2; ++i) {
            uint32_t max = 0;
            // The limit is the width of the register field, so it can differ between sensors: an
            // 8-bit field admits references up to 255.
            if (const ErrorCode result = getRegisterFieldMax(referenceFields[i].field, &max);
                result != ERROR_CODE_OK)
                return result;
            // The conversion has to succeed before its result is compared, which the short-circuit
            // evaluation ensures.
            if (toUnsigned(temperatures[i], &references[i]) != ERROR_CODE_OK || references[i] > max) {
                m_lastError = Utils::Format(referenceFields[i].text) % max;
                return ERROR_CODE_OUT_OF_RANGE;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (toRegister17Half(parameters[i], &coefficients[i]) != ERROR_CODE_OK) {
                m_lastError = Utils::Format("temperature compensation parameter % out of range") % i;
                return ERROR_CODE_OUT_OF_RANGE;
            }
        }
        // Compensation is switched on only after both references and both coefficients have
        // passed. All checks on the calibration data come before the first register write.
        temperatureDisable = 0;
    }
    // Each coefficient is stored in two fields, and both must receive the same number. The phase
    // offset flag is a disable flag, so 0 puts the offsets into use, and readCalibration reads it
    // that way.
    const std::pair<uint32_t, uint32_t> writes[] = {
            {fields.phaseOffsetDisable, 0},
            {fields.phaseOffset1, offset1},
            {fields.phaseOffset2, offset2},
            {fields.temperatureDisable, temperatureDisable},
            {fields.illuminationReference, references[0]},
            {fields.sensorReference, references[1]},
            {fields.coefficient0, coefficients[0]},
            {fields.coefficient0Copy, coefficients[0]},
            {fields.coefficient1, coefficients[1]},
            {fields.coefficient1Copy, coefficients[1]},
    };
    ErrorCode result = ERROR_CODE_OK;
    // The first failing write ends the loop and the fields written before it keep their new
    // values. Each entry is a register read followed by a write, as writeRegisterField preserves
    // the neighbouring bits.
    for (const auto& [field, value] : writes) {
        result = writeRegisterField(field, value);
        if (result != ERROR_CODE_OK)
            return result;
    }
    return result;
}

ErrorCode TICDKParameterInterpreter::readCalibration(unsigned char* buffer, unsigned int* length)
{
    if (!length)
        return ERROR_CODE_INVALID_ARGUMENT;
    const SensorFields& fields = m_sensor.fields;
    uint32_t offsetDisable = 0;
    uint32_t offsets[2] = {0, 0};
    if (const ErrorCode result = readRegisterField(fields.phaseOffsetDisable, &offsetDisable);
        result != ERROR_CODE_OK)
        return result;
    // Offsets that are disabled are not read at all and are reported as 0 below, whatever their
    // registers hold.
    if (offsetDisable == 0) {
        for (const auto& [field, value] :
             {std::pair{fields.phaseOffset1, &offsets[0]}, std::pair{fields.phaseOffset2, &offsets[1]}}) {
            if (const ErrorCode result = readRegisterField(field, value); result != ERROR_CODE_OK)
                return result;
        }
    }
    uint32_t temperatureDisable = 0;
    if (const ErrorCode result = readRegisterField(fields.temperatureDisable, &temperatureDisable);
        result != ERROR_CODE_OK)
        return result;
    // Illumination and sensor reference, then each coefficient and its copy.
    uint32_t temperatures[6] = {};
    if (temperatureDisable == 0) {
        const uint32_t temperatureFields[6] = {fields.illuminationReference, fields.sensorReference,
                                               fields.coefficient0,          fields.coefficient0Copy,
                                               fields.coefficient1,          fields.coefficient1Copy};
        // The fields are read in the array's order, so positions 2 and 4 hold the coefficients and
        // 3 and 5 their copies. The result takes the coefficients from 2 and 4; the copies only
        // have to be readable.
        for (int i = 0; i < 6; ++i) {
            if (const ErrorCode result = readRegisterField(temperatureFields[i], &temperatures[i]);
                result != ERROR_CODE_OK)
                return result;
        }
    }

    // The register contents are turned back into the serialised form that writeCalibration
    // accepts, with the 12-bit and 17-bit conversions run in the opposite direction.
    ROM::Configuration configuration;
    configuration.m_phaseOffset1 = ROM::PhaseOffset(offsetDisable == 0 ? fromRegister12(offsets[0]) : 0);
    configuration.m_phaseOffset2 = ROM::PhaseOffset(offsetDisable == 0 ? fromRegister12(offsets[1]) : 0);
    if (temperatureDisable == 0) {
        configuration.m_temperatureCompensation1 =
                ROM::TemperatureCompensationData(ROM::TEMP_N_FACTORS, {fromRegister17Half(temperatures[2]),
                                                                       fromRegister17Half(temperatures[4])});
        configuration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData(
                {static_cast<float>(temperatures[0]), static_cast<float>(temperatures[1])});
    }
    configuration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_temperatureCompensation1Source = ROM::OBJECT_SOURCE_USER;

    // The size is known only after serialising, so a mere size query performs all the register
    // reads above as well.
    const std::vector<uint8_t> bytes = configuration.serialize();
    // Too small a length is answered with the required size, even when buffer is null. On success
    // *length is left alone, so it may be larger than the number of bytes copied.
    if (*length < bytes.size()) {
        *length = static_cast<unsigned int>(bytes.size());
        return ERROR_CODE_BUFFER_TOO_SMALL;
    }
    if (!buffer)
        return ERROR_CODE_INVALID_ARGUMENT;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return ERROR_CODE_OK;
}

ErrorCode TICDKParameterInterpreter::getPhaseScaling(float* scaling)
{
    if (!scaling)
        return ERROR_CODE_INVALID_ARGUMENT;
    const SensorFields& fields = m_sensor.fields;
    uint32_t dealiasing = 0;
    uint32_t off = 0;
    // Both switches are read before the ratio fields, which are not needed when scaling is off.
    // Any error return leaves *scaling unchanged.
    if (const ErrorCode result = readRegisterField(fields.dealiasingEnable, &dealiasing);
        result != ERROR_CODE_OK)
        return result;
    if (const ErrorCode result = readRegisterField(fields.scalingOff, &off); result != ERROR_CODE_OK)
        return result;
    if (dealiasing == 0 || off == 1) {
        *scaling = 1.0f;
        return ERROR_CODE_OK;
    }
    // The scaling is 2 to the power of (5 - shift), divided by the product of both terms. With
    // shift 2 and terms 2 and 3 that is 8 / 6, about 1.33. A shift of 5 gives the power 1; a shift
    // of 6 wraps to a count of 31, whose signed value is -2147483648.
    uint32_t modulationTerm = 0;
    uint32_t dealiasingTerm = 0;
    uint32_t shift = 0;
    for (const auto& [field, value] :
         {std::pair{fields.modulationTerm, &modulationTerm},
          std::pair{fields.dealiasingTerm, &dealiasingTerm}, std::pair{fields.scalingShift, &shift}}) {
        if (const ErrorCode result = readRegisterField(field, value); result != ERROR_CODE_OK)
            return result;
    }
    // A ratio term of 0 names no frequency ratio: no scaling follows from it.
    const uint32_t product = dealiasingTerm * modulationTerm;
    // The test covers either term being 0 and keeps the division below from yielding infinity.
    if (product == 0)
        return ERROR_CODE_OUT_OF_RANGE;
    // The shift count is taken modulo 32, as the sensor's arithmetic does; the power is a signed value.
    const auto power = static_cast<int32_t>(uint32_t{1} << ((5u - shift) & 31u));
    *scaling = static_cast<float>(power) / static_cast<float>(product);
    return ERROR_CODE_OK;
}

} // namespace Kestravion
