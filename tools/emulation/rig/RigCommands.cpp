// The rig's commands.
#include "emulation/rig/RigCommands.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Kestravion::Emulation {
namespace {

long number(const std::string& word)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || errno)
        throw std::invalid_argument("not a number: " + word);
    return value;
}

std::size_t node(const ControlArea& control, const std::string& word)
{
    const auto& video = control.camera().video;
    for (std::size_t i = 0; i < video.size(); ++i)
        if (video[i].devicePath == word)
            return i;
    const long index = number(word);
    if (index < 0 || static_cast<std::size_t>(index) >= video.size())
        throw std::invalid_argument("no video node " + word);
    return static_cast<std::size_t>(index);
}

void expectWords(const std::vector<std::string>& words, std::size_t count)
{
    if (words.size() != count)
        throw std::invalid_argument(words[0] + " takes " + std::to_string(count - 1) + " arguments");
}

} // namespace

std::string runRigCommand(const std::string& line, ControlArea& control, Testbed& testbed)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    if (words.empty())
        return "error: empty command";
    const std::string& command = words[0];
    try {
        if (command == "plug" || command == "unplug") {
            expectWords(words, 1);
            // As with a kernel: a node opens once it exists and fails once it is gone, each before udev
            // tells of it. A process that opens a node the moment its "add" arrives must find it there.
            if (command == "plug") {
                control.setPlugged(true);
                testbed.plug();
            } else {
                control.setPlugged(false);
                testbed.unplug();
            }
        } else if (command == "suspend" || command == "resume") {
            expectWords(words, 1);
            control.setSuspended(command == "suspend");
            command == "suspend" ? testbed.suspend() : testbed.resume();
        } else if (command == "release") {
            expectWords(words, 2);
            control.setRelease(words[1] == "-" ? "" : words[1]);
        } else if (command == "unpaced") {
            expectWords(words, 2);
            if (words[1] != "on" && words[1] != "off")
                throw std::invalid_argument("unpaced takes on or off");
            control.setUnpaced(words[1] == "on");
        } else if (command == "fail-open") {
            expectWords(words, 3);
            control.failOpens(node(control, words[1]), static_cast<int>(number(words[2])));
        } else if (command == "single-buffer") {
            expectWords(words, 3);
            control.grantSingleBuffer(node(control, words[1]), static_cast<int>(number(words[2])));
        } else if (command == "fail-ioctl") {
            expectWords(words, 5);
            control.failIoctl(node(control, words[1]), static_cast<unsigned long>(number(words[2])),
                              static_cast<int>(number(words[3])), static_cast<int>(number(words[4])));
        } else if (command == "fail-call") {
            expectWords(words, 4);
            const LibraryCall call = words[1] == "uname"   ? LibraryCall::Uname
                                     : words[1] == "pipe2" ? LibraryCall::Pipe2
                                     : words[1] == "udev_new"
                                             ? LibraryCall::UdevNew
                                             : throw std::invalid_argument("no failing call " + words[1]);
            control.failCalls(call, static_cast<int>(number(words[2])), static_cast<int>(number(words[3])));
        } else if (command == "frames") {
            expectWords(words, 3);
            const FrameFault fault = words[2] == "normal"       ? FrameFault::None
                                     : words[2] == "missing"    ? FrameFault::Missing
                                     : words[2] == "oversized"  ? FrameFault::Oversized
                                     : words[2] == "overstated" ? FrameFault::Overstated
                                     : words[2] == "misindexed" ? FrameFault::Misindexed
                                     : words[2] == "resized"
                                             ? FrameFault::Resized
                                             : throw std::invalid_argument("no frame mode " + words[2]);
            control.setFrameFault(node(control, words[1]), fault);
        } else if (command == "stall") {
            expectWords(words, 6);
            const TransferKind kind = words[2] == "send"   ? TransferKind::Send
                                      : words[2] == "recv" ? TransferKind::Recv
                                      : words[2] == "len"
                                              ? TransferKind::Len
                                              : throw std::invalid_argument("no transfer " + words[2]);
            control.stallControl(node(control, words[1]), kind, static_cast<unsigned int>(number(words[3])),
                                 static_cast<unsigned int>(number(words[4])),
                                 static_cast<int>(number(words[5])));
        } else if (command == "pcm") {
            expectWords(words, 4);
            const PcmFault fault = words[2] == "suspend"           ? PcmFault::Suspend
                                   : words[2] == "refuse-resume"   ? PcmFault::RefuseResume
                                   : words[2] == "short-read"      ? PcmFault::ShortRead
                                   : words[2] == "read-error"      ? PcmFault::ReadError
                                   : words[2] == "drop-error"      ? PcmFault::DropError
                                   : words[2] == "close-error"     ? PcmFault::CloseError
                                   : words[2] == "wait-for-reader" ? PcmFault::WaitForReader
                                   : words[2] == "stop-delivering" ? PcmFault::StopDelivering
                                   : words[2] == "suspend-at-mixer-write"
                                           ? PcmFault::SuspendAtMixerWrite
                                           : throw std::invalid_argument("no PCM fault " + words[2]);
            const long card = number(words[1]);
            if (card < 0 || card >= static_cast<long>(ControlArea::maxCards))
                throw std::invalid_argument("no sound card " + words[1]);
            control.failPcm(static_cast<uint32_t>(card), fault, static_cast<int>(number(words[3])));
        } else {
            return "error: unknown command " + command;
        }
    } catch (const std::exception& failure) {
        return std::string("error: ") + failure.what();
    }
    return "ok";
}

} // namespace Kestravion::Emulation
