// The per-pixel ray tables: the lens model inverted for each pixel by damped Gauss-Newton steps.
#include "processing/projection/PixelRayTables.h"

#include <cmath>

namespace Kestravion::Calc {

namespace {

constexpr int s_maxIterations = 100;
constexpr double s_relativeImprovement = 1e-11;
constexpr double s_dampingShrink = 1.1;
constexpr double s_rayScale = 32768.0;

// Radial (three coefficients) and tangential (two) distortion of a normalised image point, in double.
struct Lens
{
    double k1, k2, k3, p1, p2;

    void distort(double x, double y, double& xd, double& yd) const
    {
        const double r2 = x * x + y * y;
        const double radial = 1.0 + k1 * r2 + k2 * r2 * r2 + k3 * r2 * r2 * r2;
        xd = x * radial + 2.0 * p1 * x * y + p2 * (r2 + 2.0 * x * x);
        yd = y * radial + p1 * (r2 + 2.0 * y * y) + 2.0 * p2 * x * y;
    }

    // The Jacobian of distort at (x, y); its two off-diagonal entries are equal.
    void jacobian(double x, double y, double& dxx, double& dxy, double& dyy) const
    {
        const double r2 = x * x + y * y;
        const double radial = 1.0 + k1 * r2 + k2 * r2 * r2 + k3 * r2 * r2 * r2;
        const double radialSlope = k1 + 2.0 * k2 * r2 + 3.0 * k3 * r2 * r2;
        dxx = radial + 2.0 * x * x * radialSlope + 2.0 * p1 * y + 6.0 * p2 * x;
        dxy = 2.0 * x * y * radialSlope + 2.0 * p1 * x + 2.0 * p2 * y;
        dyy = radial + 2.0 * y * y * radialSlope + 6.0 * p1 * y + 2.0 * p2 * x;
    }

    double residual(double targetX, double targetY, double x, double y, double& ex, double& ey) const
    {
        double xd, yd;
        distort(x, y, xd, yd);
        ex = targetX - xd;
        ey = targetY - yd;
        return std::sqrt(ex * ex + ey * ey);
    }

    // The undistorted point whose distortion is (targetX, targetY), by Levenberg-Marquardt from the target
    // itself. Stops when a step improves the residual by no more than a tiny fraction (a rejected step
    // improves nothing; a NaN residual compares false and stops too) or after the last iteration.
    void undistort(double targetX, double targetY, double& x, double& y) const
    {
        x = targetX;
        y = targetY;
        double lambda = 1.0;
        double ex, ey;
        double size = residual(targetX, targetY, x, y, ex, ey);
        for (int iteration = 0; iteration < s_maxIterations; ++iteration) {
            double jxx, jxy, jyy;
            jacobian(x, y, jxx, jxy, jyy);
            const double axx = jxx * jxx + jxy * jxy;
            const double axy = jxx * jxy + jxy * jyy;
            const double ayy = jxy * jxy + jyy * jyy;
            const double gx = jxx * ex + jxy * ey;
            const double gy = jxy * ex + jyy * ey;

            double newSize = size;
            double candidateEx = ex, candidateEy = ey;
            // The lighter damping first; only its success makes the damping lighter still.
            for (const bool lighter : {true, false}) {
                const double factor = lighter ? 1.0 + lambda / s_dampingShrink : 1.0 + lambda;
                const double dxx = axx * factor;
                const double dyy = ayy * factor;
                const double determinant = dxx * dyy - axy * axy;
                const double candidateX = x + (gx * dyy - axy * gy) / determinant;
                const double candidateY = y + (dxx * gy - axy * gx) / determinant;
                const double trialSize =
                        residual(targetX, targetY, candidateX, candidateY, candidateEx, candidateEy);
                if (trialSize < size) {
                    if (lighter)
                        lambda /= s_dampingShrink;
                    x = candidateX;
                    y = candidateY;
                    ex = candidateEx;
                    ey = candidateEy;
                    newSize = trialSize;
                    break;
                }
            }
            const bool improvedEnough = size - newSize > s_relativeImprovement * size;
            size = newSize;
            if (!improvedEnough)
                break;
        }
    }
};

} // namespace

void compute_undistorted_ray_tables(float* rayX, float* rayY, float* rayZ, float* rotatedX, float* rotatedY,
                                    float* rotatedZ, int width, int height,
                                    const StereoCameraParameters& parameters)
{
    if (width <= 0 || height <= 0)
        return;
    const IntrinsicParameters& depth = parameters.depthIntrinsics;
    const ExtrinsicParameters& r = parameters.extrinsics;
    const Lens lens{depth.k1, depth.k2, depth.k3, depth.p1, depth.p2};
    const double fx = depth.fx, fy = depth.fy, cx = depth.cx, cy = depth.cy;

    long index = 0;
    for (int v = 0; v < height; ++v) {
        for (int u = 0; u < width; ++u, ++index) {
            double x, y;
            lens.undistort((u - cx) / fx, (v - cy) / fy, x, y);
            const double scale = std::sqrt(x * x + y * y + 1.0) * s_rayScale;
            rayX[index] = static_cast<float>(x / scale);
            rayY[index] = static_cast<float>(y / scale);
            rayZ[index] = static_cast<float>(1.0 / scale);
            const float xf = static_cast<float>(x);
            const float yf = static_cast<float>(y);
            rotatedX[index] = r.r11 * xf + r.r12 * yf + r.r13;
            rotatedY[index] = r.r21 * xf + r.r22 * yf + r.r23;
            rotatedZ[index] = r.r31 * xf + r.r32 * yf + r.r33;
        }
    }
}

} // namespace Kestravion::Calc
