#include "dialogs/helpsound.h"

#include "platform/audio/playback.h"
#include "platform/datafiles.h"
#include "platform/desktop.h"
#include "records/globals.h"

void PlayHelpSound(const WINDATA* pvw)
{
    if (fRecording) {
        platform::showInfoBox(pvw->hwndMain, "CANNOT PLAY SOUND", "Sound card currently recording fax.");
        return;
    }
    const QString file = platform::dataFile("CRICKET.WAV");
    using platform::audio::PlayOutcome;
    std::string why;
    const PlayOutcome outcome = platform::audio::playWavFile(file.toStdString(), &why);
    if (outcome == PlayOutcome::Playing)
        return;
    // The box's own words first, then the cause and what can be done.
    std::string text = "Maybe CRICKET.WAV is missing.\n\n";
    if (outcome == PlayOutcome::NoDevice)
        text += "No sound can be played: " + why +
                ". Connect speakers or a sound card, or make another device ALSA's default; "
                "receiving does not need one.";
    else
        text += why + ". Installing KORVANEL again puts the file back.";
    platform::showErrorBox(pvw->hwndMain, "CANNOT PLAY SOUND", text);
}
