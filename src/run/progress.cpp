#include "run/progress.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "platform/console.h"
#include "reception/soundthread.h"
#include "run/savedpicture.h"

namespace {

constexpr int kProgressIntervalMs = 500;

QTimer* progressTimer = nullptr;

std::string ClockText(std::uint64_t seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return buf;
}

} // namespace

std::string ProgressText(std::uint64_t samples, std::uint64_t totalSamples, std::uint32_t sampleRate, unsigned pictures)
{
    const std::uint32_t rate = std::max<std::uint32_t>(sampleRate, 1);
    std::string text;
    if (totalSamples > 0) {
        samples = std::min(samples, totalSamples);
        text = ClockText(samples / rate) + " of " + ClockText(totalSamples / rate) + " (" +
               std::to_string(samples * 100 / totalSamples) + "%)";
    } else {
        text = ClockText(samples / rate) + " received";
    }
    return text + ", " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures");
}

void StartProgress(std::uint64_t totalSamples, std::uint32_t sampleRate)
{
    if (progressTimer || !isatty(STDERR_FILENO))
        return;
    const auto show = [totalSamples, sampleRate] {
        platform::console::progress(ProgressText(ProcessedSamples(), totalSamples, sampleRate, PicturesSaved()));
    };
    progressTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(progressTimer, &QTimer::timeout, progressTimer, show);
    progressTimer->start(kProgressIntervalMs);
    show();
}

void StopProgress()
{
    delete progressTimer;
    progressTimer = nullptr;
    platform::console::progress({});
}
