// The payload object of ROM diagnostic sections (type 4): the stored overheating counters.
#pragma once

#include "rom/records/OverheatingDiagnosticData.h"
#include "rom/sections/Object.h"
#include "rom/sections/ObjectSource.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// The plug-in ROM layouts keep two copies of it, in section uids 3 and 4. Payload: at most one block 0x20.
class Diagnostic : public Object
{
public:
    Diagnostic();
    Diagnostic(OverheatingDiagnosticData data, ObjectSource source);
    Diagnostic(const Diagnostic&) = default;
    Diagnostic& operator=(const Diagnostic&) = default;
    ~Diagnostic() override;

    ContainerSectionType getType() const override;
    // The counters' block when their source is not OBJECT_SOURCE_IMPLEMENTATION, otherwise no bytes.
    std::vector<uint8_t> serialize() const override;

    const OverheatingDiagnosticData& getOverheatingDiagnosticData() const;
    void setOverheatingDiagnosticData(const OverheatingDiagnosticData& data);
    ObjectSource getOverheatingDiagnosticSource() const;
    void setOverheatingDiagnosticSource(ObjectSource source);

    // The factory's object (called after the walk) with the counters found in the payload, source
    // OBJECT_SOURCE_DEVICE; none when the factory yields no Diagnostic.
    static std::unique_ptr<Diagnostic> deserialize(const std::vector<uint8_t>& payload, uint16_t uid,
                                                   ObjectFactory factory, void* context);

private:
    ObjectSource m_overheatingDiagnosticSource = OBJECT_SOURCE_IMPLEMENTATION;
    OverheatingDiagnosticData m_overheatingDiagnosticData{0, 0};
};

// The line "Diagnostic", then the counters' text with " (<source>)".
std::ostream& operator<<(std::ostream& stream, const Diagnostic& diagnostic);

} // namespace Kestravion::ROM
