// The sample handlers on the emulated KV150 in a standalone context: the slots hold exactly the maps that the
// test's own handler, connected after the viewer's, sees in the same sample; a frozen display counts events
// and keeps its slots; a 10 x 5 region gives a 10 x 5 Depth Sigma slot; a region off the frame is clipped;
// the colour texture is the YUYV conversion of the map; audio columns follow the block's length; only
// displayed buffers get pictures, and a window opened while frozen gets the frozen frame's; a node
// removed while its sample is being raised is let go without a deadlock, and its later samples are ignored.
#include "DepthMapSwitches.h"
#include "ViewerTestSupport.h"

#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/KestravionThread.h"
#include "app/ViewerMetaTypes.h"
#include "render/DepthPalette.h"
#include "render/Texture.h"
#include "render/YuyvConversion.h"

#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

// Runs the main thread's events until the condition holds or 20 s have passed.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

template <typename T>
std::vector<unsigned char> bytesOf(const Pointer<T>& map)
{
    const T* data = map;
    if (!data)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return {bytes, bytes + sizeof(T) * static_cast<std::size_t>(map.size())};
}

// The test's own handlers, connected after the viewer's: on the event thread, right after the viewer's
// handler has filled the write slots from the same sample, each compares them with the sample's maps.
class SlotChecker
{
public:
    void depthSample(DepthNode node, DepthNode::NewSampleReceived2Data data)
    {
        if (KestravionSession::instance()->getStreamingState() != KestravionSession::Streaming)
            return;
        if (holdRaise.exchange(false))
            waitForRemovalInsideRaise();
        if (replayUnknown) {
            KestravionThread::instance()->onNewDepthSample(node, data);
            ++replayed;
            return;
        }
        // Only a sample the viewer stored: the state may change between its handler and this one.
        if (!advanced(depth->findBuffer(BufferType::Depth), lastDepthFrames))
            return;
        Depth::SampleData& sample = data.sampleData;
        const std::pair<BufferType, std::vector<unsigned char>> maps[] = {
                {BufferType::Phase, bytesOf(sample.getPhaseMap())},
                {BufferType::Confidence, bytesOf(sample.getConfidenceMap())},
                {BufferType::Depth, bytesOf(sample.getDepthMap())},
                {BufferType::DepthFloatingPoint, bytesOf(sample.getDepthMapFloatingPoint())},
                {BufferType::Vertices, bytesOf(sample.getVertices())},
                {BufferType::VerticesFloatingPoint, bytesOf(sample.getVerticesFloatingPoint())},
                {BufferType::Combined, bytesOf(sample.getPhaseMap())},
        };
        std::lock_guard lock(mutex);
        for (const auto& [type, bytes] : maps) {
            BufferData* buffer = depth->findBuffer(type);
            BufferData::Slot& slot = buffer->writingSlot();
            if (bytes.empty()) {
                missing.push_back(bufferTypeName(type).toStdString());
                continue;
            }
            if (buffer->noData || std::memcmp(slot.data, bytes.data(), bytes.size()) != 0 ||
                slot.timeOfCapture != static_cast<std::int64_t>(sample.getTimeOfCapture()))
                mismatches.push_back(bufferTypeName(type).toStdString());
        }
        // The handler makes the pictures of the displayed buffers only.
        for (BufferData* buffer : depth->buffers)
            if (!buffer->noData && buffer->writingSlot().textureCurrent != buffer->displayed)
                pictureMismatches.push_back(bufferTypeName(buffer->type).toStdString());
        BufferData* sigma = depth->findBuffer(BufferType::DepthSigma);
        sigmaSizes.push_back({sigma->writingSlot().width, sigma->writingSlot().height, sigma->noData.load()});
        ++depthSamples;
    }

