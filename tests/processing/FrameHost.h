// A data processor's host without a node server, for the processors' tests and benchmarks: the test hands
// it frames of real bytes and plays each context's turn as a node's dispatch does.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "processing/DataProcessor.h"
#include "processing/ProcessorHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// A context of the tests: the host keys its entry by the context's address, as a node keys its contexts.
struct FrameContext
{};

// offer() plays the streamer: the frame becomes the newest one (an unclaimed older one goes back to the
// free frames) and every context gets its event. dispatch() plays one turn of a context's dispatch: the
// processor chooses the context's buffer, the context claims the newest frame or else, when it has not had
// that frame yet, the host's last-sample record, the processor converts it into the context's record, and
// the frame's use goes back. Counting on the frames is the host's own, so that a frame given back twice or
// never shows in returnedTwice() and freeSampleCount(). The depth frames' reports are recorded; a test may
// answer the two configuration reports (on the converting thread, as a node does) through its hooks.
//
// Threads: a turn holds the host's lock, as a dispatch holds its node's data-buffer lock; the processor's
// calls of the host take it too, so other threads may offer frames and configure the processor meanwhile.
class FrameHost : public Calc::ProcessorHost
{
public:
    static constexpr int samples = 4;

    using ProcessorMaker = std::function<std::unique_ptr<Calc::DataProcessor>(Calc::ProcessorHost&)>;
    using RecordMaker = std::function<Calc::DataBuffer*()>;

    struct Reports
    {
        std::vector<int> onTheFlyConfigurations;
        std::vector<int> sectionUIDs;
        std::vector<SensorValueArray> sensorValues;
        std::vector<int> imuFirmwareVersions;
        std::vector<std::vector<std::uint32_t>> ledColors;
        std::vector<std::vector<Meta::ButtonData>> buttons;
    };

    // No processor: a host that is never called (the scratch owners of the steps' own tests).
    FrameHost() = default;
    // The processor is made on this host, its pool of count buffers of bufferSize bytes; each frame holds
    // rawCapacity bytes; each context's record comes from makeRecord.
    FrameHost(const ProcessorMaker& make, RecordMaker makeRecord, int rawCapacity, int count, int bufferSize)
        : m_makeRecord(std::move(makeRecord))
    {
        for (int index = 0; index < samples; ++index) {
            m_frames.push_back(std::make_unique<Frame>());
            m_frames.back()->raw.resize(static_cast<std::size_t>(rawCapacity));
            m_free.push_back(m_frames.back().get());
        }
        m_processor = make(*this);
        m_processor->allocateBuffers(count, bufferSize);
    }

    Calc::DataProcessor& processor() { return *m_processor; }

