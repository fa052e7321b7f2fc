// The FX2 back end's texts for interface 0 held by another open file of the board, for both requests that
// claim it: the bulk write and the start of the reader. Each failure compared whole.
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

#include <fcntl.h>
#include <functional>
#include <linux/usbdevice_fs.h>
#include <ostream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

struct ClaimCase
{
    // Ends the test's name, as in TheRequestFailsWithTheClaimsText/BulkWrite, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    // The request, raising a plug-in exception of the kind it names.
    std::function<void(IO::VideoDeviceProxy&)> request;
    Plugin::PluginExceptionType kind;
    // GoogleTest prints a parameter through this operator; without it a failure would show the
    // struct's raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const ClaimCase& c) { return out << c.name; }
};

class Fx2ClaimedElsewhere : public Fx2BoardTest, public testing::WithParamInterface<ClaimCase>
{};

TEST_P(Fx2ClaimedElsewhere, TheRequestFailsWithTheClaimsText)
{
    IO::VideoDeviceProxy& proxy = board();
    // usbdevfs keeps claims per open file, so a second descriptor on the same node competes with
    // the back end even within one process.
    const int holder = ::open(boardNode, O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    unsigned int interface = 0;
    // Succeeds only while no other open file holds interface 0, so it also shows that opening the
    // back end claims nothing yet.
    ASSERT_EQ(::ioctl(holder, USBDEVFS_CLAIMINTERFACE, &interface), 0);
    try {
        GetParam().request(proxy);
        // Not fatal, so the release and close below still run.
        ADD_FAILURE() << "no failure";
    } catch (const Plugin::PluginException& failure) {
        EXPECT_EQ(failure.message(), "libusb_claim_interface failure: LIBUSB_ERROR_BUSY");
        // Both requests give the same text; only the exception's type tells them apart.
        EXPECT_EQ(failure.type(), GetParam().kind);
    }
    ::ioctl(holder, USBDEVFS_RELEASEINTERFACE, &interface);
    ::close(holder);
}

INSTANTIATE_TEST_SUITE_P(Requests, Fx2ClaimedElsewhere,
                         testing::Values(ClaimCase{"BulkWrite",
                                                   [](IO::VideoDeviceProxy& proxy) {
                                                       const std::vector<unsigned char> image(1000, 0xA5);
                                                       // The three-argument write is the bulk transfer; the
                                                       // five-argument one is a control transfer.
                                                       proxy.write(CameraModel::FX2BoardModel::imageEndpoint,
                                                                   image.data(), 1000);
                                                   },
                                                   Plugin::PLUGIN_EXCEPTION_IO},
                                         ClaimCase{"ReaderStart",
                                                   [](IO::VideoDeviceProxy& proxy) {
                                                       // The claim is made inside this call, so its failure
                                                       // is raised here and not by a later readBuffer.
                                                       proxy.enableStreaming(i8iqConfiguration(60));
                                                   },
                                                   Plugin::PLUGIN_EXCEPTION_CONFIGURATION}),
                         [](const testing::TestParamInfo<ClaimCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Kestravion::Test
