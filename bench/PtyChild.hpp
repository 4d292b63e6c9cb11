#pragma once

// A program started on a pseudo-terminal of 80x25, the way a terminal window starts it, with the
// terminal side read by the harness.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep::bench {

// The child's terminal type, and its locale: LANG alone when given (LC_ALL and LC_CTYPE unset),
// else the harness's own.
struct PtyEnvironment {
    std::string term = "xterm-256color";
    std::optional<std::string> lang;
};

// Further variables for the child, each set, or removed when its value is empty.
using PtyVariables = std::vector<std::pair<std::string, std::string>>;

class PtyChild {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `argv` in `directory`; `started` is taken just before the fork.
    PtyChild(const std::vector<std::string>& argv, const std::string& directory,
             const PtyEnvironment& environment = {}, const PtyVariables& variables = {}) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        started_ = Clock::now();
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) execute(argv, directory, environment, variables);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    ~PtyChild() {
        stop();
        if (master_ >= 0) ::close(master_);
    }

    [[nodiscard]] bool running() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    // The terminal side, for a harness that reads it itself.
    [[nodiscard]] int master() const { return master_; }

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

    // Reads until `text` has come (if given) and then the output stays quiet for `quiet`;
    // returns what came meanwhile.
    std::string readUntilQuiet(
        std::string_view text, std::chrono::milliseconds quiet,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(90000)) {
        const std::size_t from = output_.size();
        const auto deadline = Clock::now() + timeout;
        bool seen = text.empty();
        while (Clock::now() < deadline) {
            pollfd input{.fd = master_, .events = POLLIN, .revents = 0};
            const int ready = ::poll(&input, 1, static_cast<int>(quiet.count()));
            if (ready == 0 && seen) break;
            if (ready <= 0) continue;
            if (!readOnce(0)) break;
            if (!seen) seen = output_.find(text) != std::string::npos;
        }
        return output_.substr(from);
    }

    // Everything the program has written so far.
    [[nodiscard]] const std::string& output() const { return output_; }

    void type(std::string_view keys) const {
        // A few keys always fit into the pseudo-terminal's queue.
        [[maybe_unused]] const ssize_t written = ::write(master_, keys.data(), keys.size());
    }

    [[nodiscard]] double secondsToArrival() const {
        return std::chrono::duration<double>(arrived_ - started_).count();
    }

    void resize(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
    }

    // Stops the terminal's output, as a terminal that nobody reads; returns the held slave
    // (-1 if it could not be opened), on which tcflow(TCOON) lets the output go on.
    [[nodiscard]] int stopOutput() const {
        std::array<char, 64> name{};
        if (::ptsname_r(master_, name.data(), name.size()) != 0) return -1;
        const int slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave >= 0) ::tcflow(slave, TCOOFF);  // NOLINT(concurrency-mt-unsafe): one thread
        return slave;
    }

    // Signals the program and waits for it to end; the time it took, or nothing after `limit`.
    std::optional<std::chrono::milliseconds> endBy(int signal, std::chrono::milliseconds limit) {
        const auto start = Clock::now();
        ::kill(pid_, signal);
        while (Clock::now() - start < limit) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            }
            ::usleep(1000);
        }
        return std::nullopt;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        drain(std::chrono::milliseconds(20));
        int status = 0;
        rusage usage{};
        ::wait4(pid_, &status, 0, &usage);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): glibc declares it so
        peakKilobytes_ = usage.ru_maxrss;
        pid_ = -1;
    }

    // The most memory the program ever held (its peak resident set), known once it has stopped.
    [[nodiscard]] long peakKilobytes() const { return peakKilobytes_; }

private:
    [[noreturn]] static void execute(const std::vector<std::string>& argv,
                                     const std::string& directory,
                                     const PtyEnvironment& environment,
                                     const PtyVariables& variables) {
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        // NOLINTBEGIN(concurrency-mt-unsafe): the forked child has only this thread
        ::setenv("TERM", environment.term.c_str(), 1);
        if (environment.lang) {
            ::setenv("LANG", environment.lang->c_str(), 1);
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_CTYPE");
        }
        for (const auto& [name, value] : variables) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // NOLINTEND(concurrency-mt-unsafe)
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
    long peakKilobytes_ = 0;
};

}  // namespace zep::bench
