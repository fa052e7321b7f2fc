// The commands the rig takes from its control socket and its script.
#pragma once

#include "emulation/ControlArea.h"
#include "emulation/rig/Testbed.h"

#include <string>

namespace Kestravion::Emulation {

// One command line, carried out on the control area and the testbed; the reply is "ok" or "error: <why>".
//   plug | unplug | suspend | resume
//   release <text> | release -            the kernel release uname reports (- for the machine's)
//   unpaced on|off                        frames as fast as buffers are queued
//   fail-open <node> <count>              the next count opens fail with EBUSY
//   single-buffer <node> <count>          the next count REQBUFS grant one buffer
//   fail-ioctl <node> <request> <errno> <count>
//   fail-call uname|pipe2|udev_new <errno> <count>
//                                         the next count calls fail with errno (udev_new with ENOMEM)
//   frames <node> normal|missing|oversized|overstated|misindexed|resized
//   stall <node> send|recv|len <unit> <selector> <errno>
//   pcm <card> suspend|refuse-resume|short-read|read-error|drop-error|close-error <count>
//                                         sound card <card>: suspended (count 1) until a resume gets past
//                                         count refused resumes (-EAGAIN); the next count reads short or
//                                         failing, drops or closes failing
//   pcm <card> wait-for-reader 1|0        its microphone waits for a reader a buffer behind (no overrun)
//   pcm <card> stop-delivering 1|0        its microphone delivers nothing (a read blocks until a stop)
//   pcm <card> suspend-at-mixer-write <count>
//                                         the card is suspended as the next count writes of "Mic" land
// <node> is a video node's device path or its index in the camera's description; numbers take 0x for
// hexadecimal.
std::string runRigCommand(const std::string& line, ControlArea& control, Testbed& testbed);

} // namespace Kestravion::Emulation
