// The depth node's sample delivery: the output record of each context, the pool buffers and the sample
// events, with the button states the frames report.
#include "core/nodes/DepthNodeServer.h"

namespace Kestravion::Core {

NodeServer::DataBuffer* DepthNodeServer::createDataBuffer(ContextServer*)
{
    return new DataBuffer;
}

int DepthNodeServer::configureDataBuffer(ContextServer*)
{
    throw PStreamingException::create("depth sample delivery is not available yet");
}

void DepthNodeServer::allocateSampleBuffers(int)
{}

void DepthNodeServer::deliver(ContextServer*)
{}

void DepthNodeServer::updateButtons(std::vector<Meta::ButtonData> buttons, std::int64_t)
{
    Utils::Threading::AutoLock lock(m_imuLock);
    m_buttons = std::move(buttons);
}

} // namespace Kestravion::Core
