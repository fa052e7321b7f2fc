// The umockdev testbed of an emulated camera.
#include "emulation/rig/Testbed.h"

#include "emulation/UsbDescriptors.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <stdexcept>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

// umockdev's worker thread accepts the connections of udev monitors and reads the testbed's devices through
// libudev and GLib while the testbed's owner adds devices and sends uevents; ThreadSanitizer, which sees none
// of these libraries' locks, takes what they touch for races. So reports whose stacks pass through umockdev,
// its preload, libudev or GLib (which nothing of the product uses) are dropped, in every program that builds
// a testbed (the rig, tests with testbeds of their own).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libumockdev.so\n"
           "race:libumockdev-preload.so\n"
           "race:libudev.so\n"
           "race:libglib-2.0.so\n";
}

namespace Kestravion::Emulation {
namespace {

constexpr unsigned int usbMajor = 189;
constexpr unsigned int videoMajor = 81;
constexpr unsigned int soundMajor = 116;

std::string hex(unsigned int value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

std::string decimal(unsigned int value, int digits = 0)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", digits, value);
    return text;
}

std::string takeString(gchar* text)
{
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

} // namespace

namespace {

// Asked before the testbed exists, which makes umockdev leave the "add" events to the testbed's owner (it
// caches the answer).
UMockdevTestbed* newTestbed()
{
    umockdev_in_mock_environment();
    return umockdev_testbed_new();
}

} // namespace

Testbed::Testbed(const CameraDescription& camera)
    : m_camera(camera)
    , m_testbed(newTestbed())
{
    if (!m_testbed)
        throw std::runtime_error("cannot make the umockdev testbed");
    const std::string power = takeString(umockdev_testbed_get_sys_dir(m_testbed)) + "/power";
    mkdir(power.c_str(), 0755);
    writePowerState();
    plug();
}

Testbed::~Testbed()
{
    g_object_unref(m_testbed);
}

std::string Testbed::root() const
{
    return takeString(umockdev_testbed_get_root_dir(m_testbed));
}

std::string Testbed::add(const char* subsystem, const std::string& name, const std::string& parent,
                         const std::vector<std::string>& attributes,
                         const std::vector<std::string>& properties)
{
    std::vector<const gchar*> attributeList;
    for (const auto& text : attributes)
        attributeList.push_back(text.c_str());
    attributeList.push_back(nullptr);
    std::vector<const gchar*> propertyList;
    for (const auto& text : properties)
        propertyList.push_back(text.c_str());
    propertyList.push_back(nullptr);
    const std::string path = takeString(umockdev_testbed_add_devicev(
            m_testbed, subsystem, name.c_str(), parent.empty() ? nullptr : parent.c_str(),
            const_cast<gchar**>(attributeList.data()), const_cast<gchar**>(propertyList.data())));
    if (path.empty())
        throw std::runtime_error("cannot add " + name + " to the testbed");
    m_devices.push_back(path);
    // The device node: an empty file, which umockdev shows as the character device the properties name.
    for (std::size_t i = 0; i + 1 < properties.size(); i += 2)
        if (properties[i] == "DEVNAME") {
            const std::filesystem::path node = root() + properties[i + 1];
            std::filesystem::create_directories(node.parent_path());
            std::ofstream(node.string()).flush();
            m_nodes.push_back(node.string());
            m_nodeNames.push_back(properties[i + 1]);
            m_announced.push_back(path);
        }
    return path;
}

void Testbed::plug()
{
    if (plugged())
        return;
    std::vector<std::string> devicePaths;
    for (std::size_t index = 0; index < m_camera.devices.size(); ++index) {
        const UsbDevice& device = m_camera.devices[index];
        const std::string bus = decimal(device.busNumber, 3);
        const std::string number = decimal(device.deviceNumber, 3);
        const unsigned int minor = (device.busNumber - 1u) * 128u + device.deviceNumber - 1u;
        std::vector<std::string> attributes{"idVendor",     hex(device.vendorId, 4),
                                            "idProduct",    hex(device.productId, 4),
                                            "bcdDevice",    std::string(device.bcdDevice),
                                            "manufacturer", std::string(device.manufacturer),
                                            "product",      std::string(device.product),
                                            "busnum",       decimal(device.busNumber),
                                            "devnum",       decimal(device.deviceNumber),
                                            "bDeviceClass", hex(device.deviceClass, 2),
                                            "speed",        "480",
                                            "dev",          decimal(usbMajor) + ":" + decimal(minor)};
        if (!device.serial.empty()) {
            attributes.push_back("serial");
            attributes.push_back(std::string(device.serial));
        }
        if (!device.descriptors.empty()) {
            const std::vector<std::string> derived = descriptorAttributes(index);
            attributes.insert(attributes.end(), derived.begin(), derived.end());
        }
        const std::string parent =
                device.parent >= 0 ? devicePaths.at(static_cast<std::size_t>(device.parent)) : "";
        devicePaths.push_back(
                add("usb", std::string(device.sysName), parent, attributes,
                    {"DEVTYPE", "usb_device", "DEVNAME", "/dev/bus/usb/" + bus + "/" + number, "BUSNUM", bus,
                     "DEVNUM", number, "MAJOR", decimal(usbMajor), "MINOR", decimal(minor), "PRODUCT",
                     hex(device.vendorId, 0) + "/" + hex(device.productId, 0) + "/" +
                             hex(static_cast<unsigned int>(
                                         std::stoul(std::string(device.bcdDevice), nullptr, 16)),
                                 0)}));
        // What libusb reads of a device it enumerates.
        if (!device.descriptors.empty()) {
            // umockdev only copies the bytes, whatever its signature says.
            umockdev_testbed_set_attribute_binary(m_testbed, devicePaths.back().c_str(), "descriptors",
                                                  const_cast<guint8*>(device.descriptors.data()),
                                                  static_cast<gssize>(device.descriptors.size()));
            // Sysfs ends its string attributes with a line end, which libusb's readers (lsusb) drop.
            for (const auto& [name, text] :
                 {std::pair{"manufacturer", device.manufacturer}, std::pair{"product", device.product},
                  std::pair{"serial", device.serial}})
                if (!text.empty())
                    umockdev_testbed_set_attribute(m_testbed, devicePaths.back().c_str(), name,
                                                   (std::string(text) + "\n").c_str());
        }
    }
    std::vector<std::string> interfacePaths;
    for (const UsbInterface& interface : m_camera.interfaces) {
        const UsbDevice& device = m_camera.devices[static_cast<std::size_t>(interface.device)];
        const std::string name = std::string(device.sysName) + ":1." + decimal(interface.number);
        std::vector<std::string> attributes{"bInterfaceNumber",   hex(interface.number, 2),
                                            "bInterfaceClass",    hex(interface.interfaceClass, 2),
                                            "bInterfaceSubClass", hex(interface.interfaceSubClass, 2),
                                            "bAlternateSetting",  "00"};
        uint8_t protocol = 0;
        if (!device.descriptors.empty()) {
            const UsbInterfaceDescriptor described = describedInterface(interface);
            protocol = described.interfaceProtocol;
            attributes.insert(attributes.end(), {"bInterfaceProtocol", hex(protocol, 2), "bNumEndpoints",
                                                 hex(described.endpoints, 2)});
        }
        interfacePaths.push_back(
                add("usb", name, devicePaths.at(static_cast<std::size_t>(interface.device)), attributes,
                    {"DEVTYPE", "usb_interface", "INTERFACE",
                     decimal(interface.interfaceClass) + "/" + decimal(interface.interfaceSubClass) + "/" +
                             decimal(protocol)}));
    }
    for (const VideoFunction& video : m_camera.video)
        add("video4linux", std::string(video.sysName),
            interfacePaths.at(static_cast<std::size_t>(video.interface)),
            {"name", std::string(video.card), "index", decimal(video.index), "dev",
             decimal(videoMajor) + ":" + decimal(video.minor)},
            {"DEVNAME", std::string(video.devicePath), "MAJOR", decimal(videoMajor), "MINOR",
             decimal(video.minor), "ID_V4L_CAPABILITIES", ":capture:", "ID_V4L_VERSION", "2"});
    for (const SoundFunction& sound : m_camera.sound) {
        const std::string interface = interfacePaths.at(static_cast<std::size_t>(sound.interface));
        const std::string card = add("sound", "card" + decimal(sound.card), interface,
                                     {"id", std::string(sound.cardId), "number", decimal(sound.card)}, {});
        // The card's link to its USB interface (the folder it sits in), where the interface number is read.
        const std::string link = takeString(umockdev_testbed_get_root_dir(m_testbed)) + card + "/device";
        unlink(link.c_str());
        if (symlink("..", link.c_str()) != 0)
            throw std::runtime_error("cannot link " + link);
        const std::string pcm = "pcmC" + decimal(sound.card) + "D0c";
        add("sound", pcm, card,
            {"pcm_class", "generic", "dev", decimal(soundMajor) + ":" + decimal(sound.pcmMinor)},
            {"DEVNAME", "/dev/snd/" + pcm, "MAJOR", decimal(soundMajor), "MINOR", decimal(sound.pcmMinor)});
        const std::string control = "controlC" + decimal(sound.card);
        add("sound", control, card, {"dev", decimal(soundMajor) + ":" + decimal(sound.controlMinor)},
            {"DEVNAME", "/dev/snd/" + control, "MAJOR", decimal(soundMajor), "MINOR",
             decimal(sound.controlMinor)});
    }
    for (const std::string& device : m_announced)
        umockdev_testbed_uevent(m_testbed, device.c_str(), "add");
}

std::vector<std::string> Testbed::descriptorAttributes(std::size_t index) const
{
    const UsbDevice& device = m_camera.devices[index];
    const UsbDescriptors described(device.descriptors);
    if (described.vendorId() != device.vendorId || described.productId() != device.productId ||
        described.deviceClass() != device.deviceClass)
        throw std::runtime_error("the descriptors of " + std::string(device.sysName) +
                                 " name other ids or another class than its attributes");
    const auto children =
            std::count_if(m_camera.devices.begin(), m_camera.devices.end(), [index](const UsbDevice& below) {
                return below.parent == static_cast<int>(index);
            });
    // In the kernel's formats: some decimal, some hexadecimal, some padded with a space.
    std::vector<std::string> derived;
    const auto put = [&derived](const char* name, const char* format, unsigned int value) {
        char text[16];
        std::snprintf(text, sizeof text, format, value);
        derived.push_back(name);
        derived.push_back(text);
    };
    put("bDeviceSubClass", "%02x", described.deviceSubClass());
    put("bDeviceProtocol", "%02x", described.deviceProtocol());
    put("bMaxPacketSize0", "%u", described.maxPacketSize0());
    put("bNumConfigurations", "%u", described.configurationCount());
    put("bConfigurationValue", "%u", described.configurationValue());
    put("bNumInterfaces", "%2u", described.interfaceCount());
    put("bmAttributes", "%2x", described.attributes());
    put("bMaxPower", "%umA", 2u * described.maxPower());
    put("maxchild", "%u", static_cast<unsigned int>(children));
    char version[16];
    std::snprintf(version, sizeof version, "%2x.%02x", described.usbRelease() >> 8,
                  described.usbRelease() & 0xFF);
    // The configuration has no string; every link is one lane each way.
    derived.insert(derived.end(),
                   {"version", version, "configuration", "", "rx_lanes", "1", "tx_lanes", "1"});
    return derived;
}

UsbInterfaceDescriptor Testbed::describedInterface(const UsbInterface& interface) const
{
    const UsbDevice& device = m_camera.devices[static_cast<std::size_t>(interface.device)];
    const UsbDescriptors described(device.descriptors);
    const UsbInterfaceDescriptor* found = described.findInterface(interface.number);
    if (!found || found->interfaceClass != interface.interfaceClass ||
        found->interfaceSubClass != interface.interfaceSubClass)
        throw std::runtime_error("the descriptors of " + std::string(device.sysName) + " have no interface " +
                                 decimal(interface.number) + " of its class");
    return *found;
}

void Testbed::unplug()
{
    for (auto device = m_announced.rbegin(); device != m_announced.rend(); ++device)
        umockdev_testbed_uevent(m_testbed, device->c_str(), "remove");
    m_announced.clear();
    m_nodeNames.clear();
    for (auto device = m_devices.rbegin(); device != m_devices.rend(); ++device)
        umockdev_testbed_remove_device(m_testbed, device->c_str());
    m_devices.clear();
    for (const std::string& node : m_nodes)
        unlink(node.c_str());
    m_nodes.clear();
}

void Testbed::suspend()
{
    writePowerState();
}

void Testbed::resume()
{
    writePowerState();
}

bool Testbed::announce(const std::string& deviceNode, const char* action)
{
    for (std::size_t i = 0; i < m_nodeNames.size(); ++i)
        if (m_nodeNames[i] == deviceNode) {
            umockdev_testbed_uevent(m_testbed, m_announced[i].c_str(), action);
            return true;
        }
    return false;
}

std::string Testbed::attributeFile(const std::string& deviceNode, const std::string& attribute) const
{
    for (std::size_t i = 0; i < m_nodeNames.size(); ++i)
        if (m_nodeNames[i] == deviceNode)
            return root() + m_announced[i] + "/" + attribute;
    return "";
}

void Testbed::writePowerState()
{
    // One write without truncation: a watcher sees exactly one modification.
    const std::string path = takeString(umockdev_testbed_get_sys_dir(m_testbed)) + "/power/state";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string states = "freeze mem disk\n";
    const bool written =
            fd >= 0 && write(fd, states.data(), states.size()) == static_cast<ssize_t>(states.size());
    if (fd >= 0)
        close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

} // namespace Kestravion::Emulation
