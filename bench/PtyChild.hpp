#pragma once

// A program started on a pseudo-terminal of 80x25, the way a terminal window starts it, with the
// terminal side read by the harness.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zep::bench {

class PtyChild {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `argv` in `directory` with TERM=xterm-256color; `started` is taken just before the
    // fork.
    PtyChild(const std::vector<std::string>& argv, const std::string& directory) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        started_ = Clock::now();
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) execute(argv, directory);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    ~PtyChild() {
        stop();
        if (master_ >= 0) ::close(master_);
    }

    [[nodiscard]] bool running() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    // Reads the terminal until `text` has come (true) or `timeout` has passed; `arrived` is the
    // moment the read that completed it returned.
    bool readUntil(std::string_view text, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (output_.find(text, searched_) == std::string::npos) {
            searched_ = output_.size() >= text.size() ? output_.size() - text.size() + 1 : 0;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !readOnce(static_cast<int>(left.count()) + 1)) return false;
        }
        searched_ = output_.find(text, searched_) + text.size();
        return true;
    }

    // Reads whatever the program writes for `period`, so that its output never blocks it.
    void drain(std::chrono::milliseconds period) {
        const auto deadline = Clock::now() + period;
        for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            readOnce(static_cast<int>(left.count()) + 1);
        }
    }

    // Everything the program has written so far.
    [[nodiscard]] const std::string& output() const { return output_; }

    void type(std::string_view keys) const {
        static_cast<void>(::write(master_, keys.data(), keys.size()));
    }

    [[nodiscard]] double secondsToArrival() const {
        return std::chrono::duration<double>(arrived_ - started_).count();
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        drain(std::chrono::milliseconds(20));
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    [[noreturn]] static void execute(const std::vector<std::string>& argv,
                                     const std::string& directory) {
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the forked child has only this thread
        ::setenv("TERM", "xterm-256color", 1);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }

    bool readOnce(int timeoutMs) {
        pollfd input{.fd = master_, .events = POLLIN, .revents = 0};
        if (::poll(&input, 1, timeoutMs) <= 0) return false;
        char chunk[4096];
        const ssize_t count = ::read(master_, chunk, sizeof chunk);
        if (count <= 0) return false;
        arrived_ = Clock::now();
        output_.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    Clock::time_point started_;
    Clock::time_point arrived_;
    std::string output_;
    std::size_t searched_ = 0;
};

}  // namespace zep::bench