    void colorSample(ColorNode, ColorNode::NewSampleReceived2Data data)
    {
        if (KestravionSession::instance()->getStreamingState() != KestravionSession::Streaming)
            return;
        if (!advanced(color->findBuffer(BufferType::Color), lastColorFrames))
            return;
        Color::SampleData& sample = data.sampleData;
        const std::vector<unsigned char> map = bytesOf(sample.getColorMap());
        BufferData::Slot& slot = color->findBuffer(BufferType::Color)->writingSlot();
        const int pixels = slot.width * slot.height;
        std::vector<unsigned char> expected(static_cast<std::size_t>(pixels) * 3);
        if (map.size() >= static_cast<std::size_t>(pixels) * 2)
            yuyvToBgr(expected.data(), map.data(), pixels);
        std::lock_guard lock(mutex);
        if (map.empty() || std::memcmp(slot.texture.pixels(), expected.data(), expected.size()) != 0)
            mismatches.push_back("Color");
        ++colorSamples;
    }

    void audioSample(AudioNode, AudioNode::NewSampleReceived2Data data)
    {
        if (KestravionSession::instance()->getStreamingState() != KestravionSession::Streaming)
            return;
        Audio::SampleData& sample = data.sampleData;
        const auto configuration = sample.getCaptureConfiguration();
        const long long frames = static_cast<long long>(sample.getAudioData().size()) /
                                 (configuration.channels * configuration.bitsPerSample / 8);
        BufferData* buffer = audio->findBuffer(BufferType::Audio);
        if (!advanced(buffer, lastAudioFrames))
            return;
        const int columns = (buffer->writingSlot().texture.writeColumn() -
                             buffer->slot(1 - buffer->writeSlot).texture.writeColumn() + 1280) %
                            1280;
        std::lock_guard lock(mutex);
        audioColumns.push_back({frames * 1280 / configuration.sampleRate, columns});
        ++audioSamples;
    }

    // Still inside the library's raise of this sample (whose lock a disconnect waits for), asks for the
    // lists until the main thread has taken a node off them, as the viewer's handler does for every sample.
    void waitForRemovalInsideRaise()
    {
        KestravionSession* session = KestravionSession::instance();
        const unsigned int listed = session->getNodeCount();
        insideRaise = true;
        QElapsedTimer clock;
        clock.start();
        while (session->getNodeCount() == listed && clock.elapsed() < 20000)
            std::this_thread::yield();
        removalSeenInsideRaise = session->getNodeCount() < listed;
    }

    // Whether the viewer stored a frame in the buffer since the last look.
    static bool advanced(BufferData* buffer, int& last)
    {
        const int frames = buffer->frameCount;
        const bool stored = frames != last;
        last = frames;
        return stored;
    }

    struct SigmaSize
    {
        int width;
        int height;
        bool noData;
    };

    DepthNodeData* depth = nullptr;
    ColorNodeData* color = nullptr;
    AudioNodeData* audio = nullptr;
    std::mutex mutex;
    std::vector<std::string> mismatches;
    std::vector<std::string> missing;
    std::vector<std::string> pictureMismatches;
    std::vector<SigmaSize> sigmaSizes;
    std::vector<std::pair<long long, int>> audioColumns;
    std::atomic<int> depthSamples = 0;
    std::atomic<int> colorSamples = 0;
    std::atomic<int> audioSamples = 0;
    std::atomic<bool> replayUnknown = false;
    std::atomic<bool> holdRaise = false;
    std::atomic<bool> insideRaise = false;
    std::atomic<bool> removalSeenInsideRaise = false;
    std::atomic<int> replayed = 0;
    int lastDepthFrames = 0;
    int lastColorFrames = 0;
    int lastAudioFrames = 0;
};

SlotChecker checker;

// The event API takes ownership of the handler it is given.
template <typename Handler, typename Method>
Handler* checkerHandler(Method method)
{
    return std::make_unique<Handler>(&checker, method).release();
}

