// The script and the record that the tests and the test interpreter libraries share.
#include "plugin-framework/support/InterpreterScript.h"

namespace Kestravion::Test {

InterpreterScript& interpreterScript()
{
    static InterpreterScript script;
    return script;
}

InterpreterRecord& interpreterRecord()
{
    static InterpreterRecord record;
    return record;
}

void resetInterpreter()
{
    interpreterScript() = InterpreterScript();
    interpreterRecord() = InterpreterRecord();
}

} // namespace Kestravion::Test
