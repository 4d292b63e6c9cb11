#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zep::e2e {

// A private PulseAudio server with one null sink, reached by ALSA's default PCM through the
// pulse plugin: HOME and XDG_RUNTIME_DIR point at private directories that hold the server's
// socket, its cookie and state and an .asoundrc routing "default" to it, so that neither the
// server nor its clients touch the machine's own sound server or leave anything behind. The
// server can be frozen as a hung one would be: it keeps accepting connections and answers nothing.
class PulseServer {
public:
    // Why no server can run here (what is not installed), or empty when one can.
    static std::string unavailableReason();

    // Starts the server and waits until it answers; throws if it does not.
    PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    ~PulseServer();

    // The variables that lead a client (a program or this process) to the server.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> environment() const;
    void exportEnvironment() const;

    void freeze() const;
    void thaw() const;

    // A private folder that goes with the server, for a test's files.
    [[nodiscard]] const std::filesystem::path& folder() const { return home_; }

    // Records the null sink's monitor (48 kHz mono, 16-bit) into `file` until stopRecording().
    void startRecording(const std::filesystem::path& file);
    void stopRecording();

private:
    [[nodiscard]] pid_t spawn(const std::vector<std::string>& command,
                              const std::filesystem::path& output,
                              const std::filesystem::path& errors = {}) const;
    [[nodiscard]] bool answers() const;

    std::filesystem::path home_;
    std::filesystem::path runtime_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
};

}  // namespace zep::e2e
