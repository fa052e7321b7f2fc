// The emulated kernel's control node of a described sound card (/dev/snd/controlC<card>): what alsa-lib asks
// of it when it looks for cards.
#pragma once

#include "emulation/ControlArea.h"

namespace Kestravion::Emulation {

// Opens the node when path names the control node of one of the camera's sound cards: its descriptor, or -1
// with errno (ENOENT while unplugged). handled is false for any other path, which the caller passes on.
int openSoundControlNode(const ControlArea& control, const char* path, int flags, bool& handled);
// Whether fd is an open control node.
bool isSoundControlNode(int fd);
// The node's answer to an ioctl on fd: the protocol version and the card's information, as the USB audio
// driver gives them (so that alsa-lib's card scan finds the card); ENOTTY for any other request, ENODEV once
// the camera was unplugged. 0 or -errno.
int soundControlIoctl(int fd, unsigned long request, void* argument);
// Forgets fd (close).
void forgetSoundControlNode(int fd);

} // namespace Kestravion::Emulation
