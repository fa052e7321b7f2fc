// What the KV1xx depth nodes behind a VC bridge (the KV170 on its VC0258, the KV150 on its VC0345) share
// beyond KV1xxNodeBase: the bridge's chip object and memories, the mode frame count, the reload and the
// absent video sync.
#pragma once

#include "plugins/common/kv1xx/KV1xxNodeBase.h"

#include <memory>

namespace Kestravion::IO {
class VCBridge;
}

namespace Kestravion::Plugin {

// Threads as KV1xxNodeBase. The node holds no lock of its own here: every chip access goes through the
// chip's Locked operations.
class VCBridgeDepthNode : public KV1xxNodeBase
{
public:
    ~VCBridgeDepthNode() override;

    // Always 3.
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;
    // Opens the device, loads the layout again and closes it when asked; a load failure passes to the
    // caller with the device left open. Nothing is logged.
    void reloadROMLayout(bool closeAfter) override;
    // Accepts any configuration and flag and does nothing; the camera has no video sync.
    void setEnableVideoSync(ConfigurationPtr configuration, bool enable) override;
    bool getEnableVideoSync() const override;

protected:
    explicit VCBridgeDepthNode(GUID guid);

    // KV1xxNodeBase::initializeNode with chip and the memories behind it.
    void initializeNode(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data,
                        std::unique_ptr<IO::VCBridge> chip, const LayoutMaker& makeLayout);
    IO::VCBridge& bridge() const { return *m_bridge; }
    // The bridge's and then the controller's versions, read on the first call only.
    void readFirmwareVersionsOnce();

private:
    // Owned by the base; the typed view of it.
    IO::VCBridge* m_bridge = nullptr;
};

} // namespace Kestravion::Plugin
