// The canonical text of a legacy KV290 node's configuration list: each configuration's fields, its default
// and applied marks and every record of its command list, one line each.
#pragma once

#include "plugin-framework/configurations/DepthBaseConfiguration.h"

#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Tools {

// A plain writer: no state, any thread.
class ModeDumpWriter
{
public:
    using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

    // The header line, then per configuration its "mode" line, its fields and its records. The default and
    // the applied configuration are recognised by identity; either may be empty.
    static void write(std::ostream& out, const std::vector<ConfigurationPtr>& configurations,
                      const ConfigurationPtr& defaultConfiguration, const ConfigurationPtr& applied);
    // One record's line, without its indentation.
    static std::string recordLine(const IO::xuRequest& record);
    // "%.9g", with ".0" when that has no '.', 'e', 'n' or 'i'.
    static std::string floatText(float value);
};

} // namespace Kestravion::Tools
