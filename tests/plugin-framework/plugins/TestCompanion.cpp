// libTestCompanion.so: the helper library some test plug-ins find beside themselves through `$ORIGIN`.
#include "plugin-framework/plugins/TestCompanion.h"

int testCompanionValue()
{
    return testCompanionAnswer;
}
