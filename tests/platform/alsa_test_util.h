// Helpers for the tests that go through ALSA without a sound card: a private
// ALSA configuration with a capture device fed from a raw file, windows that
// record what is posted to them, and the program's records.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messaging.h"
#include "records/globals.h"

namespace alsatest {

// "faxin:FILE=/abs/file.raw" captures the file's bytes in the format set.
inline std::string faxinDevice(const std::string& rawPath)
{
    return "faxin:FILE=" + rawPath;
}

// The ALSA configuration is read once per process: set it before any ALSA call.
inline void useTestAlsaConfig()
{
    // One file per process: test processes run side by side.
    const std::string path = ::testing::TempDir() + "korvanel_test_alsa_" + std::to_string(::getpid()) + ".conf";
    std::ofstream(path) << "</usr/share/alsa/alsa.conf>\n"
                           "pcm.faxin {\n"
                           "    @args [ FILE ]\n"
                           "    @args.FILE { type string }\n"
                           "    type file\n"
                           "    slave.pcm \"null\"\n"
                           "    file \"/dev/null\"\n"
                           "    infile $FILE\n"
                           "    format \"raw\"\n"
                           "}\n";
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A window that keeps what is posted to it; onPost runs on the poster's thread.
class RecordingWindow : public platform::Target, public std::enable_shared_from_this<RecordingWindow> {
public:
    std::function<void(const platform::Message&)> onPost;

    static std::shared_ptr<RecordingWindow> create(platform::Hwnd& hwnd)
    {
        auto w = std::make_shared<RecordingWindow>();
        hwnd = platform::registerWindow(w);
        return w;
    }
    void post(const platform::Message& m) override
    {
        if (onPost)
            onPost(m);
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(m);
        }
        ready_.notify_all();
    }
    platform::MResult send(const platform::Message& m) override
    {
        post(m);
        return 0;
    }
    void waitCount(std::size_t n)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return messages_.size() >= n; });
    }
    std::vector<platform::Message> messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<platform::Message> messages_;
};

// The settings and reception records the capture functions use, with a main
// window and a sound-processing window that record their messages.
struct Program {
    SAVDATA settings{};
    std::unique_ptr<FAXDATA> fax = std::make_unique<FAXDATA>();
    WINDATA win;
    std::shared_ptr<RecordingWindow> main, process;

    Program()
    {
        settings.usSamprate = 11025;
        settings.usSampleBits = 8;
        settings.ulConnectorType = 8;
        ps = &settings;
        px = fax.get();
        main = RecordingWindow::create(win.hwndMain);
        process = RecordingWindow::create(win.hwndProcess);
    }
    ~Program()
    {
        platform::unregisterWindow(win.hwndMain);
        platform::unregisterWindow(win.hwndProcess);
    }
};

} // namespace alsatest
