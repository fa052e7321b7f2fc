// The plug-in scan of a process short of file descriptors, as under a low `ulimit -n`, in the sandbox with
// three test plug-ins: at each limit from none left up to the one at which every plug-in loads, a plug-in
// the scan skips for want of a descriptor is named with the system's reason, never skipped in silence.
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"

#include "support/DescriptorsTaken.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";

struct PlugIn
{
    std::string file;
    GUID guid;
    ImplType kind;
};

const std::vector<PlugIn> plugIns = {
        {"libTestDepthNode.so", mockDepthGUID, IMPL_TYPE_DEPTH_NODE},
        {"libTestColorNode.so", testColorNodeGUID, IMPL_TYPE_COLOR_NODE},
        {"libTestEnumerator.so", mockEnumeratorGUID, IMPL_TYPE_ENUMERATOR},
};

// The plug-ins a scan registers, with that many descriptors left or without a limit.
std::vector<std::string> registeredWith(std::optional<int> left)
{
    std::optional<DescriptorsTaken> taken;
    if (left)
        taken.emplace(*left);
    const PluginManager::Reference manager;
    std::vector<std::string> registered;
    for (const PlugIn& plugIn : plugIns) {
        if (std::ranges::count(manager->getGUIDs(plugIn.kind), plugIn.guid) == 1)
            registered.push_back(plugIn.file);
    }
    return registered;
}

// Whether a WARNING among the entries names the path as skipped for want of a descriptor: "PluginManager:
// <path>: <the step that failed, if any> Too many open files - the plug-in is skipped", or for the folder
// "PluginManager: <folder>: Too many open files - no plug-in of it is loaded".
bool namesSkipped(const std::vector<LogEntry>& entries, const std::string& path)
{
    const std::string start = "PluginManager: " + path + ": ";
    return std::ranges::any_of(entries, [&](const LogEntry& entry) {
        return entry.level == "WARNING:" && entry.text.starts_with(start) &&
               (entry.text.ends_with(": Too many open files - the plug-in is skipped") ||
                entry.text == start + "Too many open files - no plug-in of it is loaded");
    });
}

// The entries logged since the first `from`.
std::vector<LogEntry> since(const WarningLog& log, std::size_t from)
{
    std::vector<LogEntry> entries = log.entries();
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(from));
    return entries;
}

// Each limit fails the scan at another of the descriptors a load needs (the folder, the file,
// /proc/self/maps, the loader's own): whichever it is, the scan names every plug-in it skips. The same
// shortage again adds no line; once the plug-ins have loaded, the next shortage is told again.
TEST(PluginScanShortage, NamesEveryPlugInItSkipsForWantOfADescriptorOnceWhileItFails)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    constexpr int enough = 16;
    int left = 0;
    for (;; ++left) {
        ASSERT_LT(left, enough) << "the plug-ins do not load with " << enough << " descriptors left\n"
                                << log.text();
        const std::size_t before = log.entries().size();
        const std::vector<std::string> registered = registeredWith(left);
        if (registered.size() == plugIns.size())
            break;
        const std::vector<LogEntry> told = since(log, before);
        for (const PlugIn& plugIn : plugIns) {
            if (std::ranges::count(registered, plugIn.file) == 0) {
                EXPECT_TRUE(namesSkipped(told, pluginDirectory) ||
                            namesSkipped(told, pluginDirectory + plugIn.file))
                        << plugIn.file << " skipped in silence with " << left << " descriptors left\n"
                        << log.text();
            }
        }
        const std::size_t once = log.entries().size();
        EXPECT_EQ(registeredWith(left), registered);
        EXPECT_EQ(log.entries().size(), once) << "told again with " << left << " descriptors left\n"
                                              << log.text();
        ASSERT_EQ(registeredWith(std::nullopt).size(), plugIns.size()) << log.text();
    }
    EXPECT_GT(left, 1) << "a scan with one descriptor left loaded every plug-in";
}

} // namespace
} // namespace Kestravion::Core
