// A node server without plug-in for the colour and audio processors' tests: the test hands it frames of
// real bytes, and the processor under test converts them into real shared memory.
#pragma once

#include "core/HandFedNodeServer.h"
#include "processing/DataProcessor.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// deliver() does nothing: the test reads the contexts' records itself. Base is the node server kind.
template <class Base>
class FrameNode : public HandFedNode<Base>
{
public:
    using DataBuffer = Core::NodeServer::DataBuffer;
    using DataBufferFactory = std::function<DataBuffer*()>;

    // The processor is made on this node; its pool holds count buffers of bufferSize bytes.
    FrameNode(int nodeType, std::function<std::unique_ptr<Calc::DataProcessor>(Calc::ProcessorHost&)> make,
              DataBufferFactory makeDataBuffer, int rawCapacity, int count, int bufferSize)
        : HandFedNode<Base>(nodeType, "/dev/video-frames", nullptr, rawCapacity)
        , m_makeDataBuffer(std::move(makeDataBuffer))
    {
        std::unique_ptr<Calc::DataProcessor> processor = make(*this);
        m_processor = processor.get();
        this->attachProcessor(std::move(processor), count, bufferSize);
    }

    // A new frame of these bytes (cut to the sample's capacity); false when every sample is taken.
    bool offer(const std::vector<unsigned char>& bytes, int frameCounter)
    {
        return HandFedNode<Base>::offer(bytes.data(), bytes.size(), frameCounter);
    }

    Calc::DataProcessor& processor() { return *m_processor; }

    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override { return 0; }
    DataBuffer* createDataBuffer(Core::ContextServer*) override { return m_makeDataBuffer(); }

private:
    Calc::DataProcessor* m_processor; // owned by the node
    DataBufferFactory m_makeDataBuffer;
};

using FrameNodeServer = FrameNode<Core::NodeServer>;

} // namespace Kestravion::Test
