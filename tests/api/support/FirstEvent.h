// FirstEventCase: two-mode cases that stream a node with scripted frames and check the data of its first
// event (a sample, a button press) inside the handler, while the sample's maps still hold its frame.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/Event.h>
#include <Kestravion/EventHandler.h>

#include "api/support/TwoModes.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/support/KitCameras.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// Runs check on the first event's data inside the handler, then ends the context's loop. It names the
// fixture's context without holding a reference, which would keep a standalone context past its case.
template <typename N, typename D>
class FirstEvent : public EventHandler<N, D>
{
public:
    FirstEvent(Context* context, std::function<void(D&)> check, std::atomic<bool>* done)
        : m_context(context)
        , m_check(std::move(check))
        , m_done(done)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const FirstEvent*>(other);
        return same && same->m_context == m_context;
    }

    void invoke(N, D data) override
    {
        if (m_done->exchange(true))
            return;
        m_check(data);
        m_context->quit();
    }

private:
    Context* m_context;
    std::function<void(D&)> m_check;
    std::atomic<bool>* m_done;
};

// Depth frames of the kit's default configuration at 30 per second, a flat scene 1 m away, whose metadata
// report button 2 pressed from the fourth frame on and every button released before.
inline FrameSourceScript framesPressingButton2()
{
    constexpr KitDepthConfiguration configuration = kitDepthConfigurations[kitDefaultDepthConfiguration[0]];
    // The frames carry the buttons in the metadata of this format.
    static_assert(configuration.fourCC == Core::FOURCC_M8IQ);
    FrameSourceScript frames;
    frames.framesPerSecond = 30.0;
    frames.content = rawDepthStream(configuration.fourCC, 320, 240, kitDepthScene(FRAME_FORMAT_QVGA),
                                    [](int index, long long timestamp) {
                                        FrameMetadata metadata;
                                        metadata.frameStamp = static_cast<std::uint32_t>(index);
                                        metadata.timeStamp = static_cast<std::uint32_t>(timestamp);
                                        metadata.buttons.resize(FrameMetadata::s_buttonCount);
                                        if (index >= 3) {
                                            metadata.buttons[2].state = 1U << 2;
                                            metadata.buttons[2].pressCount = 1;
                                        }
                                        return metadata;
                                    });
    return frames;
}

// The record type D of an event class, which derives from Event<N, D>.
template <typename N, typename D>
D eventRecord(const Event<N, D>*);
template <typename E>
using EventRecord = decltype(eventRecord(static_cast<E*>(nullptr)));

class FirstEventCase : public TwoModes
{
protected:
    FirstEventCase() = default;
    explicit FirstEventCase(const std::vector<CameraFunction>& present)
        : TwoModes(present)
    {}

    // Streams node with frames of the script until the first event of (node.*event)() has been checked.
    template <typename N, typename E>
    void checkFirstEvent(N node, E& (N::*event)() const, ImplType frameKind, FrameSourceScript frames,
                         std::function<void(EventRecord<E>&)> check)
    {
        using Handler = FirstEvent<N, EventRecord<E>>;
        ScriptedFrameSource::set(frameKind, std::move(frames));
        std::atomic<bool> done{false};
        (node.*event)().connect(new Handler(&context, std::move(check), &done));
        context.registerNode(node);
        runStreaming();
        context.unregisterNode(node);
        (node.*event)().disconnect(new Handler(&context, {}, &done));
        ScriptedFrameSource::clear();
        EXPECT_TRUE(done.load()) << "no event arrived";
    }

    // The same for the node's first sample, with frames of content at 30 per second.
    template <typename N>
    void checkFirstSample(N node, ImplType frameKind, FrameContent content,
                          std::function<void(typename N::NewSampleReceived2Data&)> check)
    {
        FrameSourceScript frames;
        frames.framesPerSecond = 30.0;
        frames.content = std::move(content);
        checkFirstEvent(node, &N::newSampleReceived2Event, frameKind, std::move(frames), std::move(check));
    }
};

} // namespace Kestravion::Test
