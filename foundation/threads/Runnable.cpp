// The job a Thread runs, with its running and exit-request flags.
#include "foundation/threads/Runnable.h"

namespace Kestravion::Utils::Threading {

Runnable::Runnable(const Runnable& other)
{
    AutoLock lock(other.m_mutex);
    m_running = other.m_running;
    m_exitRequested = other.m_exitRequested;
}

Runnable& Runnable::operator=(const Runnable& other)
{
    if (this == &other)
        return *this;
    bool running;
    bool exitRequested;
    {
        AutoLock lock(other.m_mutex);
        running = other.m_running;
        exitRequested = other.m_exitRequested;
    }
    AutoLock lock(m_mutex);
    m_running = running;
    m_exitRequested = exitRequested;
    return *this;
}

Runnable::~Runnable() = default;

void Runnable::exit()
{
    AutoLock lock(m_mutex);
    m_exitRequested = true;
}

bool Runnable::running() const
{
    AutoLock lock(m_mutex);
    return m_running;
}

void Runnable::enter()
{
    AutoLock lock(m_mutex);
    m_running = true;
}

void Runnable::leave()
{
    AutoLock lock(m_mutex);
    m_running = false;
    m_exitRequested = false;
}

bool Runnable::exitRequested() const
{
    AutoLock lock(m_mutex);
    return m_exitRequested;
}

} // namespace Kestravion::Utils::Threading
