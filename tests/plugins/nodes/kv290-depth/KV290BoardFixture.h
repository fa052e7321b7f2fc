// The KV290 board behind the model test back end, as the KV290 node's suites use it.
#pragma once

#include "camera-model/KV290BoardModel.h"
#include "plugins/common/FX2BoardFixture.h"

namespace Kestravion::Test {

using CameraModel::KV290BoardModel;

class KV290BoardTest : public FX2BoardTest<KV290BoardModel>
{
protected:
    // The firmware with the status byte and a controller above 0x1301 unless a case says otherwise.
    explicit KV290BoardTest(uint16_t firmwareVersion = 10, uint16_t controllerVersion = 0x1302)
        : FX2BoardTest(firmwareVersion, controllerVersion)
    {}
};

} // namespace Kestravion::Test
