// The orbiting camera's derived axes and its moves.
#include "render/CameraPose.h"

#include <algorithm>

Vector3 CameraPose::viewDirection() const
{
    const float t = tilt * DegreesToRadians;
    const float p = pan * DegreesToRadians;
    return {-std::cos(t) * std::sin(p), std::sin(t), std::cos(t) * std::cos(p)};
}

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
    pan -= 90.0f * static_cast<float>(dx) / static_cast<float>(viewHeight);
    tilt -= 90.0f * static_cast<float>(dy) / static_cast<float>(viewHeight);
    // A restored workspace may bring any value; fmod keeps a huge one from looping for ever.
    pan = std::isfinite(pan) ? std::fmod(pan, 360.0f) : 0.0f;
    if (pan < 0.0f)
        pan += 360.0f;
    tilt = std::isfinite(tilt) ? std::clamp(tilt, -90.0f, 90.0f) : 0.0f;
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
    if (distance <= 0.0f)
        return;
    tilt = std::asin(std::clamp(v.y / distance, -1.0f, 1.0f)) * RadiansToDegrees;
    const float cosTilt = std::cos(tilt * DegreesToRadians);
    pan = cosTilt >= 0.001f
                  ? std::acos(std::clamp(v.z / (cosTilt * distance), -1.0f, 1.0f)) * RadiansToDegrees
                  : 0.0f;
    if (v.x > 0.0f)
        pan = 360.0f - pan;
}
