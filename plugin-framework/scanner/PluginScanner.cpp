// The plug-in scanner's runs over the files not yet judged, their restarts after a crash or a hang, and the
// process-wide record of what they found.
#include "plugin-framework/scanner/PluginScanner.h"

#include "foundation/counting/Immortal.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/EnvironmentVariable.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/scanner/ScannerProcess.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace Kestravion::Core {
namespace {

using Fate = PluginScanner::Fate;

// What the scanner found, by the files' identities, for the life of the process: a server pays for a file
// once, and a file changed since has another identity.
struct FateRecord
{
    Utils::Threading::Mutex lock;
    std::map<Utils::FileIdentity, Fate> fates KESTRAVION_GUARDED_BY(lock);
    // The programs found not to run: each costs its bound once a process.
    std::set<std::string> unusable KESTRAVION_GUARDED_BY(lock);

    bool isUnusable(const std::string& program)
    {
        Utils::Threading::AutoLock guard(lock);
        return unusable.contains(program);
    }

    void markUnusable(const std::string& program)
    {
        Utils::Threading::AutoLock guard(lock);
        unusable.insert(program);
    }

    std::optional<Fate> find(const Utils::FileIdentity& identity)
    {
        Utils::Threading::AutoLock guard(lock);
        const auto found = fates.find(identity);
        return found == fates.end() ? std::nullopt : std::optional(found->second);
    }

    void keep(const Utils::FileIdentity& identity, Fate fate)
    {
        Utils::Threading::AutoLock guard(lock);
        fates[identity] = fate;
    }
};

FateRecord& fateRecord()
{
    static Utils::Immortal<FateRecord> record;
    return record.get();
}

std::chrono::milliseconds boundFromEnvironment()
{
    const std::optional<int> bound =
            Utils::EnvironmentVariable(PluginScanner::boundVariable).getOptionalIntValue();
    if (bound && *bound > 0 && *bound <= PluginScanner::fileBound.count())
        return std::chrono::milliseconds(*bound);
    return PluginScanner::fileBound;
}

Fate fateOf(ScannerVerdict verdict)
{
    switch (verdict) {
    case ScannerVerdict::Loads:
        return Fate::Loads;
    case ScannerVerdict::NotLoadable:
        return Fate::NotLoadable;
    case ScannerVerdict::NoEntryPoints:
    case ScannerVerdict::Changed:
        break;
    }
    return Fate::Refused;
}

// Why the sound library's record does not prove the scanner, or empty when it does.
std::string unsound(const ScannerProcess::Next& next, const std::string& soundLibrary,
                    std::chrono::milliseconds bound)
{
    if (next.wait == ScannerProcess::Wait::TimedOut)
        return "it hung for " + std::to_string(bound.count()) + " ms on its sound library " + soundLibrary;
    if (next.wait != ScannerProcess::Wait::Record || next.record.kind != ScannerRecord::Kind::File)
        return "it crashed on its sound library " + soundLibrary;
    if (next.record.verdict != ScannerVerdict::Loads)
        return "it cannot load its sound library " + soundLibrary;
    return {};
}

std::string missingHello(const ScannerProcess::Next& next, std::chrono::milliseconds bound)
{
    switch (next.wait) {
    case ScannerProcess::Wait::TimedOut:
        return "no answer within " + std::to_string(bound.count()) + " ms";
    case ScannerProcess::Wait::Ended:
        return "it ended before it answered";
    case ScannerProcess::Wait::Record:
        break;
    }
    return "its first answer is not its hello";
}

} // namespace

PluginScanner::PluginScanner(std::string program)
    : m_program(std::move(program))
    , m_soundLibrary(std::filesystem::path(m_program).replace_filename(soundLibraryName).string())
{}

bool PluginScanner::loadsInProcess(Fate fate)
{
    return fate == Fate::Loads || fate == Fate::NotLoadable || fate == Fate::Unscanned;
}

