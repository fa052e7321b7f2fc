// The per-pixel standard deviation accumulator.
#include "render/StandardDeviation.h"

#include "app/NodeData.h"
#include "app/Preferences.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// sum[j] += values[j], four values at a time where the instruction set has them; each value gets the
// operations of the plain loop, so the results are the same.
void addInto(float* sum, const float* values, int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(sum + j, _mm_add_ps(_mm_loadu_ps(sum + j), _mm_loadu_ps(values + j)));
#endif
    for (; j < n; ++j)
        sum[j] += values[j];
}

// sum[j] += (values[j] - mean[j])^2, as addInto.
void addSquaredDifferenceInto(float* sum, const float* values, const float* mean, int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 4 <= n; j += 4) {
        const __m128 difference = _mm_sub_ps(_mm_loadu_ps(values + j), _mm_loadu_ps(mean + j));
        _mm_storeu_ps(sum + j, _mm_add_ps(_mm_loadu_ps(sum + j), _mm_mul_ps(difference, difference)));
    }
#endif
    for (; j < n; ++j) {
        const float difference = values[j] - mean[j];
        sum[j] += difference * difference;
    }
}

} // namespace

StandardDeviation::StandardDeviation(const NodeData* node)
    : m_node(node)
{}

void StandardDeviation::allocate()
{
    if (m_frames)
        return;
    m_frames = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(MaxFrames) * MaxValues);
    m_sigma = std::make_unique_for_overwrite<float[]>(MaxValues);
    m_mean = std::make_unique_for_overwrite<float[]>(MaxValues);
}

std::size_t StandardDeviation::heldBytes() const
{
    return m_frames ? (static_cast<std::size_t>(MaxFrames) + 2) * MaxValues * sizeof(float) : 0;
}

float* StandardDeviation::writeFrame()
{
    allocate();
    // The frames lie one after the other at the region's size, so that the passes over them read one block
    // rather than a page a frame. A region of another size starts the accumulation again (every change of
    // the region resets it anyway).
    const int n = std::max(valueCount(), 1);
    if (n != m_stride) {
        m_stride = n;
        resetRoi();
    }
    return frame(m_writeIndex);
}

int StandardDeviation::frameLimit()
{
    return std::clamp(Preferences::getSdNumFrames(), 1, MaxFrames);
}

int StandardDeviation::valueCount() const
{
    const NodeData::Roi& roi = m_node->roi;
    if (!roi.isValid())
        return 0;
    const long long count = (static_cast<long long>(roi.right) - roi.left + 1) *
                            (static_cast<long long>(roi.bottom) - roi.top + 1);
    return static_cast<int>(std::min<long long>(count, MaxValues));
}

void StandardDeviation::resetRoi()
{
    m_count = 0;
    m_writeIndex = 0;
}

void StandardDeviation::advance()
{
    const int limit = frameLimit();
    m_count = std::min(m_count.load() + 1, limit);
    ++m_writeIndex;
    if (m_writeIndex >= limit)
        m_writeIndex = 0;
}

void StandardDeviation::computeMean()
{
    const int n = valueCount();
    const int c = m_count;
    allocate();
    float* mean = m_mean.get();
    std::fill(mean, mean + n, 0.0f);
    for (int i = 0; i < c; ++i)
        addInto(mean, frame(i), n);
    if (c == 0 || n == 0) {
        m_average = 0.0f;
        return;
    }
    const float reciprocal = 1.0f / static_cast<float>(c);
    float total = 0.0f;
    for (int j = 0; j < n; ++j) {
        total += mean[j];
        mean[j] *= reciprocal;
    }
    m_average = total / (static_cast<float>(n) * static_cast<float>(c));
}

void StandardDeviation::compute()
{
    computeMean();
    const int n = valueCount();
    const int c = m_count;
    float* sigma = m_sigma.get();
    const float* mean = m_mean.get();
    std::fill(sigma, sigma + n, 0.0f);
    if (c <= 1)
        return;
    for (int i = 0; i < c; ++i)
        addSquaredDifferenceInto(sigma, frame(i), mean, n);
    const float reciprocal = 1.0f / static_cast<float>(c - 1);
    for (int j = 0; j < n; ++j)
        sigma[j] = std::sqrt(sigma[j] * reciprocal);
}
