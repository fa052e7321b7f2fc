// What the FX2 depth nodes share.
#include "plugins/common/fx2/FX2DepthNode.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "plugins/common/fx2/FX2NodeSteps.h"

#include <utility>

namespace Kestravion::Plugin {
namespace {

constexpr const char* noDevice = "no device: the node is not initialized";

} // namespace

FX2DepthNode::FX2DepthNode(GUID guid, FX2NodeTraits traits)
    : DepthNodeInterface(guid)
    , m_traits(std::move(traits))
{}

FX2DepthNode::~FX2DepthNode() = default;

void FX2DepthNode::attachDevice()
{
    m_proxy = getAVDeviceProxy();
    m_fx2.setProxy(m_proxy);
}

void FX2DepthNode::detachDevice()
{
    if (m_proxy) {
        try {
            m_proxy->close();
        } catch (const PluginException& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to close the device: %", failure.message());
        }
    }
    DepthNodeInterface::dispose();
    m_proxy = nullptr;
    m_fx2.setProxy(nullptr);
}

void FX2DepthNode::readFX2FirmwareVersion()
{
    try {
        m_fx2FirmwareVersion = m_fx2.readFirmwareVersion();
        m_fx2FirmwareVersionValid = true;
    } catch (const IOPluginException&) {
        m_fx2FirmwareVersionValid = false;
    }
}

IO::VideoDeviceProxy& FX2DepthNode::device() const
{
    if (!m_proxy)
        throw InvalidOperationPluginException(noDevice);
    return *m_proxy;
}

const Core::DescriptorStore& FX2DepthNode::store() const
{
    const Core::DescriptorStore* descriptors = getDescriptorStore();
    if (!descriptors)
        throw InvalidOperationPluginException(noDevice);
    return *descriptors;
}

bool FX2DepthNode::autoConfigurationDisabled() const
{
    const DepthProcessorData* data = getDepthProcessorData();
    return data && data->disableAutoConfiguration;
}

void FX2DepthNode::process(Utils::SmartPtr<IO::xuRequest> command)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    const Utils::SmartPtr<IO::xuRequest> held = command;
    if (!held)
        throw ArgumentPluginException("no command to process");
    executeRequest(*held);
}

void FX2DepthNode::runCommandList(const std::vector<Utils::SmartPtr<IO::xuRequest>>* commands)
{
    if (!commands)
        return;
    for (const Utils::SmartPtr<IO::xuRequest>& listed : *commands) {
        // The record stays alive while it runs, whatever happens to the list.
        const Utils::SmartPtr<IO::xuRequest> command = listed;
        executeRequest(*command);
    }
}

bool FX2DepthNode::executeSharedRecord(const IO::xuRequest& request)
{
    switch (request.type) {
    case IO::XU_REQUEST_SET_I2C_REGISTER: {
        const auto& write = static_cast<const IO::setI2CRegisterRequest&>(request);
        setI2CRegister(m_fx2,
                       {write.slaveAddress, write.registerAddress, write.addressLength, write.valueLength},
                       write.value, m_traits.msbFirstTargets);
        return true;
    }
    case IO::XU_REQUEST_GET_I2C_REGISTER: {
        const auto& read = static_cast<const IO::getI2CRegisterRequest&>(request);
        getI2CRegister(m_fx2, {read.slaveAddress, read.registerAddress, read.addressLength, read.valueLength},
                       read.destination, m_traits.msbFirstTargets);
        return true;
    }
    case IO::XU_REQUEST_SET_GPIO: {
        const auto& pin = static_cast<const IO::setGPIORequest&>(request);
        m_fx2.setGpio(checkedGpioPin(pin.pin), pin.level);
        return true;
    }
    case IO::XU_REQUEST_GET_GPIO: {
        const auto& pin = static_cast<const IO::getGPIORequest&>(request);
        const bool high = m_fx2.getGpio(checkedGpioPin(pin.pin));
        if (pin.level)
            *pin.level = high;
        return true;
    }
    case IO::XU_REQUEST_FIRMWARE_UPLOAD:
        uploadFirmwareFile(static_cast<const IO::FwUploadRequest&>(request).fileName);
        return true;
    default:
        return false;
    }
}

void FX2DepthNode::uploadFirmwareFile(const std::string& fileName)
{
    const std::optional<std::string> directory = firmwareDirectory();
    if (!directory)
        kv_throw(
                PluginException(m_traits.missingRootFailure, "Cannot find root directory for KestravionSDK"));
    Kestravion::Plugin::uploadFirmwareFile(m_fx2, *directory, fileName, m_traits.uploadUnit);
}

void FX2DepthNode::readROM(uint32_t address, uint8_t* buffer, uint32_t length)
{
    readFX2ROM(m_fx2, address, buffer, length);
}

void FX2DepthNode::writeROM(uint32_t address, const uint8_t* data, uint32_t length)
{
    writeFX2ROM(m_fx2, address, data, length);
}

void FX2DepthNode::setRawPayloadSizePerFrame(int32_t size)
{
    device().setRawPayloadSizePerFrame(size);
}

int32_t FX2DepthNode::getRawPayloadSizePerFrame() const
{
    return device().getRawPayloadSizePerFrame();
}

bool FX2DepthNode::supportsRawPayloadSizePerFrame() const
{
    return device().supportsRawPayloadSizePerFrame();
}

} // namespace Kestravion::Plugin