    // The context takes the host's frames from now on, with a new output record.
    void addContext(const FrameContext& context)
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        Entry& entry = m_entries[&context];
        entry = Entry{};
        entry.record.reset(m_makeRecord ? m_makeRecord() : nullptr);
    }
    // The context's output record; null for a context without one.
    Calc::DataBuffer* record(const FrameContext& context) { return getOutputRecord(&context); }

    // A new frame of these bytes (cut to the frame's capacity; none copied for null bytes), whose data size
    // is size, arriving at frameCounter * 1000 µs; false when every frame is taken.
    bool offer(const unsigned char* bytes, std::size_t size, int frameCounter)
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        if (m_newest) {
            m_newest->references = 0;
            m_free.push_back(std::exchange(m_newest, nullptr));
        }
        if (m_free.empty())
            return false;
        Frame* frame = m_free.back();
        m_free.pop_back();
        frame->references = 1;
        if (bytes)
            std::memcpy(frame->raw.data(), bytes, std::min(size, frame->raw.size()));
        frame->dataSize = static_cast<int>(size);
        frame->frameCounter = frameCounter;
        frame->timeOfArrival = std::int64_t{frameCounter} * 1000;
        frame->timeOfCapture = frame->timeOfArrival + 1;
        frame->notReady = false;
        frame->processed = false;
        frame->complete = true;
        m_newest = frame;
        for (auto& [key, entry] : m_entries) {
            entry.eventPending = true;
            entry.eventTime = frame->timeOfArrival;
        }
        return true;
    }
    bool offer(const std::vector<unsigned char>& bytes, int frameCounter)
    {
        return offer(bytes.data(), bytes.size(), frameCounter);
    }

    // One turn of the context; false when it had no frame to take (no new event, or nothing to claim).
    // processed, when given, is what the processor says of its conversion.
    bool dispatch(const FrameContext& context, bool* processed = nullptr)
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        const auto found = m_entries.find(&context);
        if (found == m_entries.end())
            return false;
        Entry& entry = found->second;
        m_selected = &context;
        const struct Deselect
        {
            Calc::ContextKey& selected;
            ~Deselect() { selected = nullptr; }
        } deselect{m_selected};
        m_processor->selectContextBuffer(&context);
        if (!entry.eventPending)
            return false;
        entry.eventPending = false;
        Frame* frame = std::exchange(m_newest, nullptr);
        if (!frame) {
            if (!m_last || m_last->frameCounter == entry.lastFrameCounter ||
                m_last->timeOfArrival < entry.eventTime || m_last->notReady)
                return false;
            frame = m_last.get();
        }
        frame->processed = false;
        if (frame->dataSize == 0) {
            giveBack(*frame);
            return false;
        }
        const int frameCounter = frame->frameCounter;
        const bool notReady = frame->notReady;
        Calc::RawFrame view = viewOf(*frame);
        try {
            m_processor->processFrame(entry.record.get(), view, processed);
        } catch (...) {
            takeBack(*frame, view);
            giveBack(*frame);
            throw;
        }
        takeBack(*frame, view);
        giveBack(*frame);
        if (!notReady)
            entry.lastFrameCounter = frameCounter;
        return true;
    }

    // Frames free or waiting as the newest: all of them once every context is done.
    int freeSampleCount()
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        return static_cast<int>(m_free.size()) + (m_newest ? 1 : 0);
    }
    int returnedTwice()
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        return m_returnedTwice;
    }

    const Reports& reports() const { return m_reports; }
    std::function<void(std::uint8_t)> onTheFly;
    std::function<void(std::uint16_t)> onSectionUID;

    // ProcessorHost.
    int getSelectedBufferIndex(Calc::ContextKey context) override
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        const Entry* entry = find(context);
        return entry ? entry->selected : -1;
    }
    void setSelectedBufferIndex(Calc::ContextKey context, int index) override
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        if (Entry* entry = find(context))
            entry->selected = index;
    }
    void setHeldBufferIndex(Calc::ContextKey context, int index) override
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        if (Entry* entry = find(context))
            entry->held = index;
    }
    Calc::DataBuffer* getOutputRecord(Calc::ContextKey context) override
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        Entry* entry = find(context);
        return entry ? entry->record.get() : nullptr;
    }
    bool recordLastSample(const Calc::RawFrame& view) override
    {
        Utils::Threading::RecursiveAutoLock lock(m_lock);
        if (!m_last)
            m_last = std::make_unique<Frame>();
        Frame& last = *m_last;
        last.dataSize = view.getDataSize();
        last.frameCounter = view.getFrameCounter();
        last.timeOfArrival = view.getTimeOfArrival();
        last.timeOfCapture = view.getTimeOfCapture();
        last.outputBufferIndex = view.getOutputBufferIndex();
        last.metadata = view.getMetadata();
        last.sensorValues = view.getSensorValues();
        last.complete = view.isComplete();
        last.processed = false;
        last.notReady = false;
        return view.isComplete();
    }
    void applyOnTheFlyConfiguration(std::uint8_t id) override
    {
        m_reports.onTheFlyConfigurations.push_back(id);
        if (onTheFly)
            onTheFly(id);
    }
    void selectConfigurationBySectionUID(std::uint16_t uid) override
    {
        m_reports.sectionUIDs.push_back(uid);
        if (onSectionUID)
            onSectionUID(uid);
    }
    void updateSensorValues(const SensorValueArray& values) override
    {
        m_reports.sensorValues.push_back(values);
    }
    void setImuFwVersion(std::uint8_t version) override { m_reports.imuFirmwareVersions.push_back(version); }
    void setImuLedsColor(std::vector<std::uint32_t> colors) override
    {
        m_reports.ledColors.push_back(std::move(colors));
    }
    void updateButtons(std::vector<Meta::ButtonData> buttons, std::int64_t) override
    {
        m_reports.buttons.push_back(std::move(buttons));
    }

