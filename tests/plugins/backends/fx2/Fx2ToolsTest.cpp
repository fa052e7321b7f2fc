// The emulated FX2 board read by a program nobody here wrote: lsusb, through the real libusb, finds its ids,
// strings and endpoints.
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

namespace Kestravion::Test {
namespace {

TEST(Fx2BoardTools, LsusbShowsTheBoardsIdsStringsAndEndpoints)
{
    ASSERT_EQ(rigCommand("plug"), "ok");
    const ProgramOutput output = runProgram("lsusb -v -d 6d1a:0f20");
    ASSERT_EQ(output.status, 0) << output.text;
    for (const char* line : {"Bus 001 Device 005: ID 6d1a:0f20", "idVendor           0x6d1a",
                             "idProduct          0x0f20", "iManufacturer           1 Kestravion",
                             "iProduct                2 FX2 Board", "iSerial                 3 FX2000001",
                             "bEndpointAddress     0x81  EP 1 IN", "bEndpointAddress     0x02  EP 2 OUT",
                             "bEndpointAddress     0x86  EP 6 IN", "Device Status:     0x0000"})
        EXPECT_NE(output.text.find(line), std::string::npos) << line << "\n" << output.text;
}

} // namespace
} // namespace Kestravion::Test
