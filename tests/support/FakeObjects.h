// Small implementation objects for tests of the runtime and the properties: a fake of every implementation
// class that reports its destruction, and a context whose notifications are kept for the test to read.
#pragma once

#include <Kestravion/Handle.h>

#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/threads/Mutex.h"
#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"
#include "support/RecordingFakes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// Shared by the fakes whose lives a test watches.
struct Lifetimes
{
    std::atomic<int> destroyed{0};
    // Runs inside each destructor, while the object's count is already 0 and its registry entries are
    // still there.
    std::function<void(InterfaceImpl*)> onDestroy;
};

class TestContext;

namespace FakeDetail {

// Impl is stood for by Recording.
template <typename Impl, typename Recording>
struct StandsFor
{};

template <typename Impl, typename... Pairs>
struct Find
{
    using type = Impl;
};
template <typename Impl, typename Recording, typename... Rest>
struct Find<Impl, StandsFor<Impl, Recording>, Rest...>
{
    using type = Recording;
};
template <typename Impl, typename Other, typename... Rest>
struct Find<Impl, Other, Rest...> : Find<Impl, Rest...>
{};

} // namespace FakeDetail

// The recording class that stands for an implementation class; a class of the test's own stays itself.
template <typename Impl>
using RecordingClass = typename FakeDetail::Find<
        Impl, FakeDetail::StandsFor<ContextImpl, TestContext>,
        FakeDetail::StandsFor<DeviceImpl, RecordingDevice>, FakeDetail::StandsFor<NodeImpl, RecordingNode>,
        FakeDetail::StandsFor<AudioNodeImpl, RecordingAudioNode>,
        FakeDetail::StandsFor<ColorNodeImpl, RecordingColorNode>,
        FakeDetail::StandsFor<DepthNodeImpl, RecordingDepthNode>,
        FakeDetail::StandsFor<UnsupportedNodeImpl, RecordingUnsupportedNode>,
        FakeDetail::StandsFor<Depth::SampleDataImpl, RecordingDepthSampleData>,
        FakeDetail::StandsFor<Depth::IMUDataImpl, RecordingIMUData>,
        FakeDetail::StandsFor<Depth::ButtonEventDataImpl, RecordingButtonEventData>,
        FakeDetail::StandsFor<Color::SampleDataImpl, RecordingColorSampleData>,
        FakeDetail::StandsFor<Audio::SampleDataImpl, RecordingAudioSampleData>>::type;

// An implementation object of class Impl that does no work: its operations answer the defaults of
// Answers, or what the CallLog it records into says.
template <typename Impl>
class Fake : public RecordingClass<Impl>
{
public:
    explicit Fake(Lifetimes* lifetimes = nullptr)
        : m_lifetimes(lifetimes)
    {}

    ~Fake() override
    {
        if (!m_lifetimes)
            return;
        if (m_lifetimes->onDestroy)
            m_lifetimes->onDestroy(this);
        ++m_lifetimes->destroyed;
    }

private:
    Lifetimes* m_lifetimes;
};

// A context that keeps the notifications it sends and counts the acknowledgements it waits for; a test may
// hold those waits until it counts down a latch of its own, as a client that is slow to acknowledge. Its
// context operations record into a CallLog like every recording object.
class TestContext : public RecordingContext
{
public:
    TestContext() { publish(); }

    void waitAcknowledgement() override
    {
        ++acknowledgementWaits;
        if (std::latch* latch = acknowledgeFrom.load())
            latch->wait();
    }

    // The payloads sent since the last call, byte for byte.
    std::vector<std::vector<unsigned char>> takePayloads()
    {
        std::vector<Utils::ByteArray> taken;
        {
            Utils::Threading::AutoLock lock(m_notificationsLock);
            taken.swap(m_notifications);
        }
        std::vector<std::vector<unsigned char>> payloads;
        for (const Utils::ByteArray& payload : taken)
            payloads.emplace_back(payload.data(), payload.data() + payload.size());
        return payloads;
    }

    std::atomic<int> acknowledgementWaits{0};
    std::atomic<std::latch*> acknowledgeFrom{nullptr};

    // Moves the id counter, for tests of its wrap-around. They call it while no other thread uses the
    // context, and the lock that guards the counter is the base's own, so the lock analysis is off here.
    void setLastID(std::int32_t id) KESTRAVION_NO_THREAD_SAFETY_ANALYSIS { m_lastID = id; }

    void sendNotification(const Utils::ByteArray& payload) override
    {
        Utils::Threading::AutoLock lock(m_notificationsLock);
        m_notifications.push_back(payload);
    }

    // The notifications sent since the last call, each as its int32 words.
    std::vector<std::vector<std::int32_t>> takeNotifications()
    {
        std::vector<Utils::ByteArray> taken;
        {
            Utils::Threading::AutoLock lock(m_notificationsLock);
            taken.swap(m_notifications);
        }
        std::vector<std::vector<std::int32_t>> words;
        for (const Utils::ByteArray& payload : taken) {
            Utils::BinaryReader reader(payload.data(), payload.size());
            std::vector<std::int32_t> notification;
            while (reader.position() < reader.size())
                notification.push_back(reader.readInt());
            words.push_back(std::move(notification));
        }
        return words;
    }

private:
    std::vector<Utils::ByteArray> m_notifications KESTRAVION_GUARDED_BY(m_notificationsLock);
    Utils::Threading::Mutex m_notificationsLock;
};

// A new counted object; the caller owns the reference it is made with.
template <typename T, typename... Args>
T* make(Args&&... args)
{
    return Utils::makeCounted<T>(std::forward<Args>(args)...).detach();
}

inline void* untyped(InterfaceImpl* object)
{
    return static_cast<KVR::InstanceBase*>(object);
}

// A handle on an implementation object that takes over the reference the object was made with, as the
// library does with an object an implementation function returns.
template <typename H>
H adopt(InterfaceImpl* object)
{
    H handle(untyped(object));
    object->decref();
    return handle;
}

} // namespace Kestravion::Test
