// A client program of the server for the program tests, so that a client of its own process, name and
// port connects:
//
//   server_test_client PORT          connects as the library does and stays until its standard input ends
//   server_test_client PORT refused  connects by hand with a version the server refuses, then ends
//
// It writes "connected" or "refused" on its standard output once that has happened, and exits 1 with a
// message on anything else.
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include "ipc/support/WireClient.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

using namespace Kestravion;

void waitForEndOfInput()
{
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

// The set-up of a current client, then a version request for 0.1, which no server accepts.
int connectRefused(int port)
{
    try {
        Test::WireClient client(port, {0, 1, 0, 0});
    } catch (const std::runtime_error&) {
        std::cout << "refused" << std::endl;
        return 0;
    }
    std::cerr << "the server accepted version 0.1\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " PORT [refused]\n";
        return 2;
    }
    const int port = std::atoi(argv[1]);
    try {
        if (argc > 2 && std::string(argv[2]) == "refused")
            return connectRefused(port);
        Context context = Context::create("127.0.0.1", port);
        std::cout << "connected" << std::endl;
        waitForEndOfInput();
        return 0;
    } catch (const Kestravion::Exception& failure) {
        std::cerr << "client failed: " << failure.getMessage() << "\n";
    } catch (const std::exception& failure) {
        std::cerr << "client failed: " << failure.what() << "\n";
    }
    return 1;
}
