// An in-memory camera ROM region for tests and fuzz targets, with injectable faults and access counts.
#pragma once

#include "plugin-framework/PluginException.h"
#include "rom/sections/Accessor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::Test {

// Holds the bytes of the region [base, base + size). An access outside it is counted and refused with an I/O
// failure, so a test can assert that the ROM stack never tried one. Faults apply to a write counted from 1
// from the moment they are armed:
// - failWrite(n): write n throws an I/O failure and changes nothing;
// - corruptReadBack(n): write n is stored, but the next read of its first byte sees it altered;
// - cutPowerAtWrite(n, k): write n stores only its first k bytes, then the power is gone: it and every later
//   access throw an I/O failure.
class MemoryAccessor : public ROM::Accessor
{
public:
    MemoryAccessor(uint32_t base, std::vector<uint8_t> bytes)
        : m_base(base)
        , m_bytes(std::move(bytes))
    {}
    MemoryAccessor(uint32_t base, uint32_t size, uint8_t fill)
        : MemoryAccessor(base, std::vector<uint8_t>(size, fill))
    {}

    std::vector<uint8_t> read(uint32_t address, uint32_t length) override
    {
        requirePower();
        ++m_reads;
        m_largestRead = std::max<std::size_t>(m_largestRead, length);
        const std::size_t offset = checkedOffset(address, length);
        std::vector<uint8_t> bytes(m_bytes.begin() + offset, m_bytes.begin() + offset + length);
        if (m_corruptAddress && *m_corruptAddress >= address &&
            *m_corruptAddress < uint64_t{address} + length) {
            bytes[*m_corruptAddress - address] ^= 0xFF;
            m_corruptAddress.reset();
        }
        return bytes;
    }

    void write(uint32_t address, const std::vector<uint8_t>& bytes) override
    {
        requirePower();
        const unsigned number = ++m_writes;
        m_writeSizes.push_back(bytes.size());
        const std::size_t offset = checkedOffset(address, bytes.size());
        if (number == m_failingWrite)
            throw Plugin::IOPluginException("injected write failure");
        std::size_t stored = bytes.size();
        if (number == m_powerCutWrite)
            stored = std::min(stored, m_bytesBeforeCut);
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(stored),
                  m_bytes.begin() + offset);
        if (number == m_corruptedWrite && !bytes.empty())
            m_corruptAddress = address;
        if (number == m_powerCutWrite) {
            m_poweredOff = true;
            throw Plugin::IOPluginException("power lost");
        }
    }

    void failWrite(unsigned n) { m_failingWrite = m_writes + n; }
    void corruptReadBack(unsigned n) { m_corruptedWrite = m_writes + n; }
    void cutPowerAtWrite(unsigned n, std::size_t bytesWritten)
    {
        m_powerCutWrite = m_writes + n;
        m_bytesBeforeCut = bytesWritten;
    }

    unsigned writes() const { return m_writes; }
    // The size of every write so far, in order.
    const std::vector<std::size_t>& writeSizes() const { return m_writeSizes; }
    unsigned reads() const { return m_reads; }
    std::size_t largestRead() const { return m_largestRead; }
    unsigned accessesOutsideRegion() const { return m_accessesOutside; }
    bool poweredOff() const { return m_poweredOff; }
    uint32_t base() const { return m_base; }
    std::vector<uint8_t>& bytes() { return m_bytes; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // The region's bytes at an absolute address.
    std::vector<uint8_t> at(uint32_t address, std::size_t length) const
    {
        const std::size_t offset = address - m_base;
        return {m_bytes.begin() + offset, m_bytes.begin() + offset + length};
    }
    void put(uint32_t address, const std::vector<uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + (address - m_base));
    }

private:
    void requirePower() const
    {
        if (m_poweredOff)
            throw Plugin::IOPluginException("power lost");
    }

    std::size_t checkedOffset(uint32_t address, std::size_t length)
    {
        if (address < m_base || uint64_t{address} - m_base + length > m_bytes.size()) {
            ++m_accessesOutside;
            throw Plugin::IOPluginException("access outside the ROM region");
        }
        return address - m_base;
    }

    uint32_t m_base;
    std::vector<uint8_t> m_bytes;
    unsigned m_reads = 0;
    unsigned m_writes = 0;
    std::vector<std::size_t> m_writeSizes;
    std::size_t m_largestRead = 0;
    unsigned m_accessesOutside = 0;
    unsigned m_failingWrite = 0;
    unsigned m_corruptedWrite = 0;
    std::optional<uint64_t> m_corruptAddress;
    unsigned m_powerCutWrite = 0;
    std::size_t m_bytesBeforeCut = 0;
    bool m_poweredOff = false;
};

} // namespace Kestravion::Test
