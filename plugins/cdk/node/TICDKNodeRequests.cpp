// The CDK node's command requests, its register and pin transfers through the USB controller, the journal of
// register writes and the parameter queries.
#include "plugins/cdk/node/TICDKNodeImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/writeI2CDataRequest.h"
#include "plugins/cdk/node/CdkBoardBus.h"

#include <algorithm>
#include <vector>

namespace Kestravion::Plugin {

namespace {

constexpr unsigned s_readAttempts = 4;
constexpr unsigned s_writeAttempts = 4;
constexpr std::size_t s_maximumBlockBytes = 65;

uint16_t targetOf(uint16_t target)
{
    return target == 0x51 || target == 0x52 ? static_cast<uint16_t>(target | CdkBoardBus::sixteenBitAddresses)
                                            : target;
}

bool isTfc(uint16_t target)
{
    return target == 0x58 || target == 0x5C;
}

bool isParameterRequest(int type)
{
    return type == IO::XU_REQUEST_SET_FLOAT_PARAMETER || type == IO::XU_REQUEST_SET_BOOL_PARAMETER ||
           type == IO::XU_REQUEST_SET_INT_PARAMETER || type == IO::XU_REQUEST_SET_REGION_OF_INTEREST;
}

// The request of the asked parameter in a system-state map, the last one of the map's order; any entry that
// is not a parameter request spoils the whole map.
const IO::xuRequest& stateEntry(const IO::SystemStateMap& state, ParameterType parameter)
{
    const IO::xuRequest* found = nullptr;
    for (const auto& [id, request] : state) {
        if (!request || !isParameterRequest(request->type))
            throw ArgumentPluginException(
                    "cannot retrieve parameter value - the configuration contains i2c operations");
        if (static_cast<const IO::setParameterRequest&>(*request).parameter == parameter)
            found = request.get();
    }
    if (!found)
        throw ArgumentPluginException("cannot retrieve parameter value");
    return *found;
}

template <typename Request>
const Request& stateValue(const IO::SystemStateMap& state, ParameterType parameter, IO::XURequestType type)
{
    const IO::xuRequest& entry = stateEntry(state, parameter);
    if (entry.type != type)
        throw ArgumentPluginException("cannot retrieve parameter value");
    return static_cast<const Request&>(entry);
}

} // namespace

float getStateFloat(const IO::SystemStateMap& state, ParameterType parameter)
{
    return stateValue<IO::setFloatParameterRequest>(state, parameter, IO::XU_REQUEST_SET_FLOAT_PARAMETER)
            .value;
}

int getStateInt(const IO::SystemStateMap& state, ParameterType parameter)
{
    return stateValue<IO::setIntParameterRequest>(state, parameter, IO::XU_REQUEST_SET_INT_PARAMETER).value;
}

bool getStateBool(const IO::SystemStateMap& state, ParameterType parameter)
{
    return stateValue<IO::setBoolParameterRequest>(state, parameter, IO::XU_REQUEST_SET_BOOL_PARAMETER).value;
}

RegionOfInterestInternal getStateRegionOfInterest(const IO::SystemStateMap& state, ParameterType parameter)
{
    return stateValue<IO::setRegionOfInterestRequest>(state, parameter, IO::XU_REQUEST_SET_REGION_OF_INTEREST)
            .regionOfInterest;
}

void TICDKNodeImpl::process(Utils::SmartPtr<IO::xuRequest> command)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    executeRequest(std::move(command));
}

bool TICDKNodeImpl::pinAllowed(unsigned pin) const
{
    return pin == 1 || pin == 3 || pin == 7 ||
           (pin == 6 && m_hardwareVersion.usbFirmwareVersion >= CdkBoardBus::protectionFirmware);
}

