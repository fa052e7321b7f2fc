// The reader loop of a connection: frames into their channel queues, and markers into all when it ends.
#include "ipc/transport/Demultiplexer.h"

#include "foundation/Format.h"
#include "foundation/UException.h"
#include "foundation/ZQLogger.h"
#include "ipc/transport/SocketConnection.h"

#include <new>

namespace Kestravion::IPC {

// Reads frames one after another on the thread that runs it and pushes each payload into the queue
// of the channel its header names. The loop ends on an exit request, checked only between frames,
// or through endConnection, which closes the socket, records why and leaves a marker in the queues
// for their receivers. The reason has a lock of its own, since other threads may ask for it while
// the loop runs.
Demultiplexer::Demultiplexer(SocketConnection& connection)
    : m_connection(connection)
{}

int Demultiplexer::run(void*)
{
    {
        Utils::Threading::AutoLock lock(m_reasonLock);
        m_endReason.clear();
    }
    // Read once: the channel count must not change while the loop runs.
    const int channels = m_connection.channelCount();
    while (!exitRequested()) {
        try {
            // Waits without a bound, so an exit request alone goes unseen until a frame comes or
            // the connection is closed.
            const auto [header, payload] = m_connection.receiveMessage();
            // With 4 channels, 0 to 3 pass; -1 and 4 end the connection before a queue is looked
            // up.
            if (header.channel < 0 || header.channel >= channels) {
                endConnection(Utils::Format("frame on channel % outside the connection's % channels") %
                                      header.channel % channels,
                              true);
                break;
            }
            ChannelQueue& queue = m_connection.channelQueue(header.channel);
            const ChannelQueue::Push pushed = queue.pushPayload(payload);
            if (pushed == ChannelQueue::Push::TooManyFrames) {
                endConnection(Utils::Format("peer flooded channel %: more than % frames waiting") %
                                      header.channel % queue.capacity(),
                              true);
                break;
            }
            if (pushed == ChannelQueue::Push::TooManyBytes) {
                endConnection(Utils::Format("peer flooded the connection: more than % bytes waiting") %
                                      m_connection.queuedByteLimit(),
                              true);
                break;
            }
        } catch (const Utils::UException& failure) {
            endConnection(failure.message(), false);
            break;
        } catch (const std::bad_alloc&) {
            endConnection("no memory for a received frame", true);
            break;
        }
    }
    return 0;
}

void Demultiplexer::endConnection(const std::string& reason, bool fault)
{
    if (fault)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "connection ended: %", reason);
    m_connection.close();
    {
        Utils::Threading::AutoLock lock(m_reasonLock);
        m_endReason = reason;
    }
    // The markers go in last, so a receiver that meets one finds the reason stored.
    for (int channel = 0; channel < m_connection.channelCount(); ++channel)
        m_connection.channelQueue(channel).pushMarker(ChannelQueue::Kind::Broken);
}

std::string Demultiplexer::endReason() const
{
    Utils::Threading::AutoLock lock(m_reasonLock);
    return m_endReason;
}

} // namespace Kestravion::IPC
