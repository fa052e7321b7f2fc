// The orbiting camera's derived axes and its moves.
#include "render/CameraPose.h"

#include <algorithm>

// The result has length 1 for any angles, which lets eyePosition multiply it by the distance. Pan
// 0 and tilt 0 give (0, 0, 1).
Vector3 CameraPose::viewDirection() const
{
    const float t = tilt * DegreesToRadians;
    const float p = pan * DegreesToRadians;
    return {-std::cos(t) * std::sin(p), std::sin(t), std::cos(t) * std::cos(p)};
}

// Depends on the pan alone, so this axis stays horizontal however far the view is tilted.
Vector3 CameraPose::screenRight() const
{
    const float p = pan * DegreesToRadians;
    return {std::cos(p), 0.0f, std::sin(p)};
}

Vector3 CameraPose::screenUp() const
{
    const float t = tilt * DegreesToRadians;
    const float p = pan * DegreesToRadians;
    return {std::sin(t) * std::sin(p), std::cos(t), -std::sin(t) * std::cos(p)};
}

void CameraPose::orbit(int dx, int dy, int viewHeight)
{
    if (viewHeight <= 0)
        return;
    // The height divides both moves, so equal drags turn equal angles: 240 pixels in a view 480
    // high give 45 degrees.
    pan -= 90.0f * static_cast<float>(dx) / static_cast<float>(viewHeight);
    tilt -= 90.0f * static_cast<float>(dy) / static_cast<float>(viewHeight);
    // fmod rather than steps of 360, so that no value can keep the loop going.
    pan = std::fmod(pan, 360.0f);
    // std::fmod keeps the sign of its argument: -30 stays -30 and becomes 330 here.
    if (pan < 0.0f)
        pan += 360.0f;
    tilt = std::clamp(tilt, -90.0f, 90.0f);
}

void CameraPose::dolly(float change)
{
    distance = std::max(distance + change, MinimumDistance);
}

void CameraPose::lookFrom(const Vector3& eye, const Vector3& point)
{
    setTarget(point);
    const Vector3 v = point - eye;
    distance = v.length();
    // With eye and point in one place there is no direction, so pan and tilt keep their values.
    if (distance <= 0.0f)
        return;
    tilt = std::asin(std::clamp(v.y / distance, -1.0f, 1.0f)) * RadiansToDegrees;
    const float cosTilt = std::cos(tilt * DegreesToRadians);
    // Looking almost straight up or down leaves the pan undefined and the divisor near zero.
    pan = cosTilt >= 0.001f
                  ? std::acos(std::clamp(v.z / (cosTilt * distance), -1.0f, 1.0f)) * RadiansToDegrees
                  : 0.0f;
    if (v.x > 0.0f)
        pan = 360.0f - pan;
}

CameraPose CameraPose::normalised(const CameraPose& pose, const CameraPose& fallback)
{
    // Must run before fmod, max and clamp, which would let a NaN through.
    const auto pick = [](float value, float other) { return std::isfinite(value) ? value : other; };
    CameraPose result;
    result.targetX = pick(pose.targetX, fallback.targetX);
    result.targetY = pick(pose.targetY, fallback.targetY);
    result.targetZ = pick(pose.targetZ, fallback.targetZ);
    result.distance = std::max(pick(pose.distance, fallback.distance), MinimumDistance);
    result.pan = std::fmod(pick(pose.pan, fallback.pan), 360.0f);
    if (result.pan < 0.0f)
        result.pan += 360.0f;
    result.tilt = std::clamp(pick(pose.tilt, fallback.tilt), -90.0f, 90.0f);
    return result;
}
