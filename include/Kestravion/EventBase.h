// Kestravion::EventBase: the root of every event object, through which an object's event table owns them.
#pragma once

namespace Kestravion {

// Each object keeps its event objects (one per kind of event asked for) in a table of its own, which
// deletes them through this base when the object goes.
class EventBase
{
public:
    virtual ~EventBase() = default;
};

} // namespace Kestravion
