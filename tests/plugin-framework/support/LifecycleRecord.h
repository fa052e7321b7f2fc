// The record in which test plug-ins note when their libraries are loaded and closed and their objects built
// and destroyed, read back by the tests.
#pragma once

#include <string>
#include <vector>

namespace Kestravion::Test {

// Process-wide, in the test support library that the tests and every test plug-in share. Any thread.
class LifecycleRecord
{
public:
    static void append(const std::string& event);
    // Every event so far, oldest first.
    static std::vector<std::string> events();
};

// A test plug-in holds one as a static object: it records "load <library>" when the dynamic loader runs the
// library's initialisers and "unload <library>" when it closes the library.
class LibraryLifetime
{
public:
    explicit LibraryLifetime(std::string library);
    ~LibraryLifetime();
    LibraryLifetime(const LibraryLifetime&) = delete;
    LibraryLifetime& operator=(const LibraryLifetime&) = delete;

private:
    std::string m_library;
};

} // namespace Kestravion::Test
