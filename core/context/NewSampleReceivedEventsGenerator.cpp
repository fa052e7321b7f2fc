// Core::NewSampleReceivedEventsGenerator: the idle and active states, and one pass of dispatch and delivery.
#include "core/context/NewSampleReceivedEventsGenerator.h"

#include "core/context/ContextServer.h"
#include "core/nodes/NodeServer.h"
#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Exception.h>

#include <sstream>

namespace Kestravion::Core {

static std::string generatorThreadName(const ContextServer* context)
{
    std::ostringstream name;
    name << "NsrEventGenerator [" << static_cast<const void*>(static_cast<const ContextImpl*>(context))
         << "]";
    return name.str();
}

NewSampleReceivedEventsGenerator::NewSampleReceivedEventsGenerator(ContextServer* context)
    : m_context(context)
    , m_name(generatorThreadName(context))
    , m_thread(std::make_unique<Utils::Threading::Thread>(this, nullptr, m_name.c_str()))
{
    m_thread->start(true);
}

NewSampleReceivedEventsGenerator::~NewSampleReceivedEventsGenerator()
{
    {
        Utils::Threading::AutoLock lock(m_mutex);
        if (m_state == active) {
            m_state = idle;
            m_interrupt = true;
        }
    }
    m_thread.reset(); // asks run() to exit and joins
}

void NewSampleReceivedEventsGenerator::start()
{
    Utils::Threading::AutoLock lock(m_mutex);
    if (m_state == idle) {
        m_state = active;
        m_wake.set();
    }
}

void NewSampleReceivedEventsGenerator::stop()
{
    Utils::Threading::AutoLock lock(m_mutex);
    if (m_state == active) {
        m_state = idle;
        m_interrupt = true;
    }
}

bool NewSampleReceivedEventsGenerator::isActive() const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return m_state == active;
}

bool NewSampleReceivedEventsGenerator::isParked() const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return m_parked;
}

void NewSampleReceivedEventsGenerator::exit()
{
    Runnable::exit();
    m_wake.set();
}

bool NewSampleReceivedEventsGenerator::takeInterrupt()
{
    Utils::Threading::AutoLock lock(m_mutex);
    const bool interrupt = m_interrupt;
    m_interrupt = false;
    return interrupt;
}

bool NewSampleReceivedEventsGenerator::interrupted() const
{
    Utils::Threading::AutoLock lock(m_mutex);
    return m_interrupt;
}

int NewSampleReceivedEventsGenerator::run(void*)
{
    // The context's end joins this thread, so the context cannot end on it.
    const ContextImpl::EndsElsewhere mark;
    while (!exitRequested()) {
        bool isIdle;
        {
            Utils::Threading::AutoLock lock(m_mutex);
            isIdle = m_state == idle;
            m_parked = isIdle;
        }
        if (isIdle) {
            m_wake.wait();
            {
                Utils::Threading::AutoLock lock(m_mutex);
                m_parked = false;
            }
            takeInterrupt();
        } else {
            generateEvents();
        }
    }
    return 0;
}

void NewSampleReceivedEventsGenerator::generateEvents()
{
    if (takeInterrupt())
        return;
    try {
        m_context->dispatchSamples();
    } catch (const TimeoutException&) {
        return; // nothing came within the wait; the next pass waits again
    } catch (const std::exception& failure) {
        // Never the end of the thread, nor a busy loop: the pass is lost and the next one waits a while.
        if (Utils::ScopedLogger logger; logger)
            logger->error("NsrEventGenerator: dispatch failed: %", std::string(failure.what()));
        m_wake.timedWait(ContextServer::notificationTimeout);
        return;
    }
    if (takeInterrupt())
        return;
    for (const auto& node : m_context->getRegisteredNodes()) {
        if (interrupted())
            break;
        // A node that fails to deliver must not end the context's deliveries, nor the process.
        try {
            node->deliver(m_context);
        } catch (const std::exception& failure) {
            if (Utils::ScopedLogger logger; logger)
                logger->error("NsrEventGenerator: delivery of node % failed: %", node->getNodeNumber(),
                              std::string(failure.what()));
        }
    }
    takeInterrupt();
}

} // namespace Kestravion::Core
