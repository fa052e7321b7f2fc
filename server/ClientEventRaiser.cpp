// The worker that raises ClientConnected and ClientDisconnected to the live contexts.
#include "server/ClientEventRaiser.h"

#include <Kestravion/Context.h>

#include "events/EventRaise.h"
#include "foundation/messages/ZQLogger.h"
#include "remote/ContextImpl.h"

#include <exception>
#include <memory>
#include <vector>

namespace Kestravion {

namespace {

// How long the worker waits for a raise before it looks at its exit request again.
constexpr int popStepMs = 200;

template <typename EventClass>
void raiseTo(ContextImpl& context, const ClientDescription& client)
{
    KVR::DataOf<EventClass> data;
    data.processName = KVR::String(client.processName);
    data.processId = client.processId;
    data.ipAddress = KVR::String(client.address);
    data.port = client.port;
    KVR::raiseEventTo<EventClass>(context, &context, data, false);
}

} // namespace

ClientEventRaiser::ClientEventRaiser()
    : m_worker(this, nullptr, "ClientEvents")
{
    m_worker.start(true);
}

ClientEventRaiser::~ClientEventRaiser()
{
    m_worker.stop(true);
}

void ClientEventRaiser::post(Kind kind, const ClientDescription& client)
{
    if (m_queue.size() >= queueLimit) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "client event of process % skipped: % raises wait",
                        client.processId, static_cast<int>(queueLimit));
        return;
    }
    try {
        m_queue.push(std::make_unique<Raise>(Raise{kind, client}));
    } catch (const std::exception& failure) {
        // Called from the listener's threads, which must go on without this client's event.
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "client event of process % skipped: %", client.processId,
                        failure.what());
    }
}

int ClientEventRaiser::run(void*)
{
    while (!exitRequested()) {
        const std::unique_ptr<Raise> raise = m_queue.pop(popStepMs);
        if (!raise)
            continue;
        try {
            raiseToEveryContext(raise->kind, raise->client);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "client event of process % not raised: %",
                            raise->client.processId, failure.what());
        }
    }
    return 0;
}

void ClientEventRaiser::raiseToEveryContext(Kind kind, const ClientDescription& client)
{
    const std::vector<ContextImpl*> contexts = ContextImpl::getContexts();
    for (ContextImpl* context : contexts) {
        try {
            if (kind == Kind::Connected)
                raiseTo<Context::ClientConnectedEvent>(*context, client);
            else
                raiseTo<Context::ClientDisconnectedEvent>(*context, client);
        } catch (const std::exception& failure) {
            // One context that cannot be told must not keep the others from hearing of the client.
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "client event of process % not raised: %",
                            client.processId, failure.what());
        }
        context->decref();
    }
}

} // namespace Kestravion
