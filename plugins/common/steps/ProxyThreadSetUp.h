// A scope that holds a device proxy's per-thread set-up for the calling thread.
#pragma once

#include "foundation/messages/ZQLogger.h"

#include <exception>
#include <string>

namespace Kestravion::Plugin {

// Proxy: IO::VideoDeviceProxy or IO::AudioDeviceProxy. threadInitialize on construction (its failure passes
// on), threadUninitialize on every way out of the scope (a failure of it is logged, never thrown). Lives on
// one thread, the one whose set-up it holds.
template <typename Proxy>
class ProxyThreadSetUp
{
public:
    explicit ProxyThreadSetUp(Proxy& proxy)
        : m_proxy(proxy)
    {
        m_proxy.threadInitialize();
    }
    ~ProxyThreadSetUp()
    {
        try {
            m_proxy.threadUninitialize();
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "thread tear-down of a start failed: %",
                            std::string(failure.what()));
        }
    }
    ProxyThreadSetUp(const ProxyThreadSetUp&) = delete;
    ProxyThreadSetUp& operator=(const ProxyThreadSetUp&) = delete;

private:
    Proxy& m_proxy;
};

} // namespace Kestravion::Plugin