void TICDKNodeImpl::executeRequest(Utils::SmartPtr<IO::xuRequest> request)
{
    if (!request)
        throw NotSupportedPluginException("operation not supported");
    switch (request->type) {
    case IO::XU_REQUEST_SET_FLOAT_PARAMETER:
    case IO::XU_REQUEST_SET_BOOL_PARAMETER:
    case IO::XU_REQUEST_SET_INT_PARAMETER: {
        if (!m_interpreter)
            return;
        const auto& parameter = static_cast<const IO::setParameterRequest&>(*request);
        const int mode = m_interpreter->getAccessMode(parameter.parameter);
        if (mode != ACCESS_MODE_READ_WRITE && mode != ACCESS_MODE_WRITE_ONLY)
            return;
        if (request->type == IO::XU_REQUEST_SET_FLOAT_PARAMETER)
            m_interpreter->write(parameter.parameter,
                                 static_cast<const IO::setFloatParameterRequest&>(*request).value);
        else if (request->type == IO::XU_REQUEST_SET_BOOL_PARAMETER)
            m_interpreter->write(parameter.parameter,
                                 static_cast<const IO::setBoolParameterRequest&>(*request).value);
        else
            m_interpreter->write(
                    parameter.parameter,
                    static_cast<int>(static_cast<const IO::setIntParameterRequest&>(*request).value));
        return;
    }
    case IO::XU_REQUEST_SET_I2C_REGISTER: {
        const auto& write = static_cast<const IO::setI2CRegisterRequest&>(*request);
        if (write.addressLength != 1 && write.addressLength != 2)
            throw IOPluginException(Utils::Format("cannot write i2c register with an address length of %") %
                                    write.addressLength);
        if (write.valueLength < 1 || write.valueLength > 4)
            throw IOPluginException(Utils::Format("cannot write i2c register with value length of %") %
                                    write.valueLength);
        uint8_t bytes[4];
        for (unsigned i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(write.value >> (8 * i));
        const auto target =
                static_cast<uint16_t>(write.slaveAddress + (write.addressLength == 2 ? 0x100 : 0));
        writeRegister(target, write.registerAddress, bytes, write.valueLength);
        return;
    }
    case IO::XU_REQUEST_GET_I2C_REGISTER: {
        const auto& read = static_cast<const IO::getI2CRegisterRequest&>(*request);
        if (read.addressLength != 1 && read.addressLength != 2)
            throw IOPluginException(Utils::Format("cannot read i2c register with an address length of %") %
                                    read.addressLength);
        if (read.valueLength < 1 || read.valueLength > 4)
            throw IOPluginException(Utils::Format("cannot read i2c register with value length of %") %
                                    read.valueLength);
        if (!read.destination)
            throw ArgumentPluginException("no destination for the register bytes");
        const auto target = static_cast<uint16_t>(read.slaveAddress + (read.addressLength == 2 ? 0x100 : 0));
        readRegister(target, read.registerAddress, read.destination, read.valueLength);
        return;
    }
    case IO::XU_REQUEST_SET_GPIO: {
        const auto& pin = static_cast<const IO::setGPIORequest&>(*request);
        if (pin.pin == 7)
            throw ArgumentPluginException(Utils::Format("pin % is Read Only") % pin.pin);
        if (!pinAllowed(pin.pin))
            throw ArgumentPluginException(Utils::Format("unsupported GPIO pin %") % pin.pin);
        proxy().write(CdkBoardBus::pinRequest, static_cast<uint16_t>(pin.pin), pin.level, nullptr, 0);
        return;
    }
    case IO::XU_REQUEST_GET_GPIO: {
        const auto& pin = static_cast<const IO::getGPIORequest&>(*request);
        if (!pinAllowed(pin.pin))
            throw ArgumentPluginException(Utils::Format("unsupported GPIO pin %") % pin.pin);
        if (!pin.level)
            throw ArgumentPluginException("no destination for the pin level");
        uint8_t level = 0;
        proxy().read(CdkBoardBus::pinRequest, static_cast<uint16_t>(pin.pin), 0, &level, 1);
        *pin.level = level == 1;
        return;
    }
    case IO::XU_REQUEST_SET_SYSTEM_STATE:
        applySystemState(static_cast<const IO::setSystemStateRequest&>(*request).parameters);
        return;
    case IO::XU_REQUEST_WRITE_I2C_DATA: {
        const auto& block = static_cast<const IO::writeI2CDataRequest&>(*request);
        if (block.bytes.size() > s_maximumBlockBytes)
            throw ArgumentPluginException("transfer size must be less than 65 bytes");
        if (block.bytes.size() < 2)
            throw ArgumentPluginException("transfer size must be at least 2 bytes");
        const uint8_t code = m_hardwareVersion.usbFirmwareVersion < CdkBoardBus::statusFirmware
                                     ? CdkBoardBus::plainRegisterRequest
                                     : CdkBoardBus::statusRegisterRequest;
        proxy().write(code, static_cast<uint16_t>(block.slaveAddress), block.bytes[0], block.bytes.data() + 1,
                      static_cast<uint16_t>(block.bytes.size() - 1));
        return;
    }
    default:
        throw NotSupportedPluginException("operation not supported");
    }
}

void TICDKNodeImpl::applySystemState(const SystemStateMap& state)
{
    if (!m_interpreter)
        throw NotSupportedPluginException("No parameter interpreter is loaded");
    m_interpreter->write(state);
    const IO::setOutputFormatRequest::OutputFormat format{getStateInt(state, PARAMETER_TYPE_RAW_OUTPUT_MODE),
                                                          getStateBool(state, PARAMETER_TYPE_DEALIASING_ON)};
    proxy().setOutputFormat(format);
    proxy().setRegionOfInterest(getStateRegionOfInterest(state, PARAMETER_TYPE_REGION_OF_INTEREST));
}

void TICDKNodeImpl::readRegister(uint16_t target, uint32_t address, uint8_t* destination, uint32_t length)
{
    const uint16_t sent = targetOf(target);
    const auto index = static_cast<uint16_t>(address & 0xFFFF);
    if (m_hardwareVersion.usbFirmwareVersion < CdkBoardBus::statusFirmware) {
        proxy().read(CdkBoardBus::plainRegisterRequest, sent, index, destination,
                     static_cast<uint16_t>(length));
        return;
    }
    std::vector<uint8_t> answer(length + 1);
    for (unsigned attempt = 0; attempt < s_readAttempts; ++attempt) {
        if (attempt > 0)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to read register - retrying");
        proxy().read(CdkBoardBus::statusRegisterRequest, sent, index, answer.data(),
                     static_cast<uint16_t>(answer.size()));
        if (answer[0] != 0) {
            std::copy(answer.begin() + 1, answer.end(), destination);
            return;
        }
    }
    throw IOPluginException("Failed to perform control transfer");
}

void TICDKNodeImpl::writeRegister(uint16_t target, uint32_t address, const uint8_t* source, uint32_t length)
{
    const uint16_t sent = targetOf(target);
    const auto index = static_cast<uint16_t>(address & 0xFFFF);
    if (m_hardwareVersion.usbFirmwareVersion < CdkBoardBus::statusFirmware) {
        proxy().write(CdkBoardBus::plainRegisterRequest, sent, index, source, static_cast<uint16_t>(length));
    } else {
        proxy().write(CdkBoardBus::statusRegisterRequest, sent, index, source, static_cast<uint16_t>(length));
        if (isTfc(sent)) {
            std::vector<uint8_t> readBack(length);
            for (unsigned attempt = 1;; ++attempt) {
                readRegister(sent, address, readBack.data(), length);
                if (std::equal(readBack.begin(), readBack.end(), source))
                    break;
                if (attempt == s_writeAttempts)
                    throw IOPluginException("Failed to perform control transfer");
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to write register - retrying");
                proxy().write(CdkBoardBus::statusRegisterRequest, sent, index, source,
                              static_cast<uint16_t>(length));
            }
        }
    }
    if (length >= 1 && length <= 3) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < length; ++i)
            value |= static_cast<uint32_t>(source[i]) << (8 * i);
        m_registerWriteJournal.push_back(makeCounted<IO::setI2CRegisterRequest>(sent, address, value, 1, 2));
    }
}

