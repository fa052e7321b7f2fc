// The working record of overheating counts: saturating counters, load status and change flag.
#include "rom/records/DiagnosticData.h"

#include "foundation/messages/ZQLogger.h"

#include <utility>

namespace Kestravion {

namespace {

constexpr uint8_t s_maximumCount = 255;

} // namespace

DiagnosticData::DiagnosticData() = default;

DiagnosticData::DiagnosticData(const DiagnosticData& other) = default;

DiagnosticData::DiagnosticData(uint8_t softCount, uint8_t hardCount, DiagnosticDataStatus status)
    : m_softOverheatingCount(softCount)
    , m_hardOverheatingCount(hardCount)
    , m_status(status)
{
    logLoadedValues();
}

DiagnosticData::DiagnosticData(const void* bytes, DiagnosticDataStatus status)
    : DiagnosticData(static_cast<const uint8_t*>(bytes)[0], static_cast<const uint8_t*>(bytes)[1], status)
{}

DiagnosticData& DiagnosticData::operator=(DiagnosticData other)
{
    swap(other);
    return *this;
}

DiagnosticData& DiagnosticData::incSoftOverheatingCount()
{
    if (m_softOverheatingCount < s_maximumCount) {
        ++m_softOverheatingCount;
        m_changed = true;
    }
    return *this;
}

DiagnosticData& DiagnosticData::incHardOverheatingCount()
{
    if (m_hardOverheatingCount < s_maximumCount) {
        ++m_hardOverheatingCount;
        m_changed = true;
    }
    return *this;
}

uint8_t DiagnosticData::getSoftOverheatingCount() const
{
    return m_softOverheatingCount;
}

uint8_t DiagnosticData::getHardOverheatingCount() const
{
    return m_hardOverheatingCount;
}

DiagnosticData::DiagnosticDataStatus DiagnosticData::getStatus() const
{
    return m_status;
}

DiagnosticData& DiagnosticData::setStatus(DiagnosticDataStatus status)
{
    m_status = status;
    return *this;
}

bool DiagnosticData::changedSinceLastRead() const
{
    return m_changed;
}

std::unique_ptr<uint8_t[]> DiagnosticData::getData(uint16_t& size) const
{
    auto data = std::make_unique<uint8_t[]>(2);
    data[0] = m_softOverheatingCount;
    data[1] = m_hardOverheatingCount;
    size = 2;
    return data;
}

void DiagnosticData::swap(DiagnosticData& other)
{
    std::swap(m_softOverheatingCount, other.m_softOverheatingCount);
    std::swap(m_hardOverheatingCount, other.m_hardOverheatingCount);
    std::swap(m_status, other.m_status);
    std::swap(m_changed, other.m_changed);
}

void DiagnosticData::logLoadedValues() const
{
    Utils::ScopedLogger logger;
    if (!logger)
        return;
    logger->info("Diagnostic data loaded:");
    if (m_status != DIAGNOSTIC_DATA_VALID)
        logger->warning("   Data is partially corrupted");
    logger->info(" - Soft overheating count = %", unsigned{m_softOverheatingCount});
    logger->info(" - Hard overheating count = %", unsigned{m_hardOverheatingCount});
}

} // namespace Kestravion
