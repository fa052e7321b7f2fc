// The events that travel to the core's device thread: the base event, the external events that enumerator
// plug-ins post, and the power events.
#pragma once

#include <cstdint>

namespace Kestravion::IO {
class EnumeratorInterface;
} // namespace Kestravion::IO

namespace Kestravion::Core {

enum CoreEventCode : int32_t
{
    CORE_EVENT_NODE_ADDED = 1,
    CORE_EVENT_NODE_REMOVED = 2,
    // An enumerator saw a node it knows announced again; never posted.
    CORE_EVENT_NODE_SEEN_AGAIN = 3,
    CORE_EVENT_EXIT = 5, // ends the core's device thread; posted by the core itself
    CORE_EVENT_SYSTEM_SUSPEND = 6,
    CORE_EVENT_SYSTEM_RESUME = 7,
};

// Events are allocated by whoever builds them and deleted, through the virtual destructor, by whoever takes
// the last hold of them. Not synchronised: an event belongs to one thread at a time, the queue hands it over.
class CoreEvent
{
public:
    // The core object that raises an event (a device server is a source of kind 1, a node server of kind 2).
    class Source
    {
    public:
        explicit Source(int32_t kind);
        virtual ~Source();
        int32_t getSourceKind() const { return m_kind; }

    private:
        int32_t m_kind;
    };

    CoreEvent(int32_t code, Source* source);
    CoreEvent(const CoreEvent& other) = default;
    CoreEvent& operator=(const CoreEvent& other) = default;
    virtual ~CoreEvent();

    virtual int32_t getCode() const;
    // Null for every event an enumerator posts.
    virtual Source* getSource() const;
    virtual void setCode(int32_t code);

private:
    int32_t m_code;
    Source* m_source;
};

// An event posted into the core from outside, by an enumerator plug-in, or by the core itself.
class ExternalEvent : public CoreEvent
{
public:
    ExternalEvent(int32_t code, IO::EnumeratorInterface* poster);
    ExternalEvent(const ExternalEvent& other) = default;
    ExternalEvent& operator=(const ExternalEvent& other) = default;
    ~ExternalEvent() override;

    // The enumerator that posted the event, not owned; null when the core posted it. The core hands a
    // removed node's event back to it (releaseNodeEvent) before deleting the event.
    IO::EnumeratorInterface* enumerator;
};

// A system power change: CORE_EVENT_SYSTEM_SUSPEND or CORE_EVENT_SYSTEM_RESUME.
class PowerEvent : public ExternalEvent
{
public:
    PowerEvent(int32_t code, IO::EnumeratorInterface* poster);
    ~PowerEvent() override;
};

} // namespace Kestravion::Core