ErrorCode TICDKNodeImpl::readRegisterCallback(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                              unsigned char* data, uint32_t length)
{
    auto* node = static_cast<TICDKNodeImpl*>(context);
    // The interpreter calls back inside a call the node made holding its lock.
    node->m_mutex.assertHeld();
    try {
        node->readRegister(deviceAddress, registerAddress, data, length);
        return ERROR_CODE_OK;
    } catch (const IOPluginException&) {
        return ERROR_CODE_IO;
    }
}

ErrorCode TICDKNodeImpl::writeRegisterCallback(void* context, uint16_t deviceAddress,
                                               uint32_t registerAddress, unsigned char* data, uint32_t length)
{
    auto* node = static_cast<TICDKNodeImpl*>(context);
    node->m_mutex.assertHeld();
    try {
        node->writeRegister(deviceAddress, registerAddress, data, length);
        return ERROR_CODE_OK;
    } catch (const IOPluginException&) {
        return ERROR_CODE_IO;
    }
}

void TICDKNodeImpl::takeRegisterWriteJournal(std::vector<Utils::SmartPtr<IO::xuRequest>>& journal)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    journal = std::move(m_registerWriteJournal);
    m_registerWriteJournal.clear();
}

void TICDKNodeImpl::cacheParameterRanges()
{
    constexpr ParameterType cached[] = {PARAMETER_TYPE_DEALIASING_FREQUENCY,
                                        PARAMETER_TYPE_DEALIASING_ON,
                                        PARAMETER_TYPE_FRAME_RATE,
                                        PARAMETER_TYPE_ILLUMINATION_MODE,
                                        PARAMETER_TYPE_INTEGRATION_TIME,
                                        PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE,
                                        PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE,
                                        PARAMETER_TYPE_MIXING_SIGNALS_MODE,
                                        PARAMETER_TYPE_MIXING_VOLTAGE,
                                        PARAMETER_TYPE_MODULATION_FREQUENCY,
                                        PARAMETER_TYPE_MICRO_FRAME_NUMBER,
                                        PARAMETER_TYPE_RAW_OUTPUT_MODE,
                                        PARAMETER_TYPE_REGION_OF_INTEREST,
                                        PARAMETER_TYPE_NATIVE_FRAME_FORMAT};
    for (const ParameterType parameter : cached)
        m_parameterRanges[static_cast<unsigned>(parameter)] = m_interpreter->getParameterRange(parameter);
}

int TICDKNodeImpl::getUnitType(ParameterType parameter)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_interpreter)
        return UNIT_TYPE_NONE;
    try {
        return m_interpreter->getUnitType(parameter);
    } catch (const NotSupportedPluginException& failure) {
        throw ArgumentPluginException(failure.message());
    }
}

int TICDKNodeImpl::getAccessMode(ParameterType parameter)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_interpreter)
        return ACCESS_MODE_READ_ONLY;
    try {
        return m_interpreter->getAccessMode(parameter);
    } catch (const NotSupportedPluginException& failure) {
        throw ArgumentPluginException(failure.message());
    }
}

ParameterValueType TICDKNodeImpl::getParameterValueType(ParameterType parameter)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    return IO::ParameterInterpreter::getParameterValueType(parameter);
}

Utils::SmartPtr<ParameterRangeBaseInternal> TICDKNodeImpl::getParameterRange(ParameterType parameter)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_interpreter)
        return {};
    const auto found = m_parameterRanges.find(static_cast<unsigned>(parameter));
    if (found == m_parameterRanges.end())
        throw ArgumentPluginException(Utils::Format("Parameter % is not defined") %
                                      static_cast<int>(parameter));
    return found->second;
}

} // namespace Kestravion::Plugin
