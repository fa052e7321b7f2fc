// The back end's session after an open (a vendor control OUT, a vendor control IN, a bulk OUT) against
// umockdev's replay of a usbmon capture that a Python script writes, on a board the preloaded library does
// not describe: the replay answers only the exact transfers recorded, in order.
#include "tests/plugins/backends/fx2/Fx2BoardTest.h"

#include <umockdev.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

// Beside the rig's board (device 5), on a testbed of this process alone.
constexpr uint8_t replayedAddress = 7;

// Names and values one after another, ending with a null, as umockdev takes them.
std::vector<const gchar*> nameValueList(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    std::vector<const gchar*> list;
    for (const auto& [name, value] : pairs) {
        list.push_back(name);
        list.push_back(value);
    }
    list.push_back(nullptr);
    return list;
}

class Fx2GoldenCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* folder = std::getenv("UMOCKDEV_DIR"))
            m_rigFolder = folder;
        m_capture = std::filesystem::temp_directory_path() / "fx2-golden.pcap";
        const ProgramOutput written =
                runProgram(std::string("/usr/bin/python3 ") + FX2_GOLDEN_PCAP_SCRIPT + " " +
                           m_capture.string() + " 1 " + std::to_string(replayedAddress));
        ASSERT_EQ(written.status, 0) << written.text;

        m_testbed = umockdev_testbed_new();
        using Pairs = std::vector<std::pair<const char*, const char*>>;
        const std::vector<const gchar*> attributes = nameValueList(Pairs{{"idVendor", "6d1a"},
                                                                         {"idProduct", "0f20"},
                                                                         {"bcdDevice", "0100"},
                                                                         {"busnum", "1"},
                                                                         {"devnum", "7"},
                                                                         {"speed", "480"},
                                                                         {"bConfigurationValue", "1"},
                                                                         {"bNumConfigurations", "1"},
                                                                         {"dev", "189:6"}});
        const std::vector<const gchar*> properties = nameValueList(Pairs{{"DEVTYPE", "usb_device"},
                                                                         {"DEVNAME", "/dev/bus/usb/001/007"},
                                                                         {"BUSNUM", "001"},
                                                                         {"DEVNUM", "007"},
                                                                         {"MAJOR", "189"},
                                                                         {"MINOR", "6"}});
        gchar* path = umockdev_testbed_add_devicev(m_testbed, "usb", "1-7", nullptr,
                                                   const_cast<gchar**>(attributes.data()),
                                                   const_cast<gchar**>(properties.data()));
        ASSERT_TRUE(path);
        m_sysfsPath = path;
        g_free(path);
        // The node: an empty file, which umockdev shows as the character device the properties name.
        gchar* root = umockdev_testbed_get_root_dir(m_testbed);
        const std::filesystem::path node = std::filesystem::path(root) / "dev/bus/usb/001/007";
        g_free(root);
        std::filesystem::create_directories(node.parent_path());
        std::ofstream(node.string()).flush();
        umockdev_testbed_set_attribute_binary(m_testbed, m_sysfsPath.c_str(), "descriptors",
                                              const_cast<guint8*>(CameraModel::fx2BoardDescriptors.data()),
                                              static_cast<gssize>(CameraModel::fx2BoardDescriptors.size()));
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_load_pcap(m_testbed, m_sysfsPath.c_str(), m_capture.c_str(), &error))
                << (error ? error->message : "");

        m_proxy = std::make_unique<IO::VideoDeviceProxy>(fx2GUID, true);
        Core::NodeEvent event(nullptr);
        event.busNumber = boardBus;
        event.deviceNumber = replayedAddress;
        m_proxy->initialize(&event, nullptr);
        m_proxy->open();
    }

    void TearDown() override
    {
        if (m_proxy) {
            m_proxy->close();
            m_proxy->dispose();
        }
        if (m_testbed)
            g_object_unref(m_testbed);
        if (m_rigFolder)
            setenv("UMOCKDEV_DIR", m_rigFolder->c_str(), 1);
        std::filesystem::remove(m_capture);
    }

    IO::VideoDeviceProxy& proxy() { return *m_proxy; }

private:
    std::optional<std::string> m_rigFolder;
    std::filesystem::path m_capture;
    UMockdevTestbed* m_testbed = nullptr;
    std::string m_sysfsPath;
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

TEST_F(Fx2GoldenCapture, TheReplayServesTheRecordedSession)
{
    const std::array<unsigned char, 2> value{0x34, 0x12};
    proxy().write(0xA4, 0, 0x0051, value.data(), 2);
    std::array<unsigned char, 2> version{};
    proxy().read(0xE0, 0, 0, version.data(), 2);
    EXPECT_EQ(version, (std::array<unsigned char, 2>{0x02, 0x01}));
    std::vector<unsigned char> image(64);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i);
    proxy().write(0x02, image.data(), static_cast<int>(image.size()));
}

// One byte other than recorded: the replay never answers, and the request ends when the proxy gives up.
TEST_F(Fx2GoldenCapture, ADifferingByteStallsTheReplay)
{
    const std::array<unsigned char, 2> value{0x35, 0x12};
    EXPECT_EQ(failureText([&] { proxy().write(0xA4, 0, 0x0051, value.data(), 2); }),
              "processRequest: I/O timeout: RequestType_WriteControlTransfer");
}

} // namespace
} // namespace Kestravion::Test
