// The viewer's command line: the options table, the walk over the arguments and the usage text.
#pragma once

#include <cstdint>

// What the command line asks for, before anything is created.
struct ViewerOptions
{
    // Help was asked for, or "-p"/"--port" was the last argument: show the usage box and end with status 0.
    bool showUsage = false;
    bool standalone = false;
    bool disableDepth = false;
    bool disableColor = false;
    bool disableAudio = false;
    bool showHidden = false;
    bool disablePopups = false;
    // 0 means the library's default port.
    std::uint16_t port = 0;
};

// Walks every argument, the program name included; each is compared whole and case-sensitively, and an
// argument that matches nothing is ignored. The port starts as environmentPort (0 when outside 0-65535); a
// port value that is not a whole base-10 number in 0-65535 keeps the port as it was, and the last valid one
// wins. The walk stops at help or at a port option without a value. Any thread.
ViewerOptions parseViewerOptions(int environmentPort, int argc, const char* const* argv);

// The text of the usage box.
const char* viewerUsageText();
