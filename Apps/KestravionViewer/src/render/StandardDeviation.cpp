// The per-pixel standard deviation accumulator.
#include "render/StandardDeviation.h"

#include "app/NodeData.h"
#include "app/Preferences.h"

#include <algorithm>
#include <cmath>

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
    for (int i = 0; i < c; ++i) {
        const float* values = frame(i);
        for (int j = 0; j < n; ++j)
            mean[j] += values[j];
    }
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
    for (int i = 0; i < c; ++i) {
        const float* values = frame(i);
        for (int j = 0; j < n; ++j) {
            const float difference = values[j] - mean[j];
            sigma[j] += difference * difference;
        }
    }
    const float reciprocal = 1.0f / static_cast<float>(c - 1);
    for (int j = 0; j < n; ++j)
        sigma[j] = std::sqrt(sigma[j] * reciprocal);
}
