// The diagnostic section payload: serialising and reading the stored overheating counters.
#include "rom/records/Diagnostic.h"

#include "foundation/messages/ZQLogger.h"

#include <optional>

namespace Kestravion::ROM {

Diagnostic::Diagnostic() = default;

Diagnostic::Diagnostic(OverheatingDiagnosticData data, ObjectSource source)
    : m_overheatingDiagnosticSource(source)
    , m_overheatingDiagnosticData(std::move(data))
{}

Diagnostic::~Diagnostic() = default;

ContainerSectionType Diagnostic::getType() const
{
    return ContainerSectionType::Diagnostic;
}

std::vector<uint8_t> Diagnostic::serialize() const
{
    if (m_overheatingDiagnosticSource == OBJECT_SOURCE_IMPLEMENTATION)
        return {};
    return m_overheatingDiagnosticData.serialize();
}

const OverheatingDiagnosticData& Diagnostic::getOverheatingDiagnosticData() const
{
    return m_overheatingDiagnosticData;
}

void Diagnostic::setOverheatingDiagnosticData(const OverheatingDiagnosticData& data)
{
    m_overheatingDiagnosticData = data;
}

ObjectSource Diagnostic::getOverheatingDiagnosticSource() const
{
    return m_overheatingDiagnosticSource;
}

void Diagnostic::setOverheatingDiagnosticSource(ObjectSource source)
{
    m_overheatingDiagnosticSource = source;
}

std::unique_ptr<Diagnostic> Diagnostic::deserialize(const std::vector<uint8_t>& payload, uint16_t uid,
                                                    ObjectFactory factory, void* context)
{
    std::optional<OverheatingDiagnosticData> counters;
    SerializedDataBlock::forEachBlock(payload, [&](const SerializedDataBlockView& block) {
        if (block.getType() != OverheatingDiagnosticData::s_blockType) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialize data for %",
                            unsigned{block.getType()});
            return;
        }
        if (const auto data = OverheatingDiagnosticData::fromBlock(block))
            counters = *data;
        else
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialized OverheatingDiagnosticData");
    });

    std::unique_ptr<Diagnostic> diagnostic =
            createObjectOfClass<Diagnostic>(factory, context, ContainerSectionType::Diagnostic, uid);
    if (diagnostic && counters) {
        diagnostic->setOverheatingDiagnosticData(*counters);
        diagnostic->setOverheatingDiagnosticSource(OBJECT_SOURCE_DEVICE);
    }
    return diagnostic;
}

std::ostream& operator<<(std::ostream& stream, const Diagnostic& diagnostic)
{
    stream << "Diagnostic" << std::endl;
    return stream << diagnostic.getOverheatingDiagnosticData() << " ("
                  << diagnostic.getOverheatingDiagnosticSource() << ")" << std::endl;
}

} // namespace Kestravion::ROM
