// What the plug-in scanner program reports to the library, file by file: the records, their writing and
// the checked reading of them.
#pragma once

#include "foundation/system/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::Core {

// The scanner's answer for one library file.
enum class ScannerVerdict : std::uint32_t
{
    // Loaded (RTLD_NOW), exports the scan's entry points, and closed again.
    Loads = 1,
    // The dynamic loader refused it.
    NotLoadable = 2,
    // Loaded, but one of the scan's entry points is missing.
    NoEntryPoints = 3,
    // No verdict: the file could not be opened, or the loader mapped another file than the one opened (put
    // in its place meanwhile), or the file opened changed while it loaded.
    Changed = 4,
};

// The entry points the scan reads from a library; the scanner looks for each.
inline constexpr const char* scanEntryPoints[] = {"getImplGUID", "getImplType", "getPluginVersion",
                                                  "getSDKVersion"};

// The scanner reads the paths of the files to load on its standard input, each ended by a NUL, and writes
// its records on descriptor 3 (reportDescriptor): first a hello once it runs, then for each file, in the
// order of the paths, an opened record once it has opened the file and before the loader gets it, and the
// file's record once the file is loaded (by its path, compared with the file opened: CheckedLoad.h) and
// closed again. Every record is three 32-bit words, a kind and two values, followed by a file identity of
// seven 64-bit words (device, inode, size, modification seconds and nanoseconds, status-change seconds and
// nanoseconds), all in this machine's byte order: hello: the report's version and 0, no identity (zeros);
// opened: the file's index among the paths and 0, the identity of the file opened (zeros when it could not
// be opened); file: the file's index and its ScannerVerdict, no identity. A scanner that ends or stops
// writing before a file's record leaves that file's fate to its reader, who knows from the opened record
// which file the scanner was at.
namespace ScannerReport {

inline constexpr int reportDescriptor = 3;
inline constexpr std::uint32_t helloKind = 0x4C485053;  // "SPHL"
inline constexpr std::uint32_t openedKind = 0x504F5053; // "SPOP"
inline constexpr std::uint32_t fileKind = 0x4C465053;   // "SPFL"
inline constexpr std::uint32_t version = 2;
inline constexpr std::size_t identityWords = 7;
inline constexpr std::size_t recordSize = 3 * sizeof(std::uint32_t) + identityWords * sizeof(std::uint64_t);
inline constexpr std::uint32_t leftAChildFlag = 0x100;

// The bytes of a hello record, of a file's opened record and of its record.
std::vector<unsigned char> hello();
std::vector<unsigned char> openedRecord(std::uint32_t index, const Utils::FileIdentity& identity);
std::vector<unsigned char> fileRecord(std::uint32_t index, ScannerVerdict verdict, bool leftAChild = false);

// Writes all the bytes to the descriptor, again after a short write or an interruption; false when a write
// fails. Both ends use it: the list of paths and the records.
bool writeWhole(int descriptor, const void* data, std::size_t size);

} // namespace ScannerReport

// A record as read: the hello, a file opened, a file's verdict, or a report that broke its form.
struct ScannerRecord
{
    enum class Kind
    {
        Hello,
        Opened,
        File,
        Broken,
    };
    Kind kind = Kind::Broken;
    std::uint32_t index = 0;
    ScannerVerdict verdict = ScannerVerdict::NotLoadable;
    bool leftAChild = false;
    // Opened: the identity of the file opened, all zero when none could be.
    Utils::FileIdentity identity{};
};

// Reads the report of one run of the scanner over fileCount files, whose bytes come from another process:
// each record is checked against the form and the order. A hello must come first and once, then for each
// file its opened record and its record, their indexes counting up from 0 and below fileCount, each file's
// with a known verdict; anything else (another kind, an index out of turn, a file's record without its
// opened one, an unknown verdict, another version, an identity in a record that has none, bytes after the
// last file's record) makes the report broken, and from then on every record reads as Broken and no bytes are
// kept. The bytes appended and not yet read as records are kept: a caller that appends one read at a time and
// then takes every record keeps less than a record's bytes between its reads. One owner; no lock.
class ScannerReportReader
{
public:
    explicit ScannerReportReader(std::uint32_t fileCount);

    // Adds bytes as they were read.
    void append(const unsigned char* data, std::size_t size);
    // The next record once all its bytes are there; none while they are not. Broken once the report broke.
    std::optional<ScannerRecord> next();
    // The index the next file record must carry.
    std::uint32_t nextIndex() const { return m_nextIndex; }

private:
    ScannerRecord check(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                        const Utils::FileIdentity& identity);

    const std::uint32_t m_fileCount;
    std::vector<unsigned char> m_pending;
    bool m_greeted = false;
    bool m_opened = false;
    bool m_broken = false;
    std::uint32_t m_nextIndex = 0;
};

} // namespace Kestravion::Core
