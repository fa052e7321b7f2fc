// The plug-in scanner's records: their bytes, and the reading that checks their form and order.
#include "plugin-framework/scanner/ScannerReport.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Kestravion::Core {
namespace {

// Both directions of the record format meet here. record() packs three words and an identity into
// one block of fixed size for writeWhole() to send; the reader gathers bytes in pieces of any
// length with append() and cuts them back into records with next(). Each record cut off goes to
// check(), a small state machine over m_greeted, m_opened and m_nextIndex that decides whether it
// may come at this point. The first refusal sets m_broken, after which append() drops its bytes.
constexpr std::size_t headerSize = 3 * sizeof(std::uint32_t);

std::vector<unsigned char> record(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                                  const Utils::FileIdentity& identity = {})
{
    const std::uint32_t words[] = {kind, first, second};
    const std::uint64_t identityWords[ScannerReport::identityWords] = {
            identity.device,
            identity.inode,
            identity.size,
            static_cast<std::uint64_t>(identity.modifiedSeconds),
            static_cast<std::uint64_t>(identity.modifiedNanoseconds),
            static_cast<std::uint64_t>(identity.changedSeconds),
            static_cast<std::uint64_t>(identity.changedNanoseconds),
    };
    // 12 bytes of words and 56 of identity make 68. Two packed arrays are copied instead of one
    // struct, which could get padding between the 32-bit and the 64-bit words.
    static_assert(sizeof words + sizeof identityWords == ScannerReport::recordSize);
    std::vector<unsigned char> bytes(ScannerReport::recordSize);
    std::memcpy(bytes.data(), words, sizeof words);
    std::memcpy(bytes.data() + sizeof words, identityWords, sizeof identityWords);
    return bytes;
}

Utils::FileIdentity identityAt(const unsigned char* bytes)
{
    std::uint64_t words[ScannerReport::identityWords];
    // Copied because the identity starts at byte 12 of a record, which is no multiple of 8.
    std::memcpy(words, bytes, sizeof words);
    return {words[0],
            words[1],
            words[2],
            static_cast<std::int64_t>(words[3]),
            static_cast<std::int64_t>(words[4]),
            static_cast<std::int64_t>(words[5]),
            static_cast<std::int64_t>(words[6])};
}

bool isKnownVerdict(std::uint32_t value)
{
    // The enum fixes its underlying type, so the cast is defined for any 32-bit value and an
    // unknown one leaves the switch.
    switch (static_cast<ScannerVerdict>(value)) {
    case ScannerVerdict::Loads:
    case ScannerVerdict::NotLoadable:
    case ScannerVerdict::NoEntryPoints:
    case ScannerVerdict::Changed:
        return true;
    }
    return false;
}

} // namespace

std::vector<unsigned char> ScannerReport::hello()
{
    return record(helloKind, version, 0);
}

std::vector<unsigned char> ScannerReport::openedRecord(std::uint32_t index,
                                                       const Utils::FileIdentity& identity)
{
    return record(openedKind, index, 0, identity);
}

std::vector<unsigned char> ScannerReport::fileRecord(std::uint32_t index, ScannerVerdict verdict,
                                                     bool leftAChild)
{
    // Verdict and flag share the second value: Loads with the flag is 1 | 0x100 = 0x101.
    return record(fileKind, index, static_cast<std::uint32_t>(verdict) | (leftAChild ? leftAChildFlag : 0));
}

bool ScannerReport::writeWhole(int descriptor, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too; size would not shrink and the loop would not
        // end.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

ScannerReportReader::ScannerReportReader(std::uint32_t fileCount)
    : m_fileCount(fileCount)
{}

void ScannerReportReader::append(const unsigned char* data, std::size_t size)
{
    if (!m_broken)
        m_pending.insert(m_pending.end(), data, data + size);
}

std::optional<ScannerRecord> ScannerReportReader::next()
{
    // A default record is Broken. It is returned without end, so a caller that loops until there
    // is no record must also stop at Broken.
    if (m_broken)
        return ScannerRecord{};
    if (m_pending.size() < ScannerReport::recordSize)
        return std::nullopt;
    std::uint32_t words[3];
    std::memcpy(words, m_pending.data(), sizeof words);
    const Utils::FileIdentity identity = identityAt(m_pending.data() + headerSize);
    m_pending.erase(m_pending.begin(), m_pending.begin() + ScannerReport::recordSize);
    const ScannerRecord record = check(words[0], words[1], words[2], identity);
    if (record.kind == ScannerRecord::Kind::Broken) {
        m_broken = true;
        m_pending.clear();
        m_pending.shrink_to_fit();
    }
    return record;
}

ScannerRecord ScannerReportReader::check(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                                         const Utils::FileIdentity& identity)
{
    const bool withoutIdentity = identity == Utils::FileIdentity{};
    if (!m_greeted) {
        if (kind != ScannerReport::helloKind || first != ScannerReport::version || second != 0 ||
            !withoutIdentity)
            return {};
        m_greeted = true;
        return {ScannerRecord::Kind::Hello};
    }
    // The second test refuses a record after the last file: with two files m_nextIndex is then 2,
    // and an index of 2 would pass the first test alone.
    if (first != m_nextIndex || m_nextIndex >= m_fileCount)
        return {};
    if (!m_opened) {
        if (kind != ScannerReport::openedKind || second != 0)
            return {};
        m_opened = true;
        return {.kind = ScannerRecord::Kind::Opened, .index = first, .identity = identity};
    }
    // Only the one flag is taken off. 0x101 becomes 1, Loads, while any other extra bit stays in
    // the verdict and makes it unknown.
    const std::uint32_t verdict = second & ~ScannerReport::leftAChildFlag;
    if (kind != ScannerReport::fileKind || !isKnownVerdict(verdict) || !withoutIdentity)
        return {};
    m_opened = false;
    ++m_nextIndex;
    return {ScannerRecord::Kind::File, first, static_cast<ScannerVerdict>(verdict),
            (second & ScannerReport::leftAChildFlag) != 0};
}

} // namespace Kestravion::Core
