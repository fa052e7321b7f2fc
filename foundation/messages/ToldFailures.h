// The process-wide record of which resources' failures have been logged, so that a resource that keeps
// failing the same way is logged once.
#pragma once

#include <cstddef>
#include <string>

namespace Kestravion::Utils {

// A resource (a plug-in file, a device node, the single-instance socket, a shared-memory buffer) that fails
// again and again with the same error, as a retry loop or a stream meets it, is told once: isNew() says
// whether its failure is to be logged. Once the resource works again (cleared()), its next failure is told
// again, and so is a failure with another error. Resources are named by their users, each with a prefix of
// its own kind ("plug-in file /opt/...", "device node /dev/video0"). At most maximumResources are
// remembered: past that the record starts afresh, so a failure may be told once more, never lost. Every
// operation holds the record's lock for its whole duration (a leaf lock) and may be called from any thread.
class ToldFailures
{
public:
    static constexpr std::size_t maximumResources = 256;

    // True when the resource's last failure told had another error, or none was told; the failure then
    // counts as told.
    static bool isNew(const std::string& resource, int error);
    // The resource worked: its next failure is told.
    static void cleared(const std::string& resource);
};

} // namespace Kestravion::Utils