template <typename Data, typename Configuration, typename Handle>
Data* makeNode(DeviceData* device, Handle handle, std::vector<BufferType> types)
{
    auto* node = RefCounted::create<Data>(Node(handle), device, std::vector<PropertyBase>{}, nullptr,
                                          std::make_unique<Configuration>(handle.getConfiguration()));
    for (BufferType type : types)
        node->addBuffer(RefCounted::create<BufferData>(node, type));
    return node;
}

class SampleHandlersTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        viewerTestApplication();
        useScratchSettings();
        registerViewerMetaTypes();
        initYuvTables();
        KestravionSession::setStandalone(true);
        session = KestravionSession::instance();
        KestravionThread* thread = KestravionThread::instance();
        QObject::connect(thread, &KestravionThread::deviceConnected,
                         [](Device device) { announced.push_back("device " + device.getSerialNumber()); });
        QObject::connect(thread, &KestravionThread::nodeConnected, [](Device device, Node node) {
            arrived.push_back({device, node});
            const char* kind = node.is<DepthNode>()   ? "depth"
                               : node.is<ColorNode>() ? "color"
                               : node.is<AudioNode>() ? "audio"
                                                      : "other";
            announced.push_back(std::string(kind) + " of " + device.getSerialNumber());
        });
        QObject::connect(thread, &KestravionThread::quitQApplication, [] { ++quitRequests; });
        thread->start();
        ASSERT_TRUE(waitFor([] { return arrived.size() >= 3; })) << arrived.size() << " nodes";
        buildItems();
        ASSERT_NO_FATAL_FAILURE(startStreaming());
    }

    static void TearDownTestSuite()
    {
        KestravionThread* thread = KestravionThread::instance();
        thread->on_aboutToQuitApplication();
        thread->wait();
        QCoreApplication::processEvents();
        // A quit of the user's never asks the application to quit again.
        EXPECT_EQ(quitRequests, 0);
        if (removedDepth)
            removedDepth->unref();
        KestravionThread::destroyInstance();
        KestravionSession::destroyInstance();
    }

    static void buildItems()
    {
        Device device = arrived.front().first;
        auto* deviceItem = RefCounted::create<DeviceData>(device, std::vector<PropertyBase>{});
        session->appendDevice(deviceItem);
        for (auto& [owner, node] : arrived) {
            if (node.is<DepthNode>()) {
                DepthNode depth = node.as<DepthNode>();
                auto* item = RefCounted::create<DepthNodeData>(
                        node, deviceItem, std::vector<PropertyBase>{}, nullptr,
                        std::make_unique<DepthNode::Configuration>(depth.getConfiguration()),
                        depth.getRange());
                for (int type = 1; type <= 10; ++type)
                    item->addBuffer(RefCounted::create<BufferData>(item, static_cast<BufferType>(type)));
                checker.depth = item;
                session->appendNode(item);
            } else if (node.is<ColorNode>()) {
                checker.color = makeNode<ColorNodeData, ColorNode::Configuration>(
                        deviceItem, node.as<ColorNode>(), {BufferType::Color});
                session->appendNode(checker.color);
            } else if (node.is<AudioNode>()) {
                checker.audio = makeNode<AudioNodeData, AudioNode::Configuration>(
                        deviceItem, node.as<AudioNode>(), {BufferType::Audio});
                session->appendNode(checker.audio);
            }
        }
    }

    static void startStreaming()
    {
        ASSERT_TRUE(checker.depth && checker.color && checker.audio);
        DepthNode depth = checker.depth->node.as<DepthNode>();
        enableViewerDepthMaps(depth);
        checker.color->node.as<ColorNode>().setEnableColorMap(true);
        {
            Utils::Threading::AutoLock lock(session->paletteMutex());
            checker.depth->roi = {3, 2, 12, 6};
        }
        // Only the Depth buffer is displayed; every buffer of the node is filled all the same.
        session->addBuffer(checker.depth->findBuffer(BufferType::Depth));
        session->addBuffer(checker.color->findBuffer(BufferType::Color));
        session->addBuffer(checker.audio->findBuffer(BufferType::Audio));
        depth.newSampleReceived2Event().connect(
                checkerHandler<MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, SlotChecker>>(
                        &SlotChecker::depthSample));
        checker.color->node.as<ColorNode>().newSampleReceived2Event().connect(
                checkerHandler<MethodHandler<ColorNode, ColorNode::NewSampleReceived2Data, SlotChecker>>(
                        &SlotChecker::colorSample));
        checker.audio->node.as<AudioNode>().newSampleReceived2Event().connect(
                checkerHandler<MethodHandler<AudioNode, AudioNode::NewSampleReceived2Data, SlotChecker>>(
                        &SlotChecker::audioSample));
        for (NodeData* node : {static_cast<NodeData*>(checker.depth), static_cast<NodeData*>(checker.color),
                               static_cast<NodeData*>(checker.audio)}) {
            session->registerNode(node, true);
            ASSERT_TRUE(node->registered);
        }
        session->startStreaming();
        ASSERT_EQ(session->getStreamingState(), KestravionSession::Streaming);
    }

    static inline KestravionSession* session = nullptr;
    // The item a case removed from the session, held until the loop has ended.
    static inline NodeData* removedDepth = nullptr;
    static inline std::vector<std::pair<Device, Node>> arrived;
    static inline std::vector<std::string> announced;
    static inline int quitRequests = 0;
};

