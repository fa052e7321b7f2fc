// Fuzz target: the plug-in manager's reading of the plug-in scanner's report over arbitrary bytes, cut into
// reads of sizes the input chooses. Whatever the bytes, the records come as the report's form allows: at
// most one hello, first; each file's opened record then its record, with indexes counting up from 0 below
// the file count and known verdicts; once broken, broken for ever.
#include "plugin-framework/scanner/ScannerReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using Kestravion::Core::ScannerRecord;
using Kestravion::Core::ScannerReportReader;
using Kestravion::Core::ScannerVerdict;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isKnown(ScannerVerdict verdict)
{
    return verdict == ScannerVerdict::Loads || verdict == ScannerVerdict::NotLoadable ||
           verdict == ScannerVerdict::NoEntryPoints || verdict == ScannerVerdict::Changed;
}

} // namespace

// The first byte is the file count, the second the size of each read (1 to 32 bytes); the rest is the report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t files = data[0];
    const std::size_t piece = data[1] % 32 + 1;
    data += 2;
    size -= 2;
    ScannerReportReader reader(files);
    bool greeted = false;
    bool opened = false;
    bool broken = false;
    std::uint32_t nextIndex = 0;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t length = size - at < piece ? size - at : piece;
        reader.append(data + at, length);
        // A broken report reads as broken for ever: one look at it is enough.
        for (std::optional<ScannerRecord> record = reader.next(); record && !broken; record = reader.next()) {
            switch (record->kind) {
            case ScannerRecord::Kind::Hello:
                require(!greeted);
                greeted = true;
                break;
            case ScannerRecord::Kind::Opened:
                require(greeted && !opened && record->index == nextIndex && record->index < files);
                opened = true;
                break;
            case ScannerRecord::Kind::File:
                require(greeted && opened && record->index == nextIndex && record->index < files &&
                        isKnown(record->verdict));
                opened = false;
                ++nextIndex;
                break;
            case ScannerRecord::Kind::Broken:
                broken = true;
                break;
            }
        }
        require(reader.nextIndex() == nextIndex);
        if (broken)
            require(reader.next()->kind == ScannerRecord::Kind::Broken);
    }
    return 0;
}
