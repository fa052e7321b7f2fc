// The udev side of an emulated camera: a umockdev testbed built from its description.
#pragma once

#include "emulation/CameraDescription.h"
#include "emulation/UsbDescriptors.h"

#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace Kestravion::Emulation {

// The camera's USB devices, interfaces, video nodes and sound card with the attributes sysfs gives them (for
// a device with descriptors, those sysfs derives from them too), and the system's power state file. Plugging
// adds the devices and then sends "add" for each that has a device node (USB devices, video, PCM and control
// nodes), parents first; unplugging sends "remove" for those, children first, and then removes every device.
// Only devices with nodes are announced: umockdev hands the events to a monitor over a socket that holds ten,
// and a camera's seven fit while its reader is busy. Suspend and resume each write the power state file once,
// which a watcher of its modifications sees.
//
// The testbed's own process must run under umockdev's preloaded library, which shows it the testbed's
// /sys (the rig starts itself again with it).
//
// Threads: the rig's main thread only.
class Testbed
{
public:
    // Builds the testbed with the camera plugged in. Throws std::runtime_error.
    explicit Testbed(const CameraDescription& camera);
    ~Testbed();
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    // The folder the preloaded umockdev library reads (UMOCKDEV_DIR).
    std::string root() const;

    void plug();
    void unplug();
    bool plugged() const { return !m_devices.empty(); }
    void suspend();
    void resume();

    // One uevent ("add", "change", "remove") for the plugged device whose node is deviceNode ("/dev/video0"),
    // without changing the testbed; false when no plugged device has that node.
    bool announce(const std::string& deviceNode, const char* action);
    // The file in the testbed that holds an attribute of the device whose node is deviceNode, or an empty
    // text when no plugged device has that node: a test may rewrite or remove it.
    std::string attributeFile(const std::string& deviceNode, const std::string& attribute) const;

private:
    std::string add(const char* subsystem, const std::string& name, const std::string& parent,
                    const std::vector<std::string>& attributes, const std::vector<std::string>& properties);
    void writePowerState();
    // The attributes sysfs derives from the descriptors of device index, name and value by turns, and the
    // descriptor of an interface of a device with descriptors. Throw std::runtime_error where the
    // descriptors and the description disagree.
    std::vector<std::string> descriptorAttributes(std::size_t index) const;
    UsbInterfaceDescriptor describedInterface(const UsbInterface& interface) const;

    const CameraDescription& m_camera;
    UMockdevTestbed* m_testbed;
    // Sysfs paths in the order they were added.
    std::vector<std::string> m_devices;
    // Device node files in the testbed's /dev, the nodes as devices name them and the sysfs paths of their
    // devices, in the order added.
    std::vector<std::string> m_nodes;
    std::vector<std::string> m_nodeNames;
    std::vector<std::string> m_announced;
};

} // namespace Kestravion::Emulation
