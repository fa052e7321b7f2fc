// The udev enumerator's set-up failures under the camera rig, each text compared whole.
#include "plugins/enumerators/udev/EnumeratorSetUpFailures.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

class UdevEnumeratorSetUp : public testing::TestWithParam<SetUpFailure>
{};

TEST_P(UdevEnumeratorSetUp, FailsWithTheTextOfItsStep)
{
    expectSetUpFailure(Plugin::defaultEnumeratorGUID, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Failures, UdevEnumeratorSetUp, testing::ValuesIn(setUpFailures), setUpFailureName);

} // namespace
} // namespace Kestravion::Test
