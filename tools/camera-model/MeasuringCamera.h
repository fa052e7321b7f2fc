// The interface of a camera model that measures the emulated scene into raw depth frames, as it is
// programmed now.
#pragma once

#include "camera-model/frames/DepthScene.h"

#include <cstdint>

namespace Kestravion::Test {
struct FrameMetadata;
} // namespace Kestravion::Test

namespace Kestravion::CameraModel {

// A camera measures one scene whatever mode it is in; what a mode changes is how: its modulation frequency
// (or the two of a dual-frequency mode), the phase delay it adds, the mode bit it marks frames with. A model
// reads those from what the host wrote to it (registers, extension-unit controls, command lists) and from its
// own memories (the ROM tables a camera keeps), never from the host's configuration objects, so that a host
// that programs a mode wrongly, or decodes it with another frequency, range or delay than the one it
// programmed, sees another depth than the scene's. What the host asked of the video node itself (the frame
// interval) reaches the camera through setFrameInterval.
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

    // Sets what the metadata block of its "M8IQ" frames reports of the camera: of the settings of the last
    // measureScene, which it follows for every frame. The rest of the block keeps its defaults (all of it,
    // for a camera that reports nothing there). Cheap, and changes nothing of the camera.
    virtual void reportMetadata(Test::FrameMetadata& /*metadata*/) const {}

    // The host asked the video node for a frame every numerator / denominator seconds (VIDIOC_S_PARM, or the
    // node's first interval until then); the video node says so before each measurement, for a camera whose
    // measurement depends on its frame timing. Ignored by default.
    virtual void setFrameInterval(uint32_t /*numerator*/, uint32_t /*denominator*/) {}
};

} // namespace Kestravion::CameraModel