private:
    // A frame of the host, or its last-sample record (which has no raw bytes and is never counted).
    struct Frame
    {
        std::vector<unsigned char> raw;
        int dataSize = 0;
        int frameCounter = 0;
        std::int64_t timeOfArrival = 0;
        std::int64_t timeOfCapture = 0;
        int outputBufferIndex = -1;
        Meta::Metadata metadata;
        SensorValueArray sensorValues;
        bool complete = true;
        bool processed = false;
        bool notReady = false;
        int references = 0;
    };
    struct Entry
    {
        int selected = -1;
        int held = -1;
        int lastFrameCounter = 0;
        bool eventPending = false;
        std::int64_t eventTime = 0;
        std::unique_ptr<Calc::DataBuffer> record;
    };

    Entry* find(Calc::ContextKey context) KESTRAVION_REQUIRES(m_lock)
    {
        const auto found = m_entries.find(context ? context : m_selected);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    static Calc::RawFrame viewOf(Frame& frame)
    {
        Calc::RawFrame::Fields fields;
        fields.rawData = frame.raw.empty() ? nullptr : frame.raw.data();
        fields.rawDataSize = static_cast<int>(frame.raw.size());
        fields.dataSize = frame.dataSize;
        fields.frameCounter = frame.frameCounter;
        fields.timeOfCapture = frame.timeOfCapture;
        fields.timeOfArrival = frame.timeOfArrival;
        fields.outputBufferIndex = frame.outputBufferIndex;
        fields.sensorValues = &frame.sensorValues;
        fields.metadata = &frame.metadata;
        fields.complete = frame.complete;
        fields.processed = frame.processed;
        return Calc::RawFrame(fields);
    }
    static void takeBack(Frame& frame, const Calc::RawFrame& view)
    {
        frame.dataSize = view.getDataSize();
        frame.complete = view.isComplete();
        frame.processed = view.isProcessed();
    }
    void giveBack(Frame& frame) KESTRAVION_REQUIRES(m_lock)
    {
        if (&frame == m_last.get())
            return;
        if (frame.references <= 0) {
            ++m_returnedTwice;
            return;
        }
        if (--frame.references == 0)
            m_free.push_back(&frame);
    }

    RecordMaker m_makeRecord;
    std::unique_ptr<Calc::DataProcessor> m_processor;
    Utils::Threading::RecursiveMutex m_lock;
    std::vector<std::unique_ptr<Frame>> m_frames;
    std::vector<Frame*> m_free KESTRAVION_GUARDED_BY(m_lock);
    Frame* m_newest KESTRAVION_GUARDED_BY(m_lock) = nullptr;
    int m_returnedTwice KESTRAVION_GUARDED_BY(m_lock) = 0;
    std::unique_ptr<Frame> m_last KESTRAVION_GUARDED_BY(m_lock);
    std::map<Calc::ContextKey, Entry> m_entries KESTRAVION_GUARDED_BY(m_lock);
    Calc::ContextKey m_selected KESTRAVION_GUARDED_BY(m_lock) = nullptr;
    Reports m_reports;
};

} // namespace Kestravion::Test
