// The scene a raw depth frame shows: a plane at a distance, the strength of its echo and the modulation
// frequencies it is measured with.
#pragma once

#include <cstdint>

namespace Kestravion::Test {

struct DepthScene
{
    // Metres. Without a focal length every pixel sees the plane at this distance along its own ray; with
    // one, the plane is perpendicular to the optical axis at this depth, so pixels off the axis see it
    // further away.
    double distance = 1.0;
    // Pinhole intrinsics in pixels; focalLengthX 0 means none.
    double focalLengthX = 0.0;
    double focalLengthY = 0.0;
    double principalPointX = 0.0;
    double principalPointY = 0.0;
    // The lens's radial (k1, k2, k3) and tangential (p1, p2) distortion of normalised image points, as a
    // camera's intrinsics give them: a pixel sees along the ray whose distorted image it is.
    double k1 = 0.0;
    double k2 = 0.0;
    double k3 = 0.0;
    double p1 = 0.0;
    double p2 = 0.0;
    // Strength of the echo as the main depth pass reads it back (|I| and |Q| at most this); at most 16000,
    // which keeps every sample clear of the saturation and marker codes.
    int amplitude = 1000;
    // MHz: the first for single-frequency formats, both for dual-frequency frames.
    float frequency1 = 80.0F;
    float frequency2 = 60.0F;
    // Depth words of "I8CD" frames: a word of this value stands for one whole unambiguous range.
    uint16_t maxRawDepthValue = 16383;
    // The calibration's phase offsets at the first and the second frequency, in units of 1/32768 of a turn:
    // the camera measures the pixel's phase plus the offset, which the depth pass takes away again.
    int phaseOffset1 = 0;
    int phaseOffset2 = 0;
    // Bit 0 of the first byte of a "D8IQ" frame, the mode bit a camera switches configurations by.
    int modeBit = 0;
    // Metres from the optical centre to the light source, in the camera's axes (x to the right of the image,
    // y down, z along the optical axis); all 0: the light leaves from the optical centre. A source beside the
    // lens lengthens each echo's path, which a camera with lasers beside its lens measures (with intrinsics
    // only).
    double lightX = 0.0;
    double lightY = 0.0;
    double lightZ = 0.0;

    // Relief in front of the plane, so that pictures and statistics have something to show (all 0: the bare
    // plane). Metres added per column right of the centre (a slanted plane); a box standing out by
    // stepHeight metres (negative: nearer) over the middle third of the columns and rows; and noise of up to
    // ±noise metres, the same for the same pixel and noiseSeed (one seed a frame makes it flicker).
    double slopePerColumn = 0.0;
    double stepHeight = 0.0;
    int width = 0;
    int height = 0;
    double noise = 0.0;
    uint32_t noiseSeed = 0;
    // An edge (edgeColumn 0: none): the columns left of edgeColumn show a board standing edgeHeight metres
    // out of the plane (negative: nearer), whose echo has the strength edgeAmplitude in place of amplitude.
    int edgeColumn = 0;
    double edgeHeight = 0.0;
    int edgeAmplitude = 0;

    bool operator==(const DepthScene&) const = default;

    // Metres one turn of phase stands for at frequency (MHz): half the speed of light over the frequency, in
    // single precision as the depth pipeline forms it.
    static float unambiguousRange(float frequency);
    // Metres from the sensor to the plane along the ray of pixel (column, row).
    double pixelDistance(int column, int row) const;
    // Metres the pixel's phase stands for: half the echo's path from the light source to the plane and back
    // along the pixel's ray, which is pixelDistance when the light leaves from the optical centre.
    double echoDistance(int column, int row) const;
    // The relief's metres at pixel (column, row) of a width × height frame (the width and height above).
    double relief(int column, int row) const;
    // The strength of the echo at pixel (column, row): the edge's left of it, the scene's elsewhere.
    int amplitudeAt(int column, int row) const;
    // The phase of that distance at frequency, in units of 1/32768 of a turn: 0 ... 32767.
    int phase(int column, int row, float frequency) const;
    // What the camera measures there: the phase plus the offset of that frequency, 0 ... 32767.
    int measuredPhase(int column, int row, float frequency) const;
};

} // namespace Kestravion::Test