// Said once a process: a server would otherwise repeat it for every scan.
void PluginScanner::cannotRun(const std::string& reason)
{
    fateRecord().markUnusable(m_program);
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "PluginScanner: cannot run %: % - the plug-ins are loaded without it", m_program,
                        reason);
}

std::vector<Fate> PluginScanner::fates(const std::vector<File>& files)
{
    FateRecord& record = fateRecord();
    std::vector<File> unjudged;
    for (const File& file : files) {
        if (!record.find(file.identity))
            unjudged.push_back(file);
    }
    if (!unjudged.empty() && !record.isUnusable(m_program))
        scan(unjudged, boundFromEnvironment());
    // A file the scanner ran over whose identity got no fate is not the file the scanner loaded.
    const Fate unfiled = record.isUnusable(m_program) ? Fate::Unscanned : Fate::Changed;
    std::vector<Fate> fates;
    for (const File& file : files)
        fates.push_back(record.find(file.identity).value_or(unfiled));
    return fates;
}

void PluginScanner::scan(const std::vector<File>& files, std::chrono::milliseconds bound)
{
    FateRecord& record = fateRecord();
    std::size_t from = 0;
    while (from < files.size()) {
        std::vector<std::string> paths = {m_soundLibrary};
        for (std::size_t index = from; index < files.size(); ++index)
            paths.push_back(files[index].path);
        std::string failure;
        const std::unique_ptr<ScannerProcess> process = ScannerProcess::start(m_program, paths, failure);
        if (!process) {
            cannotRun(failure);
            return;
        }
        const ScannerProcess::Next hello = process->next(bound);
        if (hello.wait != ScannerProcess::Wait::Record || hello.record.kind != ScannerRecord::Kind::Hello) {
            cannotRun(missingHello(hello, bound));
            return;
        }
        ScannerProcess::Next sound = process->next(bound);
        if (sound.wait == ScannerProcess::Wait::Record && sound.record.kind == ScannerRecord::Kind::Opened)
            sound = process->next(bound);
        const std::string proof = unsound(sound, m_soundLibrary, bound);
        if (!proof.empty()) {
            cannotRun(proof);
            return;
        }
        std::size_t at = from;
        // The file the scanner opened at the path of files[at], which is the one its loader got; none before
        // its opened record, or when it could not open one.
        std::optional<Utils::FileIdentity> opened;
        for (;;) {
            const ScannerProcess::Next next = process->next(bound);
            const bool isRecord = next.wait == ScannerProcess::Wait::Record;
            if (isRecord && next.record.kind == ScannerRecord::Kind::Opened) {
                if (next.record.identity != Utils::FileIdentity{})
                    opened = next.record.identity;
                continue;
            }
            if (isRecord && next.record.kind == ScannerRecord::Kind::File) {
                if (next.record.leftAChild)
                    Utils::writeLog(Utils::ZQ_LOG_WARNING,
                                    "PluginScanner: % left a process running in the scanner", files[at].path);
                // Kept under the identity of the file loaded: a file that changed since the file check read
                // it has no fate under the one read, and is judged again.
                if (opened && next.record.verdict != ScannerVerdict::Changed)
                    record.keep(*opened, fateOf(next.record.verdict));
                opened.reset();
                if (++at == files.size()) {
                    process->finish();
                    return;
                }
                continue;
            }
            // The file the scanner was at when it ended, stopped answering or broke its report's form.
            const Utils::FileIdentity& met = opened ? *opened : files[at].identity;
            if (next.wait == ScannerProcess::Wait::TimedOut) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING,
                                "PluginScanner: % hung the scanner for % ms and is skipped", files[at].path,
                                bound.count());
                record.keep(met, Fate::Hung);
            } else {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "PluginScanner: % crashed the scanner and is skipped",
                                files[at].path);
                record.keep(met, Fate::Crashed);
            }
            from = at + 1;
            break;
        }
    }
}

} // namespace Kestravion::Core
