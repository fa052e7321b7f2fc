// Core::DeviceServer, one camera: its node servers built from the enumerators' node events, its
// properties, control of the whole camera by one context, video sync, suspend and resume.
#pragma once

#include "core/context/ControlGate.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/interfaces/CoreEvent.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "remote/DeviceImpl.h"

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion {
class NodeImpl;
} // namespace Kestravion

namespace Kestravion::Core {

class ContextServer;
class DescriptorStore;
class NodeServer;

// One per camera (one USB parent device). It holds one reference on each of its node servers; the device
// manager holds the creation reference. A node server may have no device server at all; it then skips every
// device step.
//
// Threads: the "DeviceManager" thread adds and removes nodes, suspends and resumes them and disposes the
// device; contexts and connections request and release control and read the properties; the task threads
// that start and stop streaming take the device lock, pause the other nodes, update video sync and push
// the colour configuration; an audio node suspends and resumes the video nodes on them.
//
// Locks: the property lock (short, never held across a call into a node), the node-list lock (held while
// the list is read or changed; updateVideoSync calls the depth nodes under it), the control gate's lock
// (held while control is granted or ended, and while an end of the device's control gives back the
// context's nodes, so it comes before the nodes' control locks; never held across a wait for a context's
// own lock), and the device lock (recursive, taken by node servers before their own node lock). Every
// other call into several nodes works on a copy of the list, outside the lock. No lock of the device is
// held while an event is raised.
class DeviceServer : public CoreEvent::Source, public virtual DeviceImpl
{
public:
    // How often an open is tried before the node is replaced by an unsupported one.
    static constexpr int openAttempts = 3;
    // How long suspendVideoNodes waits after stopping a streaming video node, for the camera to settle.
    static constexpr int videoSuspendSettleMs = 100;

    // Empty strings, zero numbers, no nodes, no controller; the device's own descriptor store.
    DeviceServer();
    ~DeviceServer() override;
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // The Device operations. The caller is converted (ContextServer::fromCaller) and otherwise ignored; the
    // core's own calls pass none. InvalidOperationException "The device no longer exists" once the device
    // is disposed or being disposed, but for getStereoCameraParameters.
    std::string _p_getSerialNumber(ContextImpl* caller = nullptr) override;
    std::int32_t getModel(ContextImpl* caller = nullptr) override;
    std::int32_t getCapabilities(ContextImpl* caller = nullptr) override;
    std::int32_t getTofControllerVersion(ContextImpl* caller = nullptr) override;
    std::int32_t getUsbBackendVersion(ContextImpl* caller = nullptr) override;
    bool getOverheating(ContextImpl* caller = nullptr) override;
    bool getOverheated(ContextImpl* caller = nullptr) override;
    // Every node in list order, one reference each.
    std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl* caller = nullptr) override;
    // The last depth node's parameters for the colour node's configuration; defaults without one.
    StereoCameraParameters getStereoCameraParameters(ContextImpl* caller = nullptr) override;

    // The last colour node's configuration; four zeros without one.
    virtual Color::Configuration getColorConfiguration();
    // The weak-reference target: the controlling context is being destroyed, its control ends here and on
    // each node without calling into it.
    virtual void releaseControlOfContext(Utils::Refcounted* dying, ContextServer* context);
    // Passes a colour node's configuration to every depth node (a colour node, once its stream started).
    virtual void pushColorConfiguration(FrameFormat frameFormat, std::int32_t framerate,
                                        PowerLineFrequency powerLineFrequency, CompressionType compression);
    // Ends control, then closes and drops every node; later calls return. The destructor runs it.
    virtual void dispose();

    // "DeviceManager" thread. Builds the node server for one camera function (the maker of its kind, or an
    // UnsupportedNode "Unsupported Hardware IDs" for kind 4 or ids that select no descriptor), opens it with
    // up to openAttempts tries (a ConfigurationException is not retried), gives it to the device's
    // controller, and appends it; a node that cannot be opened or given becomes an UnsupportedNode with the
    // failure's message, and the event's node type 4. Raises NodeAdded and the "nodes" change. Only a
    // failure to build the node server leaves, and then nothing is added.
    void addNode(NodeEvent& event);
    // "DeviceManager" thread. Removes, marks unplugged and closes the node whose device node path is the
    // event's, then raises NodeRemoved and the "nodes" change synchronously. Nothing for an unknown path.
    void removeNode(const NodeEvent& event);

    // A node server made outside the maker table (tests): the list takes one reference, removal gives it
    // back; neither opens, closes nor raises.
    void addNode(NodeServer* node);
    void removeNode(NodeServer* node);

    bool hasNodes() const;
    bool containsNode(NodeServer* node) const;
    // One reference each, in the order the nodes were added.
    std::vector<Utils::SmartPtr<NodeServer>> getNodeServers() const;
    // The parent USB device path of the first node event: the camera's identity for the device manager.
    std::string getDevicePath() const;

    // Taken by each node server of the camera before its own node lock.
    void lockDevice() KESTRAVION_ACQUIRE(m_deviceLock);
    void unlockDevice() KESTRAVION_RELEASE(m_deviceLock);

    // suspendPeriodicOperations, or resumePeriodicOperations, on every node of the camera but node.
    void pauseOtherNodes(NodeServer* node);
    void resumeOtherNodes(NodeServer* node);

