// A capture device as the capability probe sees it: it can be opened, asked
// whether it records a format, and closed. Tests put a fake behind it.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audioformat.h"

namespace platform::audio {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // 0, or the error code (a positive errno value) why it cannot be opened.
    virtual int open() = 0;
    // 0 when mono recording in this format is possible, else the error code.
    virtual int probe(const AudioFormat& format) = 0;
    virtual void close() = 0;
};

// The ALSA capture device of that name, probed with hw-params tests.
std::unique_ptr<AudioDevice> makeAlsaDevice(const std::string& name);

} // namespace platform::audio
