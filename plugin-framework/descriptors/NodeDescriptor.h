// The base of the node descriptors: the record that says which plug-ins serve one function of one camera
// revision.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/HardwareIDs.h"

#include <cstdint>

namespace Kestravion::Core {

// Built by a descriptor-store plug-in, handed out in Utils::SmartPtr made by its makeSmartPtr (so the record
// keeps that plug-in's code loaded) and read-only from then on. Never built alone: the kind classes fix the
// type. Every descriptor class is defined in libKestravionPlugins with its destructor out of line, so that
// the host and every plug-in agree on its type identity. Records are not synchronised: built on one thread,
// then only read.
class NodeDescriptor : public Utils::Refcounted
{
public:
    enum Type : int32_t
    {
        TYPE_DEPTH = 1,
        TYPE_COLOR = 2,
        TYPE_AUDIO = 3,
        // A camera revision that is recognised but cannot be driven; chosen only when nothing else fits.
        TYPE_UNSUPPORTED = 4,
    };

    // The constructor arguments common to every kind, as an aggregate so that tables and tests name each
    // one (`.vendorId = ..., .model = ...`); what is left out is zero or empty. Every member of these records
    // has an initialiser, so that g++ does not warn about the members a designated list leaves out.
    struct Fields
    {
        uint32_t vendorId = 0;
        uint32_t productId = 0;
        uint32_t revision = 0;
        uint32_t interface = 0;
        int32_t maxParentLevel = 0;
        int32_t model = 0;
        ImplementationID implementationID{};
        GUID nodeImplGUID{};
        GUID avDeviceImplGUID{};
        bool backwardCompatible = false;
        // 0 is read as 1: the revision alone.
        uint32_t revisionGranularity = 0;
    };

    ~NodeDescriptor() override;
    NodeDescriptor& operator=(const NodeDescriptor&) = delete;

    // The key.
    HardwareIDs hardwareIDs;
    // Which USB device is the node's parent: 2 takes the device one level above the one holding the
    // interface (functions behind an internal hub), 0 the FX2 boards.
    int32_t maxParentLevel;
    int32_t type;
    // The camera model number, shown as the device model.
    int32_t model;
    ImplementationID implementationID;
    // The node plug-in that drives the function and the device back end it opens.
    GUID nodeImplGUID;
    GUID avDeviceImplGUID;
    // Also serves later revisions of its revision group: r and s are in one group when
    // r / revisionGranularity equals s / revisionGranularity.
    bool backwardCompatible;
    uint32_t revisionGranularity;

protected:
    NodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                   int32_t maxParentLevel, int32_t type, int32_t model,
                   const ImplementationID& implementationID, GUID nodeImplGUID, GUID avDeviceImplGUID,
                   bool backwardCompatible, uint32_t revisionGranularity);
    // Copies every field; the copy is a new record with one reference.
    NodeDescriptor(const NodeDescriptor& other);
};

} // namespace Kestravion::Core
