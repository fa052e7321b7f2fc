// The CDK board enumerator's set-up failures under the camera rig, each text compared whole.
#include "plugins/enumerators/udev/EnumeratorSetUpFailures.h"

#include "plugins/enumerators/cdk-board/CDKEnumeratorImpl.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

class BoardEnumeratorSetUp : public testing::TestWithParam<SetUpFailure>
{};

TEST_P(BoardEnumeratorSetUp, FailsWithTheTextOfItsStep)
{
    expectSetUpFailure(Plugin::cdkEnumeratorGUID, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Failures, BoardEnumeratorSetUp, testing::ValuesIn(setUpFailures), setUpFailureName);

} // namespace
} // namespace Kestravion::Test
