// The KV160 depth node through the V4L2 back end on the emulated "kv160" camera (revision 2006): its EEPROM
// read over the bridge.
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"

#include <string>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV1xxDepth;

using KV160EmulatedStream = EmulatedKV1xxStream<Plugin::KV160DepthImpl>;

TEST_F(KV160EmulatedStream, LoadsItsLayoutOverTheBridge)
{
    start({Rows::vendor, Rows::kv160Product, Rows::kv160DigitalRevision, 0});
    EXPECT_EQ(node->getSerialNumber(), "KV160001");
    EXPECT_EQ(node->getPhaseDelay(node->getDefaultConfiguration()), 100);
}

} // namespace
} // namespace Kestravion::Test
