// The FX2 back end streaming from the emulated board: the frames of a 60 fps run through a pause and a
// resume, a raw payload without a configuration, incomplete transfers, transfers the kernel refuses to
// submit, and an unplug mid-stream.
#include "plugins/backends/fx2/Fx2FrameLayout.h"
#include "support/WarningLog.h"
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace Kestravion::Test {
namespace {

using Fault = CameraModel::FX2BoardModel::Fault;

// Frames come only from the last bulk IN endpoint of the board's two (the first never sends), so every
// delivered frame also shows that the back end took the last one.
TEST_F(Fx2BoardTest, ThreeHundredFramesAt60FpsSurviveAPauseAndResume)
{
    IO::VideoDeviceProxy& proxy = board();
    proxy.enableStreaming(i8iqConfiguration(60));
    std::vector<uint8_t> frame(qvgaI8iqBytes);
    uint32_t previous = 0;
    int delivered = 0;
    for (int i = 0; i < 300; ++i) {
        if (i == 150) {
            proxy.pauseStreaming();
            proxy.resumeStreaming();
        }
        int bytes = 0;
        ASSERT_EQ(readFrame(frame, bytes), 1) << "frame " << i;
        ASSERT_EQ(bytes, qvgaI8iqBytes);
        const uint32_t number = frameNumber(frame);
        EXPECT_TRUE(i == 0 || number > previous) << number << " after " << previous;
        EXPECT_EQ(frame[100], static_cast<uint8_t>(100 + number));
        previous = number;
        ++delivered;
    }
    EXPECT_EQ(delivered, 300);
    proxy.disableStreaming(true);
}

TEST_F(Fx2BoardTest, WithoutAConfigurationTheRawPayloadSizeStreams)
{
    IO::VideoDeviceProxy& proxy = board();
    proxy.setRawPayloadSizePerFrame(4096);
    proxy.enableStreaming(Utils::SmartPtr<DepthBaseConfiguration>());
    std::vector<uint8_t> frame(8192);
    int bytes = 0;
    EXPECT_EQ(readFrame(frame, bytes), 1);
    EXPECT_EQ(bytes, 4096);
}

TEST_F(Fx2BoardTest, IncompleteTransfersGiveNoFrame)
{
    for (const Fault fault : {Fault::ShortIn, Fault::ZeroLengthIn}) {
        IO::VideoDeviceProxy& proxy = board();
        setFault(fault);
        proxy.enableStreaming(i8iqConfiguration(60));
        std::vector<uint8_t> frame(qvgaI8iqBytes);
        int bytes = -1;
        EXPECT_EQ(readFrame(frame, bytes, 10), 0) << static_cast<int>(fault);
        EXPECT_EQ(bytes, 0);
        TearDown();
    }
}

// The board's index among the rig's devices, where its refused submissions are set.
constexpr std::size_t boardDevice = 0;

// The board streaming 60 frames a second, its first frame read, with the kernel refusing the submissions of
// its frame transfers as often as a case asks; no refusal is left over for the next case.
class Fx2RefusedSubmissionTest : public Fx2BoardTest
{
protected:
    void SetUp() override
    {
        Fx2BoardTest::SetUp();
        IO::VideoDeviceProxy& proxy = board();
        proxy.enableStreaming(i8iqConfiguration(60));
        ASSERT_EQ(read(), 1);
    }

    void TearDown() override
    {
        refuse(0);
        Fx2BoardTest::TearDown();
    }

    void refuse(int submissions) { m_control->failIoctl(boardDevice, USBDEVFS_SUBMITURB, EIO, submissions); }
    int refusalsLeft() const { return m_control->ioctlFailuresLeft(boardDevice, USBDEVFS_SUBMITURB); }
    int read(int tries = 20)
    {
        int bytes = 0;
        return readFrame(m_frame, bytes, tries);
    }

    int logged(const std::string& text) const
    {
        int lines = 0;
        for (const LogEntry& entry : m_log.entries())
            lines += entry.text.rfind(text, 0) == 0 ? 1 : 0;
        return lines;
    }

private:
    const WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    const std::unique_ptr<Emulation::ControlArea> m_control = Emulation::ControlArea::fromEnvironment();
    std::vector<uint8_t> m_frame = std::vector<uint8_t>(qvgaI8iqBytes);
};

// More refused submissions than the back end has transfers lose none of them: each is submitted again, and
// frames come once the kernel takes them. The refusals are logged once.
TEST_F(Fx2RefusedSubmissionTest, TransfersWhoseSubmissionFailsAreSubmittedAgain)
{
    refuse(12);
    for (int read = 0; read < 200 && refusalsLeft() > 0; ++read)
        this->read(1);
    EXPECT_EQ(refusalsLeft(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read(), 1) << i;
    EXPECT_EQ(logged("Failed to submit transfer: LIBUSB_ERROR_IO"), 1);
}

// Real time: a stream none of whose transfers can be submitted for 2000 ms ends (result 3), logged once.
TEST_F(Fx2RefusedSubmissionTest, AStreamWhoseTransfersCannotBeSubmittedEndsAfterTwoSeconds)
{
    // Taken before the refusals start: the back end may meet the first one before this thread runs on.
    const auto start = std::chrono::steady_clock::now();
    refuse(1000000);
    int result = 1;
    while (result != 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        result = read(1);
    EXPECT_EQ(result, 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(logged("no transfer could be submitted for 2000 ms: the stream ends"), 1);
}

// A region whose expanded frame does not fit the caller's buffer is refused, and nothing is written past it.
TEST_F(Fx2BoardTest, ARegionLargerThanTheCallersBufferIsRefused)
{
    IO::VideoDeviceProxy& proxy = board();
    proxy.setRegionOfInterest(RegionOfInterestInternal{8, 8, 64, 32});
    proxy.enableStreaming(i8iqConfiguration(60));
    std::vector<uint8_t> frame(qvgaI8iqBytes / 2 + 16, 0xEE);
    int bytes = -1;
    EXPECT_EQ(readFrame(frame, bytes, 5), 0);
    EXPECT_EQ(bytes, 0);
    for (std::size_t i = qvgaI8iqBytes / 2; i < frame.size(); ++i)
        ASSERT_EQ(frame[i], 0xEE) << i;
}

TEST_F(Fx2BoardTest, ARegionIsExpandedIntoTheFullFrame)
{
    IO::VideoDeviceProxy& proxy = board();
    proxy.setRegionOfInterest(RegionOfInterestInternal{4, 2, 16, 2});
    proxy.enableStreaming(i8iqConfiguration(60));
    std::vector<uint8_t> frame(qvgaI8iqBytes, 0xEE);
    int bytes = 0;
    ASSERT_EQ(readFrame(frame, bytes), 1);
    // The transfer is the region's: 16 x 2 pixels of 4 bytes.
    EXPECT_EQ(bytes, 16 * 2 * 4);
    // Row 2 starts at byte 2 x 320 x 4; the region's first value (the frame number's low byte) is four values
    // into it, and its seventh value (source byte 12, the pattern beyond the frame's header) went on to the
    // next group: its third value, 36 bytes into the row.
    const std::size_t row2 = 2 * 320 * 4;
    EXPECT_EQ(frame[row2 + 36], static_cast<uint8_t>(12 + frame[row2 + 8]));
    EXPECT_EQ(frame[row2], 0);
    EXPECT_EQ(frame[row2 + 7], 0);
    EXPECT_EQ(frame[0], 0);
}

// Without a region of its own a stream takes its configuration's whole frame, also after a stream of
// another size; a region a request set holds for every configuration after it.
TEST_F(Fx2BoardTest, EachConfigurationStreamsItsWholeFrameUnlessARegionWasSet)
{
    IO::VideoDeviceProxy& proxy = board();
    std::vector<uint8_t> frame(qvgaI8iqBytes);
    const auto streams = [&](FrameFormat format, int expected) {
        proxy.enableStreaming(i8iqConfiguration(60, format));
        int bytes = 0;
        EXPECT_EQ(readFrame(frame, bytes), 1) << format;
        EXPECT_EQ(bytes, expected) << format;
        proxy.disableStreaming(true);
    };
    constexpr int hqvgaI8iqBytes = 240 * 160 * 4;
    for (const auto& [format, bytes] : {std::pair{FRAME_FORMAT_QVGA, qvgaI8iqBytes},
                                        {FRAME_FORMAT_HQVGA, hqvgaI8iqBytes},
                                        {FRAME_FORMAT_QVGA, qvgaI8iqBytes}})
        streams(format, bytes);
    proxy.setRegionOfInterest(RegionOfInterestInternal{4, 2, 16, 2});
    for (const FrameFormat format : {FRAME_FORMAT_QVGA, FRAME_FORMAT_HQVGA})
        streams(format, 16 * 2 * 4);
}

TEST_F(Fx2BoardTest, AnUnplugMidStreamFailsEveryReadAtOnce)
{
    IO::VideoDeviceProxy& proxy = board();
    proxy.enableStreaming(i8iqConfiguration(60));
    std::vector<uint8_t> frame(qvgaI8iqBytes);
    int bytes = 0;
    ASSERT_EQ(readFrame(frame, bytes), 1);
    ASSERT_EQ(rigCommand("unplug"), "ok");
    // The first reads may still find frames completed before the unplug; then every read fails.
    int result = 1;
    for (int i = 0; i < 50 && result != -1; ++i)
        result = readFrame(frame, bytes, 1);
    EXPECT_EQ(result, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFrame(frame, bytes, 1), -1);
    ASSERT_EQ(rigCommand("plug"), "ok");
    // Never again, though the board is back: the stream ended with its device.
    EXPECT_EQ(readFrame(frame, bytes, 1), -1);
}

} // namespace
} // namespace Kestravion::Test
