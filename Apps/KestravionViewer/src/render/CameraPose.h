// The orbiting camera of a 3-D view: target, distance and angles, and the eye and screen axes they give.
#pragma once

#include <cmath>

// A point or direction in metres.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3 operator+(const Vector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vector3 operator-(const Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vector3 operator*(float factor) const { return {x * factor, y * factor, z * factor}; }
    float dot(const Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    Vector3 cross(const Vector3& other) const
    {
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }
    float length() const { return std::sqrt(dot(*this)); }
};

// Angles in degrees: tilt held to -90..90, pan to 0..360 by the mouse. A value, owned by its display widget.
struct CameraPose
{
    // The closest the eye comes to its target.
    static constexpr float MinimumDistance = 0.05f;
    static constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
    static constexpr float RadiansToDegrees = 57.29578f;

    float targetX = 0.0f;
    float targetY = 0.0f;
    float targetZ = 0.5f;
    float distance = 0.5f;
    float pan = 0.0f;
    float tilt = 0.0f;

    Vector3 target() const { return {targetX, targetY, targetZ}; }
    void setTarget(const Vector3& point)
    {
        targetX = point.x;
        targetY = point.y;
        targetZ = point.z;
    }

    // Where the eye looks: (-cos t sin p, sin t, cos t cos p).
    Vector3 viewDirection() const;
    Vector3 screenRight() const;
    Vector3 screenUp() const;
    Vector3 eyePosition() const { return target() - viewDirection() * distance; }

    // Turns the view by a mouse move of (dx, dy) pixels in a view of the given height.
    void orbit(int dx, int dy, int viewHeight);
    // Brings the distance nearer or farther, never below MinimumDistance.
    void dolly(float change);
    // Keeps the eye where it is and turns it towards the point.
    void lookFrom(const Vector3& eye, const Vector3& point);
    // A pose from the settings store or a saved workspace (edited by hand, perhaps): a value that is not a
    // number takes the fallback's, the angles are brought into range and the distance kept at the minimum or
    // above.
    static CameraPose normalised(const CameraPose& pose, const CameraPose& fallback);
};
