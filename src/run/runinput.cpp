#include "run/runinput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <ctime>
#include <sys/stat.h>

#include "korvanel_paths.h"
#include "picture/picturename.h"
#include "platform/audio/input.h"
#include "reception/soundthread.h"
#include "records/globals.h"
#include "run/progress.h"
#include "run/session.h"

namespace {

std::time_t recordingStart = 0;
std::uint32_t recordingRate = 1;
std::uint64_t recordingSamples = 0; // the length of a file; 0: not known
RunInput* runInput = nullptr;       // the run's record, kept by the entry routine

// A recording decoded later gets the names it would have had live: its
// start (modification time less duration) plus the position reached.
std::time_t RecordingClock()
{
    return recordingStart + static_cast<std::time_t>(ProcessedSamples() / recordingRate);
}

} // namespace

std::string DemoRecordingPath()
{
    const QString candidates[] = {
        QCoreApplication::applicationDirPath() + "/samples/demo.wav",
        QCoreApplication::applicationDirPath() + "/../share/korvanel/demo.wav",
        QString(KORVANEL_SAMPLES_DIR) + "/demo.wav",
        QString(KORVANEL_INSTALLED_SAMPLES_DIR) + "/demo.wav",
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath().toStdString();
    return {};
}

bool ConfigureInput(const Options& options, RunInput& input, std::string& error)
{
    namespace audio = platform::audio;
    std::string path = options.input;
    if (options.demo) {
        path = DemoRecordingPath();
        if (path.empty()) {
            error = "The sample recording demo.wav was not found";
            return false;
        }
    }
    audio::InputConfig config;
    config.device = options.device;
    config.realtime = options.realtime;
    config.rawFormat = audio::AudioFormat{ps->usSamprate, ps->usSampleBits};
    if (options.rawRate) {
        config.raw = true;
        config.rawFormat = audio::AudioFormat{options.rawRate, options.rawBits};
    }
    if (path.empty()) {
        config.kind = audio::InputKind::SoundCard;
        audio::setInput(config);
        return true;
    }
    config.kind = path == "-" ? audio::InputKind::Stdin : audio::InputKind::File;
    config.path = path;
    audio::setInput(config);
    runInput = &input;
    CurrentSession().fileInput = true;
    if (config.raw && config.kind == audio::InputKind::File) {
        const QFileInfo file(QString::fromStdString(path));
        if (!file.exists() || file.isDir() || !file.isReadable()) {
            error = path + (!file.exists() ? ": No such file"
                            : file.isDir() ? ": Is a folder, not a recording"
                                           : ": Permission denied");
            return false;
        }
    }
    // A pipe may send nothing for a long time (an SDR program still starting):
    // it is opened where its samples are read, and the window comes up at once.
    if (audio::mayWaitForBytes(config))
        return true;
    const auto format = audio::inputFormat(&error);
    if (!format)
        return false;
    ApplyInputFormat(*format);
    if (struct stat st{}; config.kind == audio::InputKind::File && ::stat(path.c_str(), &st) == 0) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t seconds = bytes / std::max<std::uint32_t>(1, audio::bytesPerSecond(*format));
        recordingSamples = bytes / (format->bitsPerSample / 8u);
        recordingStart = st.st_mtime - static_cast<std::time_t>(seconds);
        SetPictureClock(&RecordingClock);
    }
    return true;
}

void ApplyInputFormat(const platform::audio::AudioFormat& format)
{
    if (runInput && !runInput->overridden) {
        runInput->overridden = true;
        runInput->userRate = ps->usSamprate;
        runInput->userBits = ps->usSampleBits;
    }
    ps->usSamprate = static_cast<std::uint16_t>(format.sampleRate);
    ps->usSampleBits = format.bitsPerSample;
    if (runInput) {
        runInput->runRate = ps->usSamprate;
        runInput->runBits = ps->usSampleBits;
    }
    recordingRate = std::max<std::uint32_t>(1, format.sampleRate);
    ps->usHalfline = HalfLineFor(*ps);
}

void RestoreUserFormat(const RunInput& input)
{
    if (!input.overridden)
        return;
    // A field that no longer holds the file's value was set in Set
    // Parameters during the run: the user's new choice is kept.
    if (ps->usSamprate == input.runRate)
        ps->usSamprate = input.userRate;
    if (ps->usSampleBits == input.runBits)
        ps->usSampleBits = input.userBits;
    ps->usHalfline = HalfLineFor(*ps);
}

void StartInputRun(const Options& options, platform::Hwnd)
{
    Session& s = CurrentSession();
    s.exitAtEnd = options.exitAtEnd || options.demo;
    s.autoAtStart = options.autoMode || options.demo;
    StartInputProgress();
}

void StartInputProgress()
{
    // A pipe's rate is known once its header has arrived.
    if (CurrentSession().fileInput && runInput && runInput->overridden)
        StartProgress(recordingSamples, recordingRate);
}
