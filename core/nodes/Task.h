// Kestravion::Core::Task, a one-shot thread that starts or stops the streaming of one node for one context.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/threads/Runnable.h"

#include <exception>
#include <memory>
#include <string>

namespace Kestravion::Utils::Threading {
class Thread;
} // namespace Kestravion::Utils::Threading

namespace Kestravion::Core {

class ContextServer;
class NodeServer;

// Made by the context's startNodes or stopNodes, one a node; the job runs on the task's own thread and
// nothing it throws leaves that thread: a failure is kept as its kind code and message and thrown again by
// join(), on the joining thread.
class Task : public Utils::Threading::Runnable, public Utils::Refcounted
{
public:
    enum Kind
    {
        StartStreaming = 0,
        StopStreaming = 1,
    };

    // Holds one reference on the node until destroyed; returns once the thread has begun the job.
    Task(NodeServer* node, ContextServer* context, int kind);
    ~Task() override;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    int run(void* data) override;
    // Waits for the job's end; a failed job throws the public exception of its kind with its message.
    void join();

    bool failed() const;
    // The failure's kind code (a plug-in failure kind) and message; meaningful once join() returned.
    int getErrorCode() const;
    std::string getMessage() const;

private:
    void record(int code, std::string message, std::exception_ptr failure = nullptr);

    NodeServer* const m_node;
    ContextServer* const m_context;
    const int m_kind;
    int m_errorCode KESTRAVION_GUARDED_BY(m_resultLock) = 0;
    std::string m_message KESTRAVION_GUARDED_BY(m_resultLock);
    bool m_failed KESTRAVION_GUARDED_BY(m_resultLock) = false;
    // A public exception goes back to the joining thread as it was thrown (class, message, parameter).
    std::exception_ptr m_failure KESTRAVION_GUARDED_BY(m_resultLock);
    mutable Utils::Threading::Mutex m_resultLock;
    std::unique_ptr<Utils::Threading::Thread> m_thread;
};

} // namespace Kestravion::Core
