// What the test enumerator plug-in tells the tests about its monitoring, beside the enumerator interface.
#pragma once

#include <cstddef>

namespace Kestravion::Test {

// Defined out of line in the config test support library, which the tests and the plug-in share, so that a
// test can cross-cast the enumerator it created to this interface. Any thread may ask.
class TestEnumeratorProbe
{
public:
    virtual ~TestEnumeratorProbe();

    // The kernel id of the thread that ran the monitoring loop; 0 before it began.
    virtual unsigned long monitoringThreadId() const = 0;
    // Whether the monitoring loop has returned.
    virtual bool monitoringEnded() const = 0;
    virtual int interruptCount() const = 0;
    // The events of the enumerator's own list: reported and not released.
    virtual std::size_t reportedCount() const = 0;
};

} // namespace Kestravion::Test
