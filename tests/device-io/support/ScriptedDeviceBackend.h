// The slots the scripted video and audio back ends share: those of every back end, following the test's
// script.
#pragma once

#include "device-io/StreamingRequests.h"
#include "device-io/support/ScriptedBackend.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace Kestravion::Test {

// Interface: IO::VideoDeviceInterface or IO::AudioDeviceInterface; the back end's kind is its getImplType().
template <typename Interface>
class ScriptedDeviceBackend : public Interface
{
public:
    explicit ScriptedDeviceBackend(GUID guid)
        : Interface(guid)
        , m_operations(Interface::getImplType())
        , m_frames(Interface::getImplType())
    {}

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store) override
    {
        const auto script =
                m_operations.begin(BackendOperation::Initialize, nullptr,
                                   Utils::Format("path % store %") % (event ? event->devicePath : "") %
                                           (store ? "set" : "null"));
        Interface::initialize(event, store);
        m_operations.finish(BackendOperation::Initialize, script);
    }

    void dispose() override
    {
        const auto script = m_operations.begin(BackendOperation::Dispose, nullptr, "");
        Interface::dispose();
        m_operations.finish(BackendOperation::Dispose, script);
    }

    void threadInitialize() override { plain(BackendOperation::ThreadInitialize, ""); }
    void threadUninitialize() override { plain(BackendOperation::ThreadUninitialize, ""); }
    bool cancelIO() override { return m_operations.cancelIO(); }

    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override
    {
        const auto script =
                m_operations.begin(BackendOperation::ReadBuffer, nullptr, Utils::Format("size %") % size);
        if (const auto paced = m_frames.read(buffer, size, timestamp, bytes)) {
            m_operations.finish(BackendOperation::ReadBuffer, script);
            return *paced;
        }
        const std::size_t copied = std::min<std::size_t>(script.frame.size(), std::max(size, 0));
        if (buffer && copied != 0)
            std::memcpy(buffer, script.frame.data(), copied);
        if (bytes)
            *bytes = static_cast<int>(copied);
        if (timestamp)
            *timestamp = script.timestamp;
        m_operations.finish(BackendOperation::ReadBuffer, script);
        return script.status;
    }

    void open(IO::deviceRequest* request) override { plain(BackendOperation::Open, "", request); }
    void close(IO::deviceRequest* request) override { plain(BackendOperation::Close, "", request); }

    void disableStreaming(IO::disableRequest* request) override
    {
        plain(BackendOperation::DisableStreaming, Utils::Format("keepOpen %") % request->keepOpen(), request);
    }

protected:
    // An operation with no outputs.
    void plain(BackendOperation operation, const std::string& arguments, IO::deviceRequest* request = nullptr)
    {
        m_operations.finish(operation, m_operations.begin(operation, request, arguments));
    }

    // Mutable: the const payload-size slots of the video back end run through it too.
    mutable ScriptedOperations m_operations;
    // Serves readBuffer while the test has set a frame source; the enable slots tell it the rate.
    PacedFrames m_frames;
};

} // namespace Kestravion::Test
