// What the host wrapper tests share: a wrapper made by the plug-in manager over a test interpreter library,
// the register callbacks and board identification handed to it, and a check of the failure an operation
// raises.
#pragma once

#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/support/InterpreterScript.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {

inline ErrorCode readTestRegister(void*, uint16_t, uint32_t, unsigned char*, uint32_t)
{
    return ERROR_CODE_OK;
}

inline ErrorCode writeTestRegister(void*, uint16_t, uint32_t, unsigned char*, uint32_t)
{
    return ERROR_CODE_OK;
}

// The message of the exception of class Exception that call raises; "no failure" or "another failure"
// otherwise.
template <typename Exception, typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const Exception& failure) {
        return failure.message();
    } catch (...) {
        return "another failure";
    }
    return "no failure";
}

// Each test starts with fresh script and record and the process logger writing to a scratch file.
class InterpreterTest : public testing::Test
{
protected:
    InterpreterTest() { resetInterpreter(); }

    static Core::PluginImplPtr<IO::ParameterInterpreter> bind(GUID guid = testInterpreterGUID)
    {
        return Core::PluginImplPtr<IO::ParameterInterpreter>(guid);
    }

    void initialize(IO::ParameterInterpreter& interpreter)
    {
        interpreter.initialize(&m_context, readTestRegister, writeTestRegister, s_ids, s_version);
    }

    // The calls recorded since the last mark() (or since the start).
    std::vector<std::string> calls() const
    {
        const std::vector<std::string>& all = interpreterRecord().calls;
        return {all.begin() + static_cast<std::ptrdiff_t>(m_mark), all.end()};
    }
    void mark() { m_mark = interpreterRecord().calls.size(); }

    static constexpr HardwareIDs s_ids{0x0451, 0x9105, 201, 3};
    static HardwareVersionInternal version()
    {
        HardwareVersionInternal value;
        value.tofFirmwareVersion = 0x0107;
        value.tofFirmwareLoaded = true;
        value.sensorBoard.moduleType = 0x21;
        value.sensorBoard.hwVersion = 4;
        value.sensorBoard.present = true;
        return value;
    }
    const HardwareVersionInternal s_version = version();

    int m_context = 0;
    const WarningLog log;

private:
    std::size_t m_mark = 0;
};

// With a wrapper bound and initialised.
class InitializedInterpreterTest : public InterpreterTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_interpreter);
        initialize(*m_interpreter);
        mark();
    }

    IO::ParameterInterpreter& interpreter() { return *m_interpreter; }

    Core::PluginImplPtr<IO::ParameterInterpreter> m_interpreter = bind();
};

} // namespace Kestravion::Test
