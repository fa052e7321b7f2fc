// Fuzz target: the remote path of the public method frame on arbitrary reply bytes. The first byte picks a
// method of each result shape (value, record, string, list, handle, list of handles, Pointer); the rest is
// the reply the fake connection returns for it. Only public exceptions and std::bad_alloc may come out.
#include <Kestravion/Context.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

#include "api/MethodFrame.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"
#include "remote/Client.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <set>
#include <string>

namespace {

using namespace Kestravion;

// Answers each method request with the input's bytes and every reference request with success; it keeps the
// ids the frame acquired, so that their proxies can leave the table after each input.
class ReplayClient : public KVR::Client
{
public:
    void lock() override {}
    void unlock() override {}
    void connect(unsigned, const std::string&) override {}
    void disconnect() override {}
    bool isConnected() override { return true; }
    Utils::ByteArray call(const Utils::ByteArray& request) override
    {
        Utils::BinaryReader reader(request.data(), request.size());
        const std::int32_t kind = reader.readInt();
        Utils::BinaryWriter reply;
        if (kind >= 0) {
            reply.write(replyBytes, replySize);
        } else {
            if (kind == -1)
                acquired.insert(reader.readInt());
            reply.write(0);
        }
        return reply.toByteArray();
    }
    Utils::ByteArray receiveNotification() override { throw Utils::UIOException("no notification"); }
    void acknowledgeNotification() override {}
    void interruptReceive() override {}
    bool hasPendingNotification() override { return false; }

    const std::uint8_t* replyBytes = nullptr;
    int replySize = 0;
    std::set<std::int32_t> acquired;
};

// The targets, one proxy of each class, under ids no reply needs to name.
struct Targets
{
    ReplayClient* client = new ReplayClient;
    Context context = make<Context>(0);
    Device device = make<Device>(1);
    DepthNode depthNode = make<DepthNode>(2);
    Depth::SampleData depthSample = make<Depth::SampleData>(3);

    template <typename H>
    H make(std::int32_t id)
    {
        return H(static_cast<void*>(static_cast<KVR::InstanceBase*>(client->getInstance(id, H::type()))));
    }
};

Targets& targets()
{
    static Targets* made = new Targets;
    return *made;
}

template <typename Result, std::int32_t id, auto operation, typename Self>
void run(const KVR::Handle<Self>& target)
{
    [[maybe_unused]] const Result result = KVR::Stub::call<Result, id, operation>(target);
}

consteval std::int32_t idOf(KVR::MethodClass owner, std::string_view method)
{
    return KVR::methodID(owner, method);
}

void callShape(std::uint8_t shape)
{
    using KVR::MethodClass;
    Targets& t = targets();
    switch (shape % 7) {
    case 0:
        run<bool, idOf(MethodClass::DepthNode, "getEnableVertices"), &DepthNodeImpl::getEnableVertices>(
                t.depthNode);
        break;
    case 1:
        run<Version, idOf(MethodClass::Context, "getServerVersion"), &ContextImpl::getServerVersion>(
                t.context);
        break;
    case 2:
        run<KVR::String, idOf(MethodClass::Device, "_p_getSerialNumber"), &DeviceImpl::_p_getSerialNumber>(
                t.device);
        break;
    case 3:
        run<KVR::Vector<DepthNodeValues::Configuration>, idOf(MethodClass::DepthNode, "_p_getConfigurations"),
            &DepthNodeImpl::_p_getConfigurations>(t.depthNode);
        break;
    case 4:
        run<Depth::IMUData, idOf(MethodClass::DepthSampleData, "getImuData"),
            &Depth::SampleDataImpl::getImuData>(t.depthSample);
        break;
    case 5:
        run<KVR::Vector<Device>, idOf(MethodClass::Context, "_p_getDevices"), &ContextImpl::getDevices>(
                t.context);
        break;
    default:
        run<Pointer<short>, idOf(MethodClass::DepthSampleData, "getDepthMap"),
            &Depth::SampleDataImpl::getDepthMap>(t.depthSample);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    ReplayClient& client = *targets().client;
    client.replyBytes = data + 1;
    client.replySize = static_cast<int>(size - 1);
    try {
        callShape(data[0]);
    } catch (const Exception&) {
        // A broken reply or a failure the server reported.
    } catch (const std::bad_alloc&) {
        // The server's out-of-memory code.
    }
    // Every handle of the input is gone: the proxies its replies named leave the table.
    for (const std::int32_t id : client.acquired) {
        if (id < 0 || id > 3)
            client.removeInstance(id);
    }
    client.acquired.clear();
    return 0;
}
