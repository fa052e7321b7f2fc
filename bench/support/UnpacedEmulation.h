// The session of an emulated benchmark whose camera serves frames and audio as fast as they are read.
#pragma once

#include "emulation/ControlArea.h"

#include <memory>

namespace Kestravion::Bench {

// Sets the rig's camera unpaced for the whole run (the control area stays mapped while the session lives).
struct UnpacedEmulation
{
    UnpacedEmulation()
        : control(Emulation::ControlArea::fromEnvironment())
    {
        if (control)
            control->setUnpaced(true);
    }
    std::unique_ptr<Emulation::ControlArea> control;
};

} // namespace Kestravion::Bench
