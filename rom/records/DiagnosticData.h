// The working record of a camera's overheating counts, as depth node plug-ins hold and exchange it.
#pragma once

#include <cstdint>
#include <memory>

namespace Kestravion {

// Two saturating 8-bit counters, how well the stored counts could be read back, and whether the counts
// changed since the record was loaded. A plain value, used by one thread at a time.
class DiagnosticData
{
public:
    enum DiagnosticDataStatus : int32_t
    {
        DIAGNOSTIC_DATA_NOT_LOADED = 0,
        DIAGNOSTIC_DATA_VALID = 1,
        DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED = 2,
        DIAGNOSTIC_DATA_UNAVAILABLE = 3,
    };

    DiagnosticData();
    DiagnosticData(const DiagnosticData& other);
    // Both log the loaded values: "Diagnostic data loaded:", a WARNING when status is not VALID, the counts.
    DiagnosticData(uint8_t softCount, uint8_t hardCount, DiagnosticDataStatus status);
    // soft = byte 0, hard = byte 1.
    DiagnosticData(const void* bytes, DiagnosticDataStatus status);
    DiagnosticData& operator=(DiagnosticData other);

    // Count one more event and mark the record changed; a counter at 255 stays as it is.
    DiagnosticData& incSoftOverheatingCount();
    DiagnosticData& incHardOverheatingCount();

    uint8_t getSoftOverheatingCount() const;
    uint8_t getHardOverheatingCount() const;
    DiagnosticDataStatus getStatus() const;
    DiagnosticData& setStatus(DiagnosticDataStatus status);
    bool changedSinceLastRead() const;

    // The two bytes {soft count, hard count}; size becomes 2.
    std::unique_ptr<uint8_t[]> getData(uint16_t& size) const;

    void swap(DiagnosticData& other);

private:
    void logLoadedValues() const;

    uint8_t m_softOverheatingCount = 0;
    uint8_t m_hardOverheatingCount = 0;
    DiagnosticDataStatus m_status = DIAGNOSTIC_DATA_NOT_LOADED;
    bool m_changed = false;
};

} // namespace Kestravion