TEST_F(SampleHandlersTest, ArrivalAnnouncesTheCameraThenItsThreeNodes)
{
    ASSERT_EQ(announced.size(), 4u);
    const std::string serial = arrived.front().first.getSerialNumber();
    EXPECT_EQ(announced.front(), "device " + serial);
    std::vector<std::string> nodes(announced.begin() + 1, announced.end());
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(nodes,
              (std::vector<std::string>{"audio of " + serial, "color of " + serial, "depth of " + serial}));
}

TEST_F(SampleHandlersTest, SlotsHoldTheMapsOfTheSample)
{
    ASSERT_TRUE(waitFor([] { return checker.depthSamples >= 10 && checker.colorSamples >= 5; }));
    std::lock_guard lock(checker.mutex);
    EXPECT_TRUE(checker.mismatches.empty()) << checker.mismatches.front();
    EXPECT_TRUE(checker.missing.empty()) << checker.missing.front() << " never came";
    EXPECT_TRUE(checker.pictureMismatches.empty()) << checker.pictureMismatches.front();
    EXPECT_GT(checker.depth->findBuffer(BufferType::Depth)->frameCount, 0);
    EXPECT_GT(checker.depth->findBuffer(BufferType::Uv)->frameCount + checker.depth->eventCount, 0);
    EXPECT_TRUE(checker.depth->hasSamples);
}

TEST_F(SampleHandlersTest, RegionOfTenByFiveGivesADepthSigmaSlotOfTwoHundredBytes)
{
    ASSERT_TRUE(waitFor([] { return checker.depthSamples >= 3; }));
    std::lock_guard lock(checker.mutex);
    ASSERT_FALSE(checker.sigmaSizes.empty());
    for (const SlotChecker::SigmaSize& size : checker.sigmaSizes) {
        EXPECT_EQ(size.width, 10);
        EXPECT_EQ(size.height, 5);
        EXPECT_FALSE(size.noData);
        EXPECT_EQ(4 * size.width * size.height, 200);
    }
    EXPECT_GE(checker.depth->depthDeviation.getCount(), 2);
}

