// The register file of a modelled device: stored values, queued reads and the write log.
#include "RegisterFile.h"

#include <utility>

namespace Kestravion::CameraModel {

uint32_t RegisterFile::read(uint32_t address)
{
    // Counted before an answer is chosen, so queued and hooked reads count too, and a hook asking
    // reads() finds its own read included.
    ++m_reads[address];
    const auto queued = m_queued.find(address);
    if (queued != m_queued.end() && !queued->second.empty()) {
        const uint32_t next = queued->second.front();
        queued->second.pop_front();
        return next;
    }
    // Reached only once the queue is empty. The hook's answer is not stored, so value() keeps
    // giving the old one.
    const auto hook = m_readHooks.find(address);
    if (hook != m_readHooks.end())
        return hook->second(value(address));
    return value(address);
}

void RegisterFile::write(uint32_t address, uint32_t value)
{
    // Stored and logged before the hook runs, so the hook finds the new value in place and may
    // replace it with set().
    m_values[address] = value;
    m_writes.push_back(Write{address, value});
    const auto hook = m_writeHooks.find(address);
    if (hook != m_writeHooks.end())
        hook->second(value);
}

uint32_t RegisterFile::value(uint32_t address) const
{
    // A find rather than operator[], so that looking never adds an entry.
    const auto stored = m_values.find(address);
    return stored == m_values.end() ? 0 : stored->second;
}

void RegisterFile::set(uint32_t address, uint32_t value)
{
    m_values[address] = value;
}

void RegisterFile::queueReads(uint32_t address, std::vector<uint32_t> values)
{
    auto& queue = m_queued[address];
    queue.insert(queue.end(), values.begin(), values.end());
}

int RegisterFile::reads(uint32_t address) const
{
    const auto count = m_reads.find(address);
    return count == m_reads.end() ? 0 : count->second;
}

void RegisterFile::onRead(uint32_t address, ReadHook hook)
{
    m_readHooks[address] = std::move(hook);
}

void RegisterFile::onWrite(uint32_t address, WriteHook hook)
{
    m_writeHooks[address] = std::move(hook);
}

void RegisterFile::clearWrites()
{
    // Empties the log alone; values, queues and read counts stay.
    m_writes.clear();
}

} // namespace Kestravion::CameraModel
