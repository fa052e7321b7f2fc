// Per-pixel mean and sample standard deviation of a depth node's region of interest over its last frames.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

class NodeData;

// The ring of up to 100 frames of up to 640 x 480 values (about 123 MB) is allocated in one piece when the
// first frame is written, so a node whose deviation is never shown holds none of it, and nothing more is
// allocated while streaming. The frame count N is view2d/sdNumFrames, read at every advance and held to 1-100
// (a hand-edited store may hold anything). Threads: fed on the library's event thread and reset on the main
// thread, both under the session's palette lock; the accumulator has no lock of its own. The main window
// reads the average and the count without that lock, as it summarises a frame: they are atomic.
class StandardDeviation
{
public:
    static constexpr int MaxFrames = 100;
    static constexpr int MaxValues = 640 * 480;

    // The node's region of interest sets the number of values of each frame.
    explicit StandardDeviation(const NodeData* node);
    virtual ~StandardDeviation() = default;
    StandardDeviation(const StandardDeviation&) = delete;
    StandardDeviation& operator=(const StandardDeviation&) = delete;

    // Values per frame: the region's size, 0 without one, never above MaxValues.
    int valueCount() const;
    // The slot the caller writes the next frame into, valueCount() values row after row; a region of another
    // size than the stored frames' starts the accumulation again.
    float* writeFrame();

    void resetRoi();
    void advance();
    void computeMean();
    void compute();

    // Null until the first frame is written or computed.
    const float* getSigmaImage() const { return m_sigma.get(); }
    const float* getMean() const { return m_mean.get(); }
    // The bytes of the ring, the mean and the sigma image: 0 before the first use.
    std::size_t heldBytes() const;
    float getAverage() const { return m_average; }
    int getCount() const { return m_count; }

    // view2d/sdNumFrames held to 1-100.
    static int frameLimit();

private:
    float* frame(int index) const { return m_frames.get() + static_cast<std::size_t>(index) * m_stride; }
    void allocate();

    // Room for MaxFrames frames of MaxValues values; the stored frames lie one after the other.
    std::unique_ptr<float[]> m_frames;
    std::unique_ptr<float[]> m_sigma;
    std::unique_ptr<float[]> m_mean;
    std::atomic<float> m_average{0.0f};
    std::atomic<int> m_count{0};
    int m_writeIndex = 0;
    // Values a stored frame takes: the region's size when the frames were written.
    int m_stride = MaxValues;
    const NodeData* m_node;
};
