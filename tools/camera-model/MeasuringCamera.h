// The interface of a camera model that measures the emulated scene into raw depth frames, as it is
// programmed now.
#pragma once

#include "camera-model/frames/DepthScene.h"

#include <cstdint>

namespace Kestravion::CameraModel {

// A camera measures one scene whatever mode it is in; what a mode changes is how: its modulation frequency
// (or the two of a dual-frequency mode), the phase delay it adds, the mode bit it marks frames with. A model
// reads those from what the host wrote to it (registers, extension-unit controls, command lists) and from its
// own memories (the ROM tables a camera keeps), never from the host's configuration objects, so that a host
// that programs a mode wrongly, or decodes it with another frequency, range or delay than the one it
// programmed, sees another depth than the scene's.
//
// Threads: any, as the model's other accessors (a bridge model takes its mutex).
class MeasuringCamera
{
public:
    virtual ~MeasuringCamera() = default;

    // Sets what the camera measures scene with now, in frames described as laid out in rawFourCC
    // (Core::FourCCs): the modulation (frequency1, frequency2 for dual-frequency frames), the phase offsets
    // it adds, the mode bit, its lens, and the size of the image its frames hold where that is not the
    // frame's. The scene's geometry (distance, relief, noise) stays. Returns the layout of the frames it
    // sends now: rawFourCC, unless its programming picks another. Called for every frame the camera sends:
    // cheap, and changes nothing of the camera.
    virtual uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const = 0;
};

} // namespace Kestravion::CameraModel
