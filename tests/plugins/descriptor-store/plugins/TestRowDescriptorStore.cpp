// The test descriptor store: rows in the product row format under the test vendor id, made into records by
// the product's generic builders. The product's tables have landed; these rows serve what those do not hold:
// nodes of every kind with every field set (the builders' and the store's own tests), boards without the
// enumerator's flag or with a colour node, the CDK node keyed as its board answers, the KV170v2 node with a
// digital accelerometer and M8IQ frames in long range, the KV17Xv3 node with auto exposure, and the FPGA and
// older KV290 boards' test configurations; and the node suites (tests/plugins/nodes/) that drive the KV1xx
// nodes on the test rows' cameras. The emulated cameras on the product's ids stream on the product's tables
// in their end-to-end and scene suites (tests/e2e/emulated/). A family adds its rows file under test-rows/
// and names its rows in the list below (real ids under a revision no product row uses, where a plug-in
// checks the ids itself).
#include "plugins/descriptor-store/plugins/TestRowDescriptorStore.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugins/descriptor-store/DescriptorBuilders.h"
#include "plugins/descriptor-store/plugins/test-rows/cdk-boards.h"
#include "plugins/descriptor-store/plugins/test-rows/cdk-node.h"
#include "plugins/descriptor-store/plugins/test-rows/every-kind.h"
#include "plugins/descriptor-store/plugins/test-rows/fx2-depth.h"
#include "plugins/descriptor-store/plugins/test-rows/kv17xv3-depth.h"
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/descriptor-store/plugins/test-rows/kv290-legacy.h"

namespace Kestravion::Test {
namespace {

const Kestravion::Plugin::NodeRow testRows[] = {
        &TestRows::EveryKind::depth,
        &TestRows::EveryKind::color,
        &TestRows::EveryKind::audio,
        &TestRows::EveryKind::placeholder,
        // The board enumerator's.
        &TestRows::CdkBoards::board,
        &TestRows::CdkBoards::hubBoard,
        &TestRows::CdkBoards::unflagged,
        &TestRows::CdkBoards::colorBoard,
        // The KV1xx depth nodes'.
        &TestRows::KV1xxDepth::kv170v2Digital,
        &TestRows::KV1xxDepth::kv170v2PerAxis,
        &TestRows::KV1xxDepth::kv160PerAxis,
        &TestRows::KV1xxDepth::kv160Digital,
        // The KV17Xv3 depth node's.
        &TestRows::KV17Xv3Depth::full,
        &TestRows::KV17Xv3Depth::plain,
        // The CDK node's, keyed as the board answers.
        &TestRows::CdkNode::board,
        // The FX2 depth nodes'.
        &TestRows::FX2Depth::kv290,
        &TestRows::FX2Depth::kv290a,
        &TestRows::FX2Depth::board,
        // The legacy KV290 node's, on the older boards' real ids.
        &TestRows::KV290Legacy::board2,
        &TestRows::KV290Legacy::board4,
        &TestRows::KV290Legacy::runaBoard,
};

const Core::DeviceDescriptor::Fields testDevices[] = {
        {.hardwareIDs = {TestRows::EveryKind::vendor, TestRows::EveryKind::product, 2100},
         .deviceFlags = 0x1,
         .deviceCapabilities = 0x1F,
         .backwardCompatible = true,
         .revisionGranularity = 100},
};

class TestRowDescriptorStore : public Core::DescriptorStoreInterface
{
public:
    TestRowDescriptorStore()
        : DescriptorStoreInterface(testRowDescriptorStoreGUID)
    {}

    void getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors) override
    {
        for (const Kestravion::Plugin::NodeRow& row : testRows)
            descriptors.push_back(Kestravion::Plugin::buildNodeDescriptor(*this, row));
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override
    {
        for (const Core::DeviceDescriptor::Fields& row : testDevices)
            descriptors.push_back(Kestravion::Plugin::buildDeviceDescriptor(*this, row));
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::TestRowDescriptorStore, Kestravion::Test::testRowDescriptorStoreGUID,
                  Kestravion::IMPL_TYPE_DESCRIPTOR_STORE)
