// A device that answers the enumerators' device view with what a test or fuzz target wrote into it.
#pragma once

#include "plugin-framework/PluginException.h"
#include "plugins/common/udev/UdevDeviceView.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {

// Texts left empty are the ones udev has none of; the file answers every path read with fileText (cut to
// the bytes asked for), or fails as an unreadable file does when fileOpens is false. Each path read is
// noted, oldest first.
struct FakeUdevDevice : Plugin::UdevDeviceView
{
    std::optional<std::string> node;
    std::optional<std::string> sysPath;
    std::optional<std::string> subsystemName;
    std::map<std::string, std::string> attributes;
    const FakeUdevDevice* above = nullptr;
    std::optional<std::string> fileText;
    bool fileOpens = true;
    mutable std::vector<std::string> pathsRead;

    const char* devnode() const override { return node ? node->c_str() : nullptr; }
    const char* syspath() const override { return sysPath ? sysPath->c_str() : nullptr; }
    const char* subsystem() const override { return subsystemName ? subsystemName->c_str() : nullptr; }
    const char* attribute(const char* name) const override
    {
        const auto found = attributes.find(name);
        return found == attributes.end() ? nullptr : found->second.c_str();
    }
    const UdevDeviceView* usbDeviceAbove() const override { return above; }
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const override
    {
        pathsRead.push_back(path);
        if (!fileOpens)
            throw Plugin::IOPluginException("unable to open device (No such file or directory)");
        if (!fileText || fileText->empty())
            return std::nullopt;
        return fileText->substr(0, maxBytes);
    }
};

} // namespace Kestravion::Test
