// The run of a fuzz target's operations on one object: one after another while the input lasts, each
// allowed to fail with the plug-in exceptions of the object's contract.
#pragma once

#include "plugin-framework/PluginException.h"

#include "FuzzAnswers.h"

#include <cstdlib>
#include <initializer_list>

namespace Kestravion::Fuzz {

// How long a run goes on: enough operations for an object's state to matter, few enough for a short run
// per input, and so few failures that exceptions, which cost more than many operations, do not decide the
// rate.
struct OperationLimits
{
    int operations;
    int failures;
};

// Runs operate() until the input is used up or a limit is reached. A plug-in exception of a kind outside
// accepted ends the fuzzer as a finding.
template <typename Operate>
void runOperations(Answers& answers, OperationLimits limits,
                   std::initializer_list<Plugin::PluginExceptionType> accepted, Operate operate)
{
    int failures = 0;
    for (int operation = 0;
         operation < limits.operations && failures < limits.failures && !answers.exhausted(); ++operation) {
        try {
            operate();
        } catch (const Plugin::PluginException& failure) {
            bool named = false;
            for (const Plugin::PluginExceptionType type : accepted)
                named = named || failure.type() == type;
            if (!named)
                std::abort();
            ++failures;
        }
    }
}

} // namespace Kestravion::Fuzz