TEST_F(SampleHandlersTest, RegionOffTheFrameIsClippedAndNoRegionIsNoData)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    FrameFormat_toResolution(checker.depth->currentConfiguration->frameFormat, &width, &height);
    const struct
    {
        NodeData::Roi roi;
        int width;
        int height;
        bool noData;
    } cases[] = {
            {{width - 4, height - 3, width + 50, height + 90}, 4, 3, false},
            {{-20, -20, 1, 0}, 2, 1, false},
            {{width + 1, 0, width + 9, 4}, width, height, true},
            {{0, 0, -1, -1}, width, height, true},
    };
    for (const auto& c : cases) {
        {
            Utils::Threading::AutoLock lock(session->paletteMutex());
            checker.depth->roi = c.roi;
        }
        std::size_t seen = 0;
        {
            std::lock_guard lock(checker.mutex);
            seen = checker.sigmaSizes.size();
        }
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(checker.mutex);
            return checker.sigmaSizes.size() >= seen + 2;
        }));
        std::lock_guard lock(checker.mutex);
        const SlotChecker::SigmaSize& last = checker.sigmaSizes.back();
        EXPECT_EQ(last.noData, c.noData) << c.roi.left << "," << c.roi.top;
        if (!c.noData) {
            EXPECT_EQ(last.width, c.width) << c.roi.left << "," << c.roi.top;
            EXPECT_EQ(last.height, c.height) << c.roi.left << "," << c.roi.top;
        }
    }
    Utils::Threading::AutoLock lock(session->paletteMutex());
    checker.depth->roi = {3, 2, 12, 6};
}

TEST_F(SampleHandlersTest, AudioBlockOfATwentiethOfASecondDrawsSixtyFourColumns)
{
    ASSERT_TRUE(waitFor([] { return checker.audioSamples >= 5; }));
    std::lock_guard lock(checker.mutex);
    ASSERT_FALSE(checker.audioColumns.empty());
    // The emulated microphone delivers blocks of a twentieth of a second, 64 of the 1280 columns a second;
    // on a loaded machine a read may return a shorter block, which draws its own share of columns.
    int fullBlocks = 0;
    for (const auto& [expected, advanced] : checker.audioColumns) {
        EXPECT_EQ(advanced, expected);
        EXPECT_LE(expected, 64);
        fullBlocks += expected == 64;
    }
    EXPECT_GT(fullBlocks, 0);
}

TEST_F(SampleHandlersTest, FrozenDisplayCountsEventsAndKeepsItsSlots)
{
    ASSERT_TRUE(waitFor([] { return checker.depthSamples >= 2; }));
    session->pauseStreaming();
    BufferData* buffer = checker.depth->findBuffer(BufferType::Depth);
    // Whatever was being stored when the state changed has finished once another event is counted.
    const int events = checker.depth->eventCount;
    ASSERT_TRUE(waitFor([&] { return checker.depth->eventCount >= events + 1; }));
    const int frames = buffer->frameCount;
    const std::vector<unsigned char> kept(buffer->slot(0).data, buffer->slot(0).data + buffer->slot(0).size);
    const int writeSlot = buffer->writeSlot;
    const int counted = checker.depth->eventCount;
    ASSERT_TRUE(waitFor([&] { return checker.depth->eventCount >= counted + 5; }));
    EXPECT_EQ(buffer->frameCount, frames);
    EXPECT_EQ(buffer->writeSlot, writeSlot);
    EXPECT_EQ(std::memcmp(kept.data(), buffer->slot(0).data, kept.size()), 0);
    session->startStreaming();
    ASSERT_TRUE(waitFor([&] { return buffer->frameCount > frames; }));
}

