#include "platform/audio/streamsource.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/wavfile.h"

namespace platform::audio {

namespace {

// The bytes of a descriptor, with the few already peeked put in front, and a
// wake-up pipe that ends a blocked read. Wrapped in a FILE so the WAV header
// reader can use it.
struct Channel {
    int fd = -1;
    bool ownsFd = false;
    std::uint8_t prefix[4] = {};
    std::size_t prefixLen = 0;
    std::size_t prefixPos = 0;
    int wake[2] = {-1, -1};
    int cancel = -1; // while opening: readable when the open is to give up
    std::atomic<bool> interrupted{false};

    ~Channel()
    {
        if (ownsFd && fd >= 0)
            ::close(fd);
        for (int w : wake)
            if (w >= 0)
                ::close(w);
    }
};

ssize_t channelRead(void* cookie, char* buf, std::size_t size)
{
    auto* c = static_cast<Channel*>(cookie);
    if (c->prefixPos < c->prefixLen) {
        std::size_t n = std::min(size, c->prefixLen - c->prefixPos);
        std::memcpy(buf, c->prefix + c->prefixPos, n);
        c->prefixPos += n;
        return static_cast<ssize_t>(n);
    }
    for (;;) {
        pollfd fds[3] = {{c->fd, POLLIN, 0}, {c->wake[0], POLLIN, 0}, {c->cancel, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (fds[2].revents & POLLIN) {
            errno = ECANCELED;
            return -1;
        }
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (::read(c->wake[0], drain, sizeof drain) > 0) {
            }
            c->interrupted = true;
            errno = EINTR;
            return -1;
        }
        ssize_t got = ::read(c->fd, buf, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got;
    }
}

// Reads until n bytes, or less when the descriptor ends or fails; a wait for
// the first bytes of an idle pipe gives up when the channel's open is cancelled.
std::size_t readFully(Channel* c, std::uint8_t* dst, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = channelRead(c, reinterpret_cast<char*>(dst + got), n - got);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

class StreamSource : public AudioSource {
public:
    StreamSource(std::unique_ptr<Channel> channel, std::FILE* file, std::string name, AudioFormat format,
                 std::uint64_t bytesLeft, bool untilEof)
        : channel_(std::move(channel)), file_(file), name_(std::move(name)), format_(format), bytesLeft_(bytesLeft),
          untilEof_(untilEof)
    {
    }
    ~StreamSource() override { std::fclose(file_); }

    AudioFormat format() const override { return format_; }
    bool live() const override { return false; }
    bool ended() const override { return ended_; }
    std::string error() const override { return error_; }
    bool heldNothing() const override { return ended_ && delivered_ == 0 && riff_; }

    void interrupt() override
    {
        char b = 1;
        [[maybe_unused]] ssize_t r = ::write(channel_->wake[1], &b, 1);
    }

    std::size_t read(std::uint8_t* dst, std::size_t n) override
    {
        if (ended_)
            return 0;
        if (!untilEof_ && bytesLeft_ < n)
            n = static_cast<std::size_t>(bytesLeft_);
        // A short count from fread means the end, an error, or interrupt().
        std::size_t got = std::fread(dst, 1, n, file_);
        delivered_ += got;
        if (got < n) {
            if (std::feof(file_)) {
                ended_ = true;
                // A header with a length over fewer bytes: a recording cut off.
                if (!untilEof_ && bytesLeft_ > got) {
                    const std::uint64_t rate = std::max<std::uint64_t>(1, bytesPerSecond(format_));
                    error_ = name_ + ": the recording ends early: its header gives " +
                             std::to_string((delivered_ + bytesLeft_ - got) / rate) + " s of audio, but " +
                             std::to_string(delivered_ / rate) + " s are there";
                } else if (delivered_ == 0 && riff_) {
                    error_ = name_ + ": the WAV recording holds no samples";
                }
            } else if (channel_->interrupted.exchange(false)) {
                std::clearerr(file_);
            } else {
                error_ = name_ + ": " + std::strerror(errno);
                ended_ = true;
            }
        }
        if (!untilEof_) {
            bytesLeft_ -= got;
            if (bytesLeft_ == 0)
                ended_ = true;
        }
        return got;
    }

private:
    std::unique_ptr<Channel> channel_;
    std::FILE* file_;
    std::string name_;
    AudioFormat format_;
    std::uint64_t bytesLeft_;
    bool untilEof_;
    bool ended_ = false;
    bool riff_ = true;
    std::uint64_t delivered_ = 0;
    std::string error_;

public:
    void setHeaderless() { riff_ = false; }
};

std::string checkFormat(const AudioFormat& f)
{
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return std::to_string(f.bitsPerSample) + "-bit samples are not supported (8 or 16 bits are)";
    if (f.sampleRate < kMinSampleRate)
        return "a rate of " + std::to_string(f.sampleRate) +
               " samples per second cannot carry the fax tones: they reach 2300 Hz, which needs at least " +
               std::to_string(kMinSampleRate) + " samples per second";
    if (f.sampleRate > kMaxSampleRate)
        return "a rate of " + std::to_string(f.sampleRate) + " samples per second is not supported (" +
               std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " are)";
    return {};
}

// Peeks at the first bytes of the channel and builds the source: a WAV
// stream when they are "RIFF", else raw samples when rawFormat is given.
// Headerless: raw samples whatever the first bytes are.
std::unique_ptr<AudioSource> makeSource(std::unique_ptr<Channel> c, const std::string& name,
                                        const AudioFormat* rawFormat, std::string& error, bool headerless = false)
{
    if (::pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = name + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!headerless) {
        c->prefixLen = readFully(c.get(), c->prefix, sizeof c->prefix);
        if (c->prefixLen < sizeof c->prefix && errno == ECANCELED) {
            error = kOpenCancelled;
            return nullptr;
        }
    }
    bool riff = c->prefixLen == 4 && std::memcmp(c->prefix, "RIFF", 4) == 0;
    if (!riff && !rawFormat) {
        error = name + ": The file is not a WAV recording";
        return nullptr;
    }
    cookie_io_functions_t io{channelRead, nullptr, nullptr, nullptr};
    std::FILE* file = fopencookie(c.get(), "r", io);
    if (!file) {
        error = name + ": " + std::strerror(errno);
        return nullptr;
    }
    AudioFormat format = rawFormat ? *rawFormat : AudioFormat{};
    std::uint64_t bytes = 0;
    bool untilEof = true;
    if (riff) {
        WavInfo info{};
        std::string why;
        if (!readWavHeader(file, info, why)) {
            const bool cancelled = errno == ECANCELED;
            std::fclose(file);
            error = cancelled ? kOpenCancelled : name + ": " + (why.empty() ? "not a readable WAV file" : why);
            return nullptr;
        }
        // A header that gives no length over a file that ends with it holds nothing either.
        struct stat st {};
        bool endsHere = false;
        if (info.untilEof && ::fstat(c->fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const int next = std::fgetc(file); // a file never waits
            endsHere = next == EOF;
            if (!endsHere)
                std::ungetc(next, file);
        }
        if ((!info.untilEof && info.dataBytes == 0) || (info.untilEof && endsHere)) {
            std::fclose(file);
            error = name + ": the WAV recording holds no samples";
            return nullptr;
        }
        format = info.format;
        bytes = info.dataBytes;
        untilEof = info.untilEof;
    }
    if (std::string why = checkFormat(format); !why.empty()) {
        std::fclose(file);
        error = name + ": " + why;
        return nullptr;
    }
    c->cancel = -1; // open: from now on only interrupt() ends a wait
    auto source = std::make_unique<StreamSource>(std::move(c), file, name, format, bytes, untilEof);
    if (!riff)
        source->setHeaderless();
    return source;
}

} // namespace

std::unique_ptr<AudioSource> openWavFile(const std::string& path, std::string& error, int cancelFd)
{
    auto c = std::make_unique<Channel>();
    c->cancel = cancelFd;
    c->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (c->fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    c->ownsFd = true;
    struct stat st {};
    if (::fstat(c->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": this is a folder, not a WAV recording";
        return nullptr;
    }
    return makeSource(std::move(c), path, nullptr, error);
}

std::unique_ptr<AudioSource> openRawInput(int fd, const std::string& path, const AudioFormat& format,
                                          std::string& error)
{
    auto c = std::make_unique<Channel>();
    c->fd = fd;
    if (!path.empty()) {
        c->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (c->fd < 0) {
            error = path + ": " + std::strerror(errno);
            return nullptr;
        }
        c->ownsFd = true;
    }
    return makeSource(std::move(c), path.empty() ? "standard input" : path, &format, error, true);
}

std::unique_ptr<AudioSource> openStreamInput(int fd, const AudioFormat& rawFormat, std::string& error,
                                             const std::string& name, int cancelFd)
{
    auto c = std::make_unique<Channel>();
    c->cancel = cancelFd;
    c->fd = fd;
    return makeSource(std::move(c), name, &rawFormat, error);
}

} // namespace platform::audio
