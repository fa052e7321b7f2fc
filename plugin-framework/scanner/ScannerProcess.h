// One run of the plug-in scanner program: started with posix_spawn over a list of files, its report read
// with a deadline, and its end.
#pragma once

#include "plugin-framework/scanner/ScannerReport.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Kestravion::Core {

// The program gets the paths on its standard input (a memory file written whole before it starts, so no
// write can block), its report pipe as descriptor 3, /dev/null as its standard output (a library's
// initialiser that prints would print twice) and the caller's standard error, no other descriptor of the
// caller's, an empty signal mask, the default disposition of the signals a server blocks or ignores, and a
// process group of its own. It is never forked: posix_spawn is safe in a threaded process. Its process group
// is killed (SIGKILL) and the program reaped when the object goes or finish() is called, so no process a
// library's code started in it outlives the run. One owner, one thread at a time.
class ScannerProcess
{
public:
    // A running scanner, or null with failure saying why it could not be started (the program missing or
    // not executable, no pipe or memory file).
    static std::unique_ptr<ScannerProcess> start(const std::string& program,
                                                 const std::vector<std::string>& paths, std::string& failure);
    ~ScannerProcess();
    ScannerProcess(const ScannerProcess&) = delete;
    ScannerProcess& operator=(const ScannerProcess&) = delete;

    // What waiting for the next record gave.
    enum class Wait
    {
        // The record is in the result (Broken when the report broke its form).
        Record,
        // Nothing whole came within the bound.
        TimedOut,
        // The program closed its report (it ended) before a whole record.
        Ended,
    };
    struct Next
    {
        Wait wait = Wait::Ended;
        ScannerRecord record{};
    };
    // The next record, waiting at most bound from now for its bytes.
    Next next(std::chrono::milliseconds bound);
    // After the last record: ends the program and its group at once and reaps it. The report's end is not
    // awaited: a process a library started may hold the report for as long as it lives.
    void finish();

private:
    ScannerProcess(pid_t pid, int report, std::uint32_t fileCount);
    // One read of the report into the reader, waiting at most until the deadline; false when nothing came
    // by then. At the report's end (or a failed read) the report is closed.
    bool readMore(std::chrono::steady_clock::time_point deadline);
    void killAndReap();

    pid_t m_pid;
    int m_report;
    ScannerReportReader m_reader;
    bool m_reaped = false;
};

} // namespace Kestravion::Core
