// What the device proxy tests share: the two ways a proxy runs its requests, a fixture with the process
// logger, the making of proxies over the scripted back ends, and the checks both proxies' tests make.
#pragma once

#include "device-io/AudioDeviceProxy.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// A proxy's mode: its requests run on the I/O request thread, or directly on the caller's thread.
enum class ProxyMode
{
    Proxified,
    Direct,
};

inline bool proxified(ProxyMode mode)
{
    return mode == ProxyMode::Proxified;
}

inline void PrintTo(ProxyMode mode, std::ostream* stream)
{
    *stream << (proxified(mode) ? "Proxified" : "Direct");
}

inline std::string modeName(const testing::TestParamInfo<ProxyMode>& info)
{
    return testing::PrintToString(info.param);
}

inline std::unique_ptr<IO::VideoDeviceProxy> makeVideoProxy(ProxyMode mode)
{
    return std::make_unique<IO::VideoDeviceProxy>(scriptedVideoBackendGUID, proxified(mode));
}

inline std::unique_ptr<IO::AudioDeviceProxy> makeAudioProxy(ProxyMode mode)
{
    return std::make_unique<IO::AudioDeviceProxy>(scriptedAudioBackendGUID, proxified(mode));
}

// Every test starts with no scripts and an empty record, and logs to a scratch file whose WARNING lines it
// can read.
class ProxyTest : public testing::Test
{
protected:
    ProxyTest()
    {
        BackendScript::clear();
        BackendRecord::clear();
    }

    // How many WARNING lines read exactly text.
    long warningCount(const std::string& text) const
    {
        const std::vector<std::string> warnings = m_log.warnings();
        return std::count(warnings.begin(), warnings.end(), text);
    }

    // Drops proxy, whose back end fails its per-thread tear-down: no exception, warning logged once, and the
    // back end still disposed and released.
    template <typename Proxy>
    void expectTearDownFailureLogged(std::unique_ptr<Proxy> proxy, const std::string& warning) const
    {
        EXPECT_NO_THROW(proxy.reset());
        EXPECT_EQ(warningCount(warning), 1);
        EXPECT_EQ(BackendRecord::calls(BackendOperation::Dispose).size(), 1U);
        EXPECT_EQ(BackendRecord::liveBackends(), 0);
    }

private:
    WarningLog m_log;
};

// The same, for a test run in both modes.
class ProxyModeTest : public ProxyTest, public testing::WithParamInterface<ProxyMode>
{
protected:
    ProxyMode mode() const { return GetParam(); }
};

// The arguments of the last call of the operation.
inline std::string argumentsOf(BackendOperation operation)
{
    const std::vector<BackendCall> calls = BackendRecord::calls(operation);
    return calls.empty() ? "not called" : calls.back().arguments;
}

// The names of the operations the record holds, in call order.
inline std::vector<std::string> recordedOperations()
{
    std::vector<std::string> names;
    for (const BackendCall& call : BackendRecord::calls())
        names.push_back(toString(call.operation));
    return names;
}

// That call throws a Failure with exactly that message.
template <typename Failure, typename Call>
void expectPluginFailure(Call call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), message);
    }
}

// Takes proxy through a node's use of it (initialize with a node event of devicePath, open, a buffer read,
// whatever more does, close, destruction) and checks where each back-end operation ran: the requests on the
// I/O request thread when proxified and on the caller's thread otherwise, the rest always on the caller's.
template <typename Proxy, typename More>
void expectRequestsOnTheIOThreadOnlyWhenProxified(ProxyMode mode, std::unique_ptr<Proxy> proxy,
                                                  const std::string& devicePath, More more)
{
    Core::NodeEvent event(nullptr);
    event.devicePath = devicePath;
    proxy->initialize(&event, nullptr);
    proxy->open();
    long long timestamp = 0;
    int bytes = 0;
    unsigned char buffer[64];
    proxy->readBuffer(buffer, sizeof(buffer), &timestamp, &bytes);
    more(*proxy);
    proxy->close();
    proxy.reset();

    // Whether each operation runs on the caller's thread.
    const unsigned long caller = Utils::Threading::ThreadBase::getCurrentThreadId();
    const bool direct = !proxified(mode);
    const std::vector<std::pair<BackendOperation, bool>> expected = {
            {BackendOperation::ThreadInitialize, direct},
            {BackendOperation::Initialize, true},
            {BackendOperation::Open, direct},
            {BackendOperation::ReadBuffer, true},
            {BackendOperation::Close, direct},
            {BackendOperation::ThreadUninitialize, direct},
            {BackendOperation::Dispose, true},
    };
    const std::vector<BackendCall> calls = BackendRecord::calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(toString(expected[i].first));
        EXPECT_EQ(calls[i].operation, expected[i].first);
        EXPECT_EQ(calls[i].thread == caller, expected[i].second);
    }
    EXPECT_EQ(calls[1].arguments, "path " + devicePath + " store null");
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

// One operation that hands the back end values, and what the back end saw.
template <typename Proxy>
struct InputCase
{
    const char* name;
    std::function<void(Proxy&)> call;
    BackendOperation operation;
    std::string arguments;
};

// Runs every case on proxy, in order, and checks the arguments the back end saw.
template <typename Proxy, std::size_t count>
void expectArgumentsReachTheBackEnd(Proxy& proxy, const InputCase<Proxy> (&cases)[count])
{
    for (const InputCase<Proxy>& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.call(proxy);
        EXPECT_EQ(argumentsOf(entry.operation), entry.arguments);
    }
}

} // namespace Kestravion::Test
