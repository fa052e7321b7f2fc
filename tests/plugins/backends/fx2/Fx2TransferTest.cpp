// The FX2 back end's transfers on the emulated board: vendor requests in and out, the bulk OUT image, a
// short bulk write, and a control request the board never answers (the one case that runs the 2000 ms retry
// in real time).
#include "support/WarningLog.h"
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

#include <array>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

using Fault = CameraModel::FX2BoardModel::Fault;

TEST_F(Fx2BoardTest, VendorRequestsReachTheBoard)
{
    IO::VideoDeviceProxy& proxy = board();
    std::array<unsigned char, 4> reply{};
    proxy.read(0xE0, 0, 0, reply.data(), 2);
    EXPECT_EQ(reply[0] | reply[1] << 8, CameraModel::FX2BoardModel::firmwareVersion);

    const std::array<unsigned char, 2> value{0x34, 0x12};
    proxy.write(0xA4, 0, 0x0051, value.data(), 2);
    reply = {};
    proxy.read(0xB4, 0, 0x0051, reply.data(), 3);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1] | reply[2] << 8, 0x1234);

    proxy.write(0xA1, 0x5A, 0, nullptr, 0);
    reply = {};
    proxy.read(0xA2, 0, 0, reply.data(), 1);
    EXPECT_EQ(reply[0], 0x5A);

    reply = {};
    proxy.read(0xBB, 3, 0, reply.data(), 4);
    EXPECT_EQ(reply[0] | reply[1] << 8 | reply[2] << 16, 3 * 256 + 0xAA);
}

// Interface 0 is free again when another file of the node can claim it.
bool interfaceZeroReleased()
{
    const int fd = ::open(boardNode, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned int interface = 0;
    const bool claimed = ::ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) == 0;
    if (claimed)
        ::ioctl(fd, USBDEVFS_RELEASEINTERFACE, &interface);
    ::close(fd);
    return claimed;
}

TEST_F(Fx2BoardTest, AShortBulkWriteFailsAndReleasesInterfaceZero)
{
    IO::VideoDeviceProxy& proxy = board();
    const std::vector<unsigned char> image(1000, 0xA5);
    proxy.write(CameraModel::FX2BoardModel::imageEndpoint, image.data(), 1000);
    EXPECT_TRUE(interfaceZeroReleased());
    setFault(Fault::ShortBulkWrite);
    EXPECT_EQ(
            failureText([&] { proxy.write(CameraModel::FX2BoardModel::imageEndpoint, image.data(), 1000); }),
            "Failed to perform bulk transfer: 500 transferred - 1000 expected");
    EXPECT_TRUE(interfaceZeroReleased());
}

// A board that never takes a bulk write gives the I/O request thread back: the proxy's cancellation ends
// the write at once (or its own deadline of 2 s and the length's time does), and the next request runs.
TEST_F(Fx2BoardTest, AStalledBulkWriteEndsAndTheNextRequestRuns)
{
    const WarningLog log;
    IO::VideoDeviceProxy& proxy = board();
    setFault(Fault::StalledBulkWrite);
    const std::vector<unsigned char> image(4096, 0x5A);
    // The proxy's wait and the write's own deadline both end after about 2000 ms: either may come first.
    const std::string failure =
            failureText([&] { proxy.write(CameraModel::FX2BoardModel::imageEndpoint, image.data(), 4096); });
    EXPECT_TRUE(failure == "processRequest: I/O timeout: RequestType_WriteBulkTransfer" ||
                failure == "Failed to perform bulk transfer: LIBUSB_ERROR_TIMEOUT")
            << failure;
    setFault(Fault::None);
    EXPECT_TRUE(log.contains("WARNING:", "I/O Exception: I/O has been cancelled") ||
                log.contains("WARNING:",
                             "Timeout Exception: Failed to perform bulk transfer: LIBUSB_ERROR_TIMEOUT"))
            << testing::PrintToString(log.warnings());
    std::array<unsigned char, 2> reply{};
    proxy.read(0xE0, 0, 0, reply.data(), 2);
    EXPECT_EQ(reply[0] | reply[1] << 8, CameraModel::FX2BoardModel::firmwareVersion);
    EXPECT_TRUE(interfaceZeroReleased());
}

// The proxy gives up after its 2000 ms and cancels; the back end's try running then ends at its own
// 2000 ms time-out and fails with the time-out's name instead of trying again.
TEST_F(Fx2BoardTest, AControlRequestNeverAnsweredIsRetriedUntilCancelled)
{
    const WarningLog log;
    IO::VideoDeviceProxy& proxy = board();
    setFault(Fault::NeverAnswer);
    std::array<unsigned char, 2> reply{};
    EXPECT_EQ(failureText([&] { proxy.read(0xE0, 0, 0, reply.data(), 2); }),
              "processRequest: I/O timeout: RequestType_ReadControlTransfer");
    // The next request waits its turn behind the cancelled one, which has then ended.
    setFault(Fault::None);
    EXPECT_TRUE(log.contains("WARNING:",
                             "I/O Exception: Failed to perform control transfer: LIBUSB_ERROR_TIMEOUT"))
            << testing::PrintToString(log.warnings());
    proxy.read(0xE0, 0, 0, reply.data(), 2);
    EXPECT_EQ(reply[0] | reply[1] << 8, CameraModel::FX2BoardModel::firmwareVersion);
}

} // namespace
} // namespace Kestravion::Test
