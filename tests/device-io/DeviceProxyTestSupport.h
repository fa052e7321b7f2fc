// What the device proxy tests share: the two ways a proxy runs its requests, a fixture with the process
// logger, and the making of proxies over the scripted back ends.
#pragma once

#include "device-io/AudioDeviceProxy.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/support/ScriptedBackend.h"
#include "plugin-framework/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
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

} // namespace Kestravion::Test
