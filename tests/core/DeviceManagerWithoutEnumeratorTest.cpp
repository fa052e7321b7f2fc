// The device manager in an installation without any enumerator plug-in.
#include "core/devices/DeviceManager.h"
#include "support/WarningLog.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

TEST(DeviceManagerWithoutEnumerator, EveryInstanceFailsAndNoneLeavesAManager)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Core::DeviceManager::instance();
            FAIL() << "attempt " << attempt << " made a manager";
        } catch (const InitializationException& failure) {
            EXPECT_EQ(failure.getMessage(), "no enumerator found, some dll files are missing");
        }
    }
    // The log names the folder that was searched: an SDK installed under another root shows it.
    EXPECT_TRUE(log.contains("ERROR:",
                             "no usable enumerator plug-in in /opt/quillomatic/KestravionSDK/bin/Plugins/"));
    // A release without a manager is refused and logged, so nothing was counted.
    Core::DeviceManager::release();
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().back().text, "DeviceManager::release without a matching instance");
}

} // namespace
} // namespace Kestravion::Test