    // Control of the camera and of each of its nodes but unsupported ones. The time-out is a deadline from
    // the request for the device and its nodes together; -1 waits without limit, looking every 500 ms
    // whether the device is gone. Failures: ArgumentException ("device") "context already has control over
    // the device", "device no longer exists"; TimeoutException, and then nothing stays controlled by the
    // context: the nodes it had are given back, and no other (their releases would each log a refusal that
    // reports no fault). A time-out is logged as ControlGate says: on the device's record when another
    // context held the device, on the node's when it held one of its nodes. Without a context nothing
    // happens.
    void requestControl(ContextServer* context, int timeoutMs);
    // ArgumentException ("device") "context does not have control over the device". Every end of the
    // device's control (this, a request's roll-back, the controller's death) gives back the context's
    // nodes of the device before a request waiting for the device wakes, which then finds them free.
    void releaseControl(ContextServer* context);
    ContextServer* getController() const;
    // Control requests of the device now waiting for it (or just granted); the count may be stale at once.
    int getWaitingControlRequests() const;
    // Forgets the refusals of control recorded for a context that goes, on the device and its nodes.
    void forgetControlRefusals(ContextServer* context);

    // With the descriptor's video-sync flag: every streaming depth node syncs to the colour stream when
    // the colour node streams too and the depth frame rate is a whole multiple of a non-zero colour frame
    // rate; otherwise it does not. Without the flag nothing happens.
    virtual void updateVideoSync();

    // System suspend ("DeviceManager" thread): every node stops reading but stays streaming.
    void suspendNodes();
    // System resume: every node's streams are recovered, audio nodes first; failures are logged.
    void resumeNodes();
    // Stops the streams of every node but audio ones, remembering them, and waits videoSuspendSettleMs when
    // one streamed; failures are logged. For an audio node that starts.
    void suspendVideoNodes();
    // Starts again what suspendVideoNodes stopped; failures are logged.
    void resumeVideoNodes();
    // resetDevice on every node in list order; a node that cannot reset (NotSupportedException) is skipped,
    // any other failure passes on.
    void restartNodes();

    // Stores both and raises the two version changes (a depth node, once its stream started).
    virtual void setVersions(int tofControllerVersion, int usbBackendVersion);
    // The depth temperature watch; the caller raises the property change.
    void setOverheating(bool overheating);
    void setOverheated(bool overheated);

    bool isDisposed() const;

private:
    // The node server for the event, built by its kind's maker; the event's node type follows the
    // descriptor selected (4 when none).
    Utils::SmartPtr<NodeServer> makeNodeServer(NodeEvent& event);
    // Opens the node and gives it to the controller; the last failure's message, or none.
    bool openNode(NodeServer& node, std::string& failure);
    void takeEventProperties(const NodeEvent& event, NodeServer& node);
    void checkExists() const KESTRAVION_REQUIRES(m_propertyLock);
    // A field of the property lock's, read under it for a caller that converts; "The device no longer
    // exists" once disposing.
    template <typename T>
    T readProperty(ContextImpl* caller, T DeviceServer::*field) const;
    bool isDisposedOrDisposing() const KESTRAVION_REQUIRES(m_propertyLock);
    // The same under the property lock: the control gate's test of a disposed device.
    bool isGoneForControl() const;
    // A node of the device that another context still had at the deadline of a request.
    struct NodeRefusal
    {
        Utils::SmartPtr<NodeServer> node;
        ContextServer* holder = nullptr;
    };
    // Gives the nodes (but unsupported ones) to a context just granted the device, each within what is
    // left until the deadline (none for -1): no node once all are given, else the first one that another
    // context still had at the deadline. A node the context already controls, or one on its way out, is
    // passed over.
    NodeRefusal takeNodeControl(ContextServer* context, int timeoutMs,
                                std::chrono::steady_clock::time_point deadline);
    void releaseNodesOf(ContextServer* context, const std::vector<Utils::SmartPtr<NodeServer>>& nodes);
    void raiseNodesChanged(bool synchronous);

    // The device's selections; "DeviceManager" thread only (addNode).
    std::unique_ptr<DescriptorStore> m_descriptorStore;

    mutable Utils::Threading::Mutex m_propertyLock;
    std::string m_serialNumber KESTRAVION_GUARDED_BY(m_propertyLock);
    std::int32_t m_model KESTRAVION_GUARDED_BY(m_propertyLock) = 0;
    ImplementationID m_implementationId KESTRAVION_GUARDED_BY(m_propertyLock){};
    std::string m_devicePath KESTRAVION_GUARDED_BY(m_propertyLock);
    std::int32_t m_capabilities KESTRAVION_GUARDED_BY(m_propertyLock) = 0;
    std::uint64_t m_deviceFlags KESTRAVION_GUARDED_BY(m_propertyLock) = 0;
    std::int32_t m_tofControllerVersion KESTRAVION_GUARDED_BY(m_propertyLock) = 0;
    std::int32_t m_usbBackendVersion KESTRAVION_GUARDED_BY(m_propertyLock) = 0;
    bool m_overheating KESTRAVION_GUARDED_BY(m_propertyLock) = false;
    bool m_overheated KESTRAVION_GUARDED_BY(m_propertyLock) = false;
    bool m_disposed KESTRAVION_GUARDED_BY(m_propertyLock) = false;
    bool m_disposing KESTRAVION_GUARDED_BY(m_propertyLock) = false;

    mutable Utils::Threading::Mutex m_nodeListLock;
    std::vector<NodeServer*> m_nodes KESTRAVION_GUARDED_BY(m_nodeListLock); // one reference each

    mutable Utils::Threading::RecursiveMutex m_deviceLock;
    ControlGate<ContextServer> m_control;
};

} // namespace Kestravion::Core
