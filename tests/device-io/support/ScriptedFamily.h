// The scripts and the call record that one family of scripted test objects shares: the scripted back ends,
// or the camera kit's nodes.
#pragma once

#include "plugin-framework/ImplType.h"

#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {

// What each operation does (ScriptedBackend.h).
struct OperationScript;

// One call of an operation of the family, noted when it began.
template <typename Operation>
struct ScriptedCall
{
    ImplType kind = IMPL_TYPE_NONE;
    // The object's serial number: 1 for the first one of the family made in the process, and so on.
    int serial = 0;
    Operation operation{};
    // The kernel id of the calling thread.
    unsigned long thread = 0;
    // The arguments as text, for example "unit 6 selector 2 length 3 data 0a0b0c readOnly 0".
    std::string arguments;
};

// Operation: the family's enumeration of operations. The state lives in the support library that
// instantiates the family (ScriptedFamilyDefinitions.h), one per process, so that the tests and the plug-ins
// share it. Any thread.
template <typename Operation>
class ScriptedFamily
{
public:
    using Call = ScriptedCall<Operation>;

    // Every object of that kind, made before or after, follows the script of the operation until it is
    // replaced or the scripts are cleared.
    static void set(ImplType kind, Operation operation, OperationScript script);
    static std::optional<OperationScript> get(ImplType kind, Operation operation);
    static void clearScripts();

    // Notes a call that begins on the calling thread.
    static void note(ImplType kind, int serial, Operation operation, std::string arguments);
    static std::vector<Call> calls();
    static std::vector<Call> calls(Operation operation);
    static std::vector<Call> calls(ImplType kind, Operation operation);
    static void clearCalls();

    // A new object of the family: its serial number. Every born() is matched by one died().
    static int born();
    static void died();
    // Objects born and not yet dead.
    static int live();
};

} // namespace Kestravion::Test
