// The fixtures of tests that use the camera kit: every knob reset before each case, and a fake enumerator
// over a queue of the test's own.
#pragma once

#include "kit/CameraKit.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::Test {

// Far longer than any posting takes, so that only a lost event fails a test.
inline constexpr int kitQueueTimeoutMs = 20000;

class CameraKitTest : public testing::Test
{
protected:
    CameraKitTest() { CameraKit::reset(); }
};

// The fake enumerator made by GUID and initialised (SetUp) with the queue and a new descriptor store; at the
// end disposed, and every event left in the queue deleted. A test sets the present functions before SetUp.
class FakeEnumeratorTest : public CameraKitTest
{
protected:
    FakeEnumeratorTest()
        : m_enumerator(kitEnumeratorGUID)
    {}

    ~FakeEnumeratorTest() override
    {
        if (m_enumerator)
            m_enumerator->dispose();
        while (Core::ExternalEvent* event = m_queue.tryPop())
            delete event;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_enumerator);
        m_enumerator->initialize(&m_queue, new Core::DescriptorStore());
    }

    IO::EnumeratorInterface& enumerator() { return *m_enumerator; }
    IO::EnumeratorInterface::EventQueue& queue() { return m_queue; }

    // The next event, owned by the caller; null when none came in time.
    std::unique_ptr<Core::ExternalEvent> next()
    {
        return std::unique_ptr<Core::ExternalEvent>(m_queue.pop(kitQueueTimeoutMs));
    }

private:
    IO::EnumeratorInterface::EventQueue m_queue;
    Core::PluginImplPtr<IO::EnumeratorInterface> m_enumerator;
};

} // namespace Kestravion::Test
