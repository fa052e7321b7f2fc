// Holds a node's restart of its streams where they have all stopped, until the test lets it go on.
#pragma once

#include "core/nodes/NodeServer.h"

#include <chrono>
#include <future>

namespace Kestravion::Test {

// Installed on the node while it lives (NodeServer::setRestartPause); the next restart waits in it. The test
// destroys it once the restart has returned.
class RestartPause
{
public:
    explicit RestartPause(Core::NodeServer& node)
        : m_node(node)
        , m_resumed(m_resume.get_future().share())
    {
        m_node.setRestartPause([this] {
            m_stopped.set_value();
            m_resumed.wait();
        });
    }
    ~RestartPause()
    {
        release();
        m_node.setRestartPause({});
    }
    RestartPause(const RestartPause&) = delete;
    RestartPause& operator=(const RestartPause&) = delete;

    // Whether a restart reached the pause within 20 s.
    bool reached()
    {
        using namespace std::chrono_literals;
        return m_stoppedFuture.wait_for(20s) == std::future_status::ready;
    }
    // Lets the restart go on; once.
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_resume.set_value();
        }
    }

private:
    Core::NodeServer& m_node;
    std::promise<void> m_stopped;
    std::future<void> m_stoppedFuture = m_stopped.get_future();
    std::promise<void> m_resume;
    std::shared_future<void> m_resumed;
    bool m_released = false;
};

} // namespace Kestravion::Test
