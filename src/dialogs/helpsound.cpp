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
    if (!platform::audio::playWavFile(file.toStdString()))
        platform::showErrorBox(pvw->hwndMain, "CANNOT PLAY SOUND", "Maybe CRICKET.WAV is missing.");
}
