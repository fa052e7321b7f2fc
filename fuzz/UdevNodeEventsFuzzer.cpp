// Fuzz target: the node events the udev enumerators make of what udev reports: a function's device node,
// sysfs path and subsystem, the USB devices above it (each with or without a device node), their attributes,
// the interface-number file, and the descriptor store's answer. An event names the function's node and the
// USB device the descriptor's parent level points at; no file is read outside the function's own sysfs
// folders; an event is refused, never half made.
#include "plugin-framework/PluginException.h"
#include "plugins/common/udev/UdevAttributes.h"
#include "plugins/common/udev/UdevNodeEvents.h"
#include "tests/plugins/enumerators/udev/FakeUdevDevice.h"

#include "FuzzBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using Test::FakeUdevDevice;

// Presence bits of the first byte.
enum : std::uint8_t
{
    HAS_NODE = 0x01,
    HAS_SYSPATH = 0x02,
    HAS_SUBSYSTEM = 0x04,
    HAS_USB = 0x08,
    USB_HAS_NODE = 0x10,
    HAS_UPPER = 0x20,
    UPPER_HAS_NODE = 0x40,
    BOARD = 0x80,
};

// Answer bits of the second byte.
enum : std::uint8_t
{
    DESCRIPTOR_FOUND = 0x01,
    PARENT_LEVEL_TWO = 0x02,
    FILE_OPENS = 0x04,
};

constexpr const char* s_subsystems[] = {nullptr, "sound", "video4linux", "usb"};
constexpr const char* s_attributeNames[] = {"idVendor", "idProduct", "bcdDevice",
                                            "serial",   "busnum",    "devnum"};

std::string directoryOf(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// Every file read lies in the function's sysfs folder or the one it sits in (a PCM node's card).
void checkPathsRead(const FakeUdevDevice& function)
{
    for (const std::string& path : function.pathsRead) {
        const std::string folder = function.sysPath ? directoryOf(*function.sysPath) : std::string();
        if (folder.empty() || folder[0] != '/' || !path.starts_with(folder))
            std::abort();
    }
}

void checkFunctionEvent(const Core::NodeEvent* event, const FakeUdevDevice& function,
                        const FakeUdevDevice& usb, bool parentLevelTwo)
{
    checkPathsRead(function);
    if (!event)
        return;
    if (event->devicePath != *function.node || event->getCode() != Core::CORE_EVENT_NODE_ADDED)
        std::abort();
    const auto* upper = static_cast<const FakeUdevDevice*>(usb.above);
    // Both USB devices on the way up have their nodes, so that a removal of either can find the event.
    if (!usb.node || (upper && !upper->node))
        std::abort();
    const std::string parent = parentLevelTwo ? (upper ? *upper->node : std::string()) : *usb.node;
    if (event->parentPath != parent)
        std::abort();
    const auto number = Plugin::UdevAttributes::parseInterfaceNumber(function.fileText.value_or(""));
    if (!number || event->hardwareIds.interface != static_cast<uint32_t>(*number))
        std::abort();
}

void checkBoardEvent(const Core::NodeEvent* event, const FakeUdevDevice& board, bool parentLevelTwo)
{
    if (!board.pathsRead.empty())
        std::abort();
    if (!event)
        return;
    if (event->devicePath != *board.sysPath || event->parentPath != (parentLevelTwo ? "" : *board.sysPath) ||
        event->hardwareIds.interface != 0)
        std::abort();
}

} // namespace

// Input: the presence bits, the answer bits (and in bits 4-5 the function's subsystem: its text, "sound",
// "video4linux" or "usb"), then the texts between zero bytes: the function's node, sysfs path and subsystem,
// the USB device's node, the upper USB device's node, the six USB attributes (an empty one is absent) and
// the interface-number file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t presence = data[0];
    const std::uint8_t answers = data[1];
    std::vector<std::string> texts = Fuzz::textsOf(data + 2, size - 2);
    texts.resize(12);

    FakeUdevDevice upper;
    if (presence & UPPER_HAS_NODE)
        upper.node = texts[4];
    FakeUdevDevice usb;
    if (presence & USB_HAS_NODE)
        usb.node = texts[3];
    if (presence & HAS_UPPER)
        usb.above = &upper;
    FakeUdevDevice function;
    if (presence & HAS_NODE)
        function.node = texts[0];
    if (presence & HAS_SYSPATH)
        function.sysPath = texts[1];
    if (presence & HAS_SUBSYSTEM) {
        const char* named = s_subsystems[(answers >> 4) & 3];
        function.subsystemName = named ? named : texts[2];
    }
    if (presence & HAS_USB)
        function.above = &usb;
    FakeUdevDevice& attributed = presence & BOARD ? function : usb;
    for (std::size_t index = 0; index < std::size(s_attributeNames); ++index) {
        if (!texts[5 + index].empty())
            attributed.attributes[s_attributeNames[index]] = texts[5 + index];
    }
    function.fileText = texts[11];
    function.fileOpens = answers & FILE_OPENS;

    const bool parentLevelTwo = answers & PARENT_LEVEL_TWO;
    const Plugin::DescriptorSelection select = [&](Core::NodeEvent& event) {
        if (!(answers & DESCRIPTOR_FOUND))
            return false;
        event.maxParentLevel = parentLevelTwo ? 2 : 1;
        return true;
    };
    try {
        if (presence & BOARD) {
            const auto event = Plugin::boardNodeEvent(function, nullptr, select);
            checkBoardEvent(event.get(), function, parentLevelTwo);
        } else {
            const auto event = Plugin::functionNodeEvent(function, nullptr, select);
            checkFunctionEvent(event.get(), function, usb, parentLevelTwo);
        }
    } catch (const Plugin::IOPluginException&) {
        // The interface-number file could not be opened: the enumerator skips the device.
        if (function.fileOpens)
            std::abort();
        checkPathsRead(function);
    }
    return 0;
}
