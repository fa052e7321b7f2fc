// Kestravion::Core::UnsupportedNode, a camera function the system cannot drive, kept visible with the reason.
#pragma once

#include "core/nodes/NodeServer.h"

#include <string>

namespace Kestravion::Core {

// No plug-in, configuration, stream or sample: every hook does nothing, so a caller that reaches one (a
// device suspend or resume) sees no failure. Contexts refuse to register it.
class UnsupportedNode : public virtual UnsupportedNodeImpl, public virtual NodeServer
{
public:
    // reason: "Unsupported Hardware IDs", or the message of the failure that prevented opening.
    UnsupportedNode(const NodeEvent& event, DeviceServer* device, std::string reason);
    ~UnsupportedNode() override;

    std::int32_t typeID() const override;
    Type getType() const override;

    // The caller is converted (ContextServer::fromCaller) and otherwise ignored. InvalidOperationException
    // "The node no longer exists" once removed.
    std::string _p_getReason(ContextImpl* caller) override;

    // The removal sequence of every node kind, so that the node answers that it no longer exists.
    void close() override;
    void removeContextSettings(ContextServer* context) override;
    // Never a sample, so the streamer never reads.
    Sample* acquireSample() override;
    void deliver(ContextServer* context) override;
    int configureDataBuffer(ContextServer* context) override;
    void allocateSampleBuffers(int outputSize) override;
    IO::AVDeviceProxy* getAVDeviceProxy() override;
    void releasePlugin() override;
    void startPluginStreaming() override;
    void stopPluginStreaming(int flags) override;
    void pushProcessorData(ContextServer* context) override;
    void updateOutputMaps() override;

private:
    const std::string m_reason;
};

} // namespace Kestravion::Core
