// The benchmark program: options, help or summary, the output files, the validation test or one measuring
// run of every connected camera's depth, colour and audio nodes.
#include "BenchmarkDeviceManager.h"
#include "CommandLine.h"
#include "InteractiveRunnable.h"
#include "SampleOutput.h"
#include "TerminationSignalWatch.h"

#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include "foundation/system/ProcessUtils.h"
#include "foundation/threads/Thread.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace {

using namespace Benchmark;
using Kestravion::Context;

// Creates the files the command line names; false (after "Error creating '<path>' !") at the first that
// cannot be created.
bool openOutputs(const CommandLine& commandLine, BenchmarkDeviceManager& manager)
{
    using Kestravion::Utils::RecordFile;
    const std::pair<const std::optional<std::string>*, std::pair<RecordFile*, int>> files[] = {
            {&commandLine.depthCsvPath, {&manager.depthCsv, csvRowsPerFlush}},
            {&commandLine.depthRawPath, {&manager.depthRaw, rawFramesPerFlush}},
            {&commandLine.colorCsvPath, {&manager.colorCsv, csvRowsPerFlush}},
            {&commandLine.colorRawPath, {&manager.colorRaw, rawFramesPerFlush}},
            {&commandLine.audioCsvPath, {&manager.audioCsv, csvRowsPerFlush}},
    };
    for (const auto& [path, target] : files) {
        if (*path && !target.first->open(**path, target.second)) {
            std::printf("Error creating '%s' !", (*path)->c_str());
            return false;
        }
    }
    return true;
}

// For scripts that check an installation: 0 once a context could be made (after a key), else 1.
int validationTest(bool standalone)
{
    Context context;
    bool created = false;
    try {
        context = standalone ? Context::createStandalone() : Context::create();
        created = true;
    } catch (const Kestravion::Exception&) {
        // Not reported: the status says it.
    }
    std::string servers;
    if (Kestravion::Utils::findSimilarProcess("KestravionServer", servers))
        std::printf("%s\n", servers.c_str());
    else
        std::printf("No server found");
    std::fflush(stdout);
    if (!created)
        return 1;
    std::getchar();
    return 0;
}

// Closes the depth raw file, the CSV files and the colour raw file; a write that failed on the way is
// reported, status 1, and the file cut back to its last whole row or frame.
int closeOutputs(BenchmarkDeviceManager& manager)
{
    int status = 0;
    for (Kestravion::Utils::RecordFile* file :
         {&manager.depthRaw, &manager.depthCsv, &manager.colorCsv, &manager.audioCsv, &manager.colorRaw}) {
        const std::string path = file->path();
        if (!file->close()) {
            std::printf("Error writing to '%s'\n", path.c_str());
            status = 1;
        }
    }
    return status;
}

int measuringRun(BenchmarkDeviceManager& manager, const std::optional<std::string>& audioRecordPath)
{
    // Before the library starts a thread; watched from the start, so that a second signal ends even a
    // start that waits (for the server, or for the camera's configuration) at once.
    TerminationSignalWatch::blockInEveryThread();
    TerminationSignalWatch signals;
    signals.start();

    const BenchmarkSettings& settings = manager.settings();
    const bool recording = settings.audioEnabled && audioRecordPath;
    if (recording) {
        manager.waveWriter.setSamplingRate(settings.audioSampleRate);
        manager.waveWriter.setNumChannels(settings.audioChannels);
        if (const int code = manager.waveWriter.open(audioRecordPath->c_str()); code != 0) {
            std::printf("Error creating wave file (%s)\n", Kestravion::Utils::WaveWriter::errorString(code));
            return 1;
        }
    }
    manager.start();
    signals.quitLoopWith([context = manager.getContext()] { context.quit(); });
    InteractiveRunnable keyboard(manager.getContext());
    int status = 0;
    {
        Kestravion::Utils::Threading::Thread thread(&keyboard, nullptr, nullptr);
        thread.start(true);
        if (manager.writeCsvHeaders())
            manager.run();
        // Before the nodes stop: a quit made then would only wait for the stop's turn on the connection.
        signals.loopEnded();
        manager.stop();
        if (const std::string failure = signals.quitFailure(); !failure.empty())
            std::fprintf(stderr, "Couldn't quit the loop on a signal : %s\n", failure.c_str());
        keyboard.stop();
        status = manager.exitStatus();
        manager.keepCommonSamples();
        if (const int closing = closeOutputs(manager); status == 0)
            status = closing;
        manager.closeWaveFile();
    }
    // A run that a signal ended says so in its status, as a program that the signal ended would, unless a
    // failure of its own came first.
    if (status == 0 && signals.signalNumber() != 0)
        status = 128 + signals.signalNumber();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line reaches a file or pipe as it is printed, so a run that a signal ends loses none of them.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A write past a file size limit then fails like one on a full disk, and is told as such, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    CommandLine commandLine = parseCommandLine(argc, argv);
    std::fputs(commandLine.messages.c_str(), stdout);
    if (commandLine.usage) {
        std::fputs(helpText(argv[0]).c_str(), stdout);
        // A script that passes a wrong option must not take the run for done.
        return commandLine.refused ? 2 : 0;
    }
    int status = 0;
    {
        BenchmarkDeviceManager manager(commandLine.settings);
        if (!openOutputs(commandLine, manager))
            return 1;
        if (commandLine.validation)
            return validationTest(manager.settings().standalone);
        OpenOutputs outputs;
        outputs.depthCsv = manager.depthCsv.isOpen();
        outputs.depthRaw = manager.depthRaw.isOpen();
        outputs.colorCsv = manager.colorCsv.isOpen();
        outputs.audioCsv = manager.audioCsv.isOpen();
        outputs.audioRecording = commandLine.audioRecordPath.has_value();
        std::fputs(summaryText(manager.settings(), outputs).c_str(), stdout);
        try {
            status = measuringRun(manager, commandLine.audioRecordPath);
        } catch (const RunAbort& abort) {
            status = abort.status;
        } catch (const std::system_error& failure) {
            std::fprintf(stderr, "benchmark: %s\n", failure.what());
            status = 255;
        }
    }
    std::fflush(stdout);
    return status;
}
