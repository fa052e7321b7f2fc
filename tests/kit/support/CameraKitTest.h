// The fixture of tests that use the camera kit: every knob reset before each case.
#pragma once

#include "kit/CameraKit.h"

#include <gtest/gtest.h>

namespace Kestravion::Test {

class CameraKitTest : public testing::Test
{
protected:
    CameraKitTest() { CameraKit::reset(); }
};

} // namespace Kestravion::Test