// A window opened on a hidden buffer while frozen shows the frozen frame: its picture is made from the
// slot's data then, as the test's own conversion of the same data makes it.
TEST_F(SampleHandlersTest, WindowOpenedWhileFrozenShowsThePictureOfTheFrozenFrame)
{
    using Convert = std::function<void(Texture&, const unsigned char*, const DepthPalette&, float)>;
    const auto u16 = [](const unsigned char* data) { return reinterpret_cast<const std::uint16_t*>(data); };
    const auto f32 = [](const unsigned char* data) { return reinterpret_cast<const float*>(data); };
    BufferData* confidence = checker.depth->findBuffer(BufferType::Confidence);
    const struct
    {
        BufferType type;
        Convert convert;
    } cases[] = {
            {BufferType::Phase,
             [&](Texture& t, auto data, auto& p, float) { t.fromDepthLinear(u16(data), p); }},
            {BufferType::Confidence,
             [&](Texture& t, auto data, auto& p, float) { t.fromDepthLinear(u16(data), p); }},
            {BufferType::DepthFloatingPoint,
             [&](Texture& t, auto data, auto& p, float r) { t.fromFloatScaled(f32(data), p, r); }},
            {BufferType::DepthSigma,
             [&](Texture& t, auto data, auto& p, float r) { t.fromFloatLinear(f32(data), p, r); }},
            {BufferType::ConfidenceSigma,
             [&](Texture& t, auto data, auto& p, float) { t.fromFloatDirect(f32(data), p); }},
            {BufferType::Combined,
             [&](Texture& t, auto data, auto& p, float) {
                 t.fromDepthWithConfidence(u16(data), u16(confidence->displayedSlot().data), p);
             }},
            {BufferType::Vertices, nullptr},
            {BufferType::VerticesFloatingPoint, nullptr},
    };
    // Both slots hold samples of the suite's region.
    const int stored = checker.depthSamples;
    ASSERT_TRUE(waitFor([&] { return checker.depthSamples >= stored + 2; }));
    session->pauseStreaming();
    const int events = checker.depth->eventCount;
    ASSERT_TRUE(waitFor([&] { return checker.depth->eventCount >= events + 1; }));
    std::unique_ptr<DepthPalette> palette;
    {
        Utils::Threading::AutoLock lock(session->paletteMutex());
        palette = std::make_unique<DepthPalette>(session->getPalette());
    }
    for (const auto& c : cases) {
        const std::string name = bufferTypeName(c.type).toStdString();
        BufferData* buffer = checker.depth->findBuffer(c.type);
        ASSERT_FALSE(buffer->displayed) << name;
        BufferData::Slot& slot = buffer->displayedSlot();
        ASSERT_FALSE(buffer->noData) << name;
        EXPECT_FALSE(slot.textureCurrent) << name;
        session->addBuffer(buffer);
        EXPECT_TRUE(buffer->displayed) << name;
        EXPECT_TRUE(slot.textureCurrent) << name;
        if (c.convert) {
            Texture expected;
            expected.setSize(slot.width, slot.height);
            c.convert(expected, slot.data, *palette, checker.depth->range);
            const std::size_t bytes = 4 * static_cast<std::size_t>(slot.width) * slot.height;
            EXPECT_EQ(std::memcmp(slot.texture.pixels(), expected.pixels(), bytes), 0) << name;
        }
        session->removeBuffer(buffer);
        EXPECT_FALSE(buffer->displayed) << name;
    }
    session->startStreaming();
}

// The node goes while a raise of its sample event runs and a handler inside it asks for the lists: the
// removal must not hold them while it disconnects the viewer's handler (which waits for that raise).
TEST_F(SampleHandlersTest, NodeRemovedWhileItsSampleIsRaisedIsIgnoredAfterwards)
{
    NodeData* depth = checker.depth;
    depth->ref();
    removedDepth = depth;
    checker.replayUnknown = true;
    checker.holdRaise = true;
    ASSERT_TRUE(waitFor([] { return checker.insideRaise.load(); }));
    session->removeNode(depth);
    EXPECT_TRUE(checker.removalSeenInsideRaise);
    EXPECT_EQ(session->findNode(depth->node), nullptr);
    const int events = depth->eventCount;
    ASSERT_TRUE(waitFor([] { return checker.replayed >= 3; }));
    EXPECT_EQ(depth->eventCount, events);
    EXPECT_EQ(depth->subscriberCount, 0);
    EXPECT_FALSE(depth->findBuffer(BufferType::Depth)->displayed);
    // The test's handler keeps replaying into the removed item, which the suite holds to the end.
}

} // namespace
} // namespace Kestravion::Test
