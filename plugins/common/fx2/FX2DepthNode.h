// What the FX2 depth nodes (KV290, Molbrin) are alike: the node mutex, the FX2 channel over the node's
// proxy, the command lists and the records both execute, the upload, ROM access and the forwarded
// payload-size operations.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugins/common/fx2/FX2RegisterAccess.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Plugin {

// How one FX2 node differs in what the base does for it.
struct FX2NodeTraits
{
    // The unit the upload start announces the image in.
    FirmwareSizeUnit uploadUnit;
    // The I2C targets whose register values travel most significant byte first.
    std::vector<uint16_t> msbFirstTargets;
    // The failure kind of an installation without a root directory.
    PluginExceptionType missingRootFailure;
};

// Threads: the node mutex (plain, not re-entrant) is held by process and by the subclass's own locking
// operations; executeRequest and runCommandList run under it. readROM and writeROM take no lock: the ROM
// layout calls them while initialize or process holds it. The FX2 firmware version is an atomic any thread
// reads.
//
// Between dispose (detachDevice) and the next initialize (attachDevice) every operation that would reach the
// device raises InvalidOperationPluginException "no device: the node is not initialized".
class FX2DepthNode : public Core::DepthNodeInterface
{
public:
    ~FX2DepthNode() override;

    // Takes the node mutex, holds a counted reference to the record while it runs and executes it.
    void process(Utils::SmartPtr<IO::xuRequest> command) override;
    // Through the EEPROM (target 0x151): reads in portions of the FX2's longest read, writes one byte per
    // request followed by 5 ms.
    void readROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
    void writeROM(uint32_t address, const uint8_t* data, uint32_t length) override;
    void setRawPayloadSizePerFrame(int32_t size) override;
    int32_t getRawPayloadSizePerFrame() const override;
    bool supportsRawPayloadSizePerFrame() const override;

protected:
    FX2DepthNode(GUID guid, FX2NodeTraits traits);

    // Runs one command record; the subclass's dispatch, which hands the shared kinds to
    // executeSharedRecord.
    virtual void executeRequest(const IO::xuRequest& request) KESTRAVION_REQUIRES(m_mutex) = 0;
    // The records both nodes execute alike: I2C register writes (32) and reads (33), pins (34, 35; the
    // FX2's pins only, else ArgumentPluginException "unsupported GPIO pin %") and the image upload (43).
    // False, having done nothing, for any other kind.
    bool executeSharedRecord(const IO::xuRequest& request) KESTRAVION_REQUIRES(m_mutex);
    // Each command in order, each held while it runs; the first failure ends the list. Null is no list.
    void runCommandList(const std::vector<Utils::SmartPtr<IO::xuRequest>>* commands)
            KESTRAVION_REQUIRES(m_mutex);
    // The image file of the installation's firmware/ directory, uploaded in the node's unit.
    void uploadFirmwareFile(const std::string& fileName);

    // The base's proxy into the node and its FX2 channel (initialize); and out of both again, after closing
    // the device, a failing close logged (dispose).
    void attachDevice();
    void detachDevice();
    // The FX2 firmware version; an I/O failure marks it not valid and keeps the legacy requests.
    void readFX2FirmwareVersion();

    IO::VideoDeviceProxy& device() const;
    const Core::DescriptorStore& store() const;
    bool autoConfigurationDisabled() const;

    Utils::Threading::Mutex m_mutex;
    FX2RegisterAccess m_fx2;
    std::atomic<int> m_fx2FirmwareVersion{0};
    std::atomic<bool> m_fx2FirmwareVersionValid{false};

private:
    const FX2NodeTraits m_traits;
    IO::VideoDeviceProxy* m_proxy = nullptr;
};

} // namespace Kestravion::Plugin
