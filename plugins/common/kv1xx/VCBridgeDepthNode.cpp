// What the KV1xx depth nodes behind a VC bridge (the KV170 on its VC0258, the KV150 on its VC0345) share
// beyond KV1xxNodeBase: the bridge's chip object and memories, the mode frame count, the reload and the
// absent video sync.
#include "plugins/common/kv1xx/VCBridgeDepthNode.h"

#include "device-io/chips/VCBridge.h"
#include "plugins/common/kv1xx/ChipEEPROM.h"

namespace Kestravion::Plugin {

VCBridgeDepthNode::VCBridgeDepthNode(GUID guid)
    : KV1xxNodeBase(guid)
{}

VCBridgeDepthNode::~VCBridgeDepthNode() = default;

void VCBridgeDepthNode::initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store,
                                       DepthProcessorData* data, std::unique_ptr<IO::VCBridge> chip,
                                       const LayoutMaker& makeLayout)
{
    m_bridge = chip.get();
    auto eeprom = std::make_unique<ChipEEPROM<IO::VCBridge>>(m_bridge);
    KV1xxNodeBase::initializeNode(event, store, data, std::move(chip), std::move(eeprom), makeLayout);
}

void VCBridgeDepthNode::readFirmwareVersionsOnce()
{
    KV1xxNodeBase::readFirmwareVersionsOnce([this](int32_t& backendVersion, int32_t& controllerVersion) {
        backendVersion = static_cast<int32_t>(m_bridge->getUSBBackendFirmwareVersionLocked());
        controllerVersion = m_bridge->getTOFControllerFirmwareVersionLocked();
    });
}

int32_t VCBridgeDepthNode::getModeFrameCount(ConfigurationPtr)
{
    return 3;
}

void VCBridgeDepthNode::reloadROMLayout(bool closeAfter)
{
    reloadLayout(closeAfter);
}

void VCBridgeDepthNode::setEnableVideoSync(ConfigurationPtr, bool)
{}

bool VCBridgeDepthNode::getEnableVideoSync() const
{
    return false;
}

} // namespace Kestravion::Plugin
