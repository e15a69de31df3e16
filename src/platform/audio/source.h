// Where the recorder's samples come from and where a copy of them may go.
//
// A source delivers mono PCM bytes in its own format: a WAV file, standard
// input, or a sound card. A live source (a sound card) runs on its own clock
// and does not wait for the consumer; the others are read as fast as the
// consumer takes buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/audioformat.h"

namespace platform::audio {

class AudioSource {
public:
    virtual ~AudioSource() = default;

    virtual AudioFormat format() const = 0;

    // Blocks until n bytes are read, the stream ends or interrupt() is
    // called; returns the bytes read.
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;

    // No more samples will come (end of file, or a read error: see error()).
    virtual bool ended() const = 0;

    // A sound card: samples come at their own pace and are lost if nobody
    // takes them.
    virtual bool live() const = 0;

    // Makes a read blocked in another thread return soon. Safe from any thread;
    // the source stays usable for later reads.
    virtual void interrupt() = 0;

    // Why the stream ended early, empty for a plain end.
    virtual std::string error() const { return {}; }

    // The stream ended before any sample: the input could not be used at all.
    virtual bool heldNothing() const { return false; }
};

// Takes a copy of the samples as they are recorded (the monitor).
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t n, const AudioFormat& format) = 0;
};

// The byte value of silence: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit.
inline std::uint8_t silenceByte(const AudioFormat& f)
{
    return f.bitsPerSample == 8 ? 0x80 : 0x00;
}

} // namespace platform::audio
