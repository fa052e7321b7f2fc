// The viewer's start-up up to the context holder: options, usage box, start-up settings, the library context.
#pragma once

#include <optional>

// Main thread, with the application built. Reads the port from "KESTRAVION_SERVER_PORT_NUMBER", walks the
// arguments and stores the start-up settings. Returns the exit status when the program ends here: 0 after
// the usage box (no server is contacted), 1 after the Critical "Error" box when the context holder cannot be
// built (the library's message with its first letter in upper case). Returns nothing when the holder exists.
std::optional<int> startViewerSession(int argc, const char* const* argv);
