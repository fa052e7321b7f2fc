// The registers of one device behind a camera bridge, as a model of that device keeps them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace Kestravion::CameraModel {

// Values by address (an address never written reads as 0 or as the value preset with set), the writes in
// the order they came, and values queued for the next reads of an address: a status register that changes
// while the host polls it, a GPIO level that rises late. Hooks give a register behaviour of its own: a read
// hook answers in place of the stored value (a ready flag that rises some time after a reset line was
// released), a write hook sees every value the host writes (the line itself).
//
// Threads: none of its own; the model that owns it guards it with its mutex.
class RegisterFile
{
public:
    struct Write
    {
        uint32_t address = 0;
        uint32_t value = 0;

        bool operator==(const Write&) const = default;
    };

    // Called with the stored value on each read of its address that no queued value answers; returns what
    // the host reads.
    using ReadHook = std::function<uint32_t(uint32_t stored)>;
    // Called after each write by the host to its address, with the value written.
    using WriteHook = std::function<void(uint32_t value)>;

    // A read by the host: the next queued value of the address if any, else its stored value.
    uint32_t read(uint32_t address);
    // A write by the host: stored and logged.
    void write(uint32_t address, uint32_t value);

    // The stored value, without taking a queued one.
    uint32_t value(uint32_t address) const;
    // Presets a value, without logging a write.
    void set(uint32_t address, uint32_t value);
    // The next reads of address give these values in order, then the stored value again.
    void queueReads(uint32_t address, std::vector<uint32_t> values);
    // How many reads of address the host made.
    int reads(uint32_t address) const;

    // One hook of each kind per address; a later one replaces the earlier. Hooks run under the owning
    // model's mutex and may use the register file.
    void onRead(uint32_t address, ReadHook hook);
    void onWrite(uint32_t address, WriteHook hook);

    const std::vector<Write>& writes() const { return m_writes; }
    void clearWrites();

private:
    std::map<uint32_t, uint32_t> m_values;
    std::map<uint32_t, std::deque<uint32_t>> m_queued;
    std::map<uint32_t, int> m_reads;
    std::vector<Write> m_writes;
    std::map<uint32_t, ReadHook> m_readHooks;
    std::map<uint32_t, WriteHook> m_writeHooks;
};

} // namespace Kestravion::CameraModel
