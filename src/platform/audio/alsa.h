// Sound capture from an ALSA device, the device's error texts, and the
// capture-source mixer control that chooses microphone or line in.
//
// Error codes are positive errno values, as ALSA's negative returns turned
// around; they travel in the low half of WM_SHOW_ERROR's second parameter.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/source.h"

namespace platform::audio {

// The device's own text for an error code, empty when there is none.
// kInputErrorCode gives the last message set with setInputErrorText().
std::string audioErrorText(int code);

// ALSA's own messages on standard error are turned off: the program reports
// failures itself, in its own words. Called before every open.
void quietAlsaLog();

// A code of our own for "the file or standard input cannot be used"; its text
// names the file and the reason.
constexpr int kInputErrorCode = 0xF001;
void setInputErrorText(const std::string& text);

// The device opened for a name: "hw:N" becomes "plughw:N", so ALSA converts
// a rate or width the card cannot take itself.
std::string captureDeviceName(const std::string& device);

// Empty when the device gives what was asked; else the reason in words.
std::string formatMismatch(const AudioFormat& requested, unsigned obtainedRate, bool formatObtained);

// Connector types of the settings: which input the card records from.
constexpr unsigned kConnectorMicrophone = 8;
constexpr unsigned kConnectorLineIn = 9;

// A live capture from an ALSA device, mono at the format's rate and width
// (U8 or S16_LE), read in period-sized chunks. An overrun loses samples and
// goes on, as a sound card does.
class AlsaCapture : public AudioSource {
public:
    // Opens and starts the device; null with code set on failure.
    static std::unique_ptr<AlsaCapture> open(const std::string& device, const AudioFormat& format, int& code);
    ~AlsaCapture() override;

    AudioFormat format() const override { return format_; }
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    bool ended() const override { return errorCode_ != 0; }
    bool live() const override { return true; }
    void interrupt() override;
    std::string error() const override { return errorCode_ ? audioErrorText(errorCode_) : std::string(); }
    int errorCode() const { return errorCode_; }

    // Chooses microphone (8) or line in (9) through the card's capture-source
    // control; false where the card has none (nothing is changed then).
    bool selectInput(unsigned connectorType);

private:
    struct Impl;
    explicit AlsaCapture(std::unique_ptr<Impl> impl, const AudioFormat& format);
    std::unique_ptr<Impl> impl_;
    AudioFormat format_;
    int errorCode_ = 0;
};

} // namespace platform::audio
