// A program between a terminal and the game that passes everything but the arrow keys: the game
// runs on a pseudo-terminal of the same size, its output goes to the terminal unchanged, and what
// is typed reaches it without the arrows' sequences (ESC [ A..D, ESC O A..D). A game played
// through it cannot move its player, which the tests of the play script use to see it fail.
// Usage: zep_arrow_dropper PROGRAM [ARGUMENT...]; its status is the program's.

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Takes typed bytes one by one and gives back what is not part of an arrow's sequence; a
// sequence split across reads is held until it is known.
class ArrowFilter {
public:
    std::string feed(char byte) {
        pending_ += byte;
        if (pending_ == "\x1b" || pending_ == "\x1b[" || pending_ == "\x1bO") return {};
        std::string out;
        const bool arrow = pending_.size() == 3 && byte >= 'A' && byte <= 'D';
        if (!arrow) out = pending_;
        pending_.clear();
        return out;
    }

private:
    std::string pending_;
};

// Copies between the terminal and the program until the program's side closes.
void relay(int master) {
    ArrowFilter filter;
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}}};
    std::array<char, 4096> buffer{};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(master, buffer.data(), buffer.size());
            if (n <= 0) return;
            writeAll(STDOUT_FILENO, std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (n <= 0) {
                fds[0].fd = -1;  // nothing more is typed; the program's output still goes out
                continue;
            }
            std::string passed;
            for (ssize_t i = 0; i < n; ++i)
                passed += filter.feed(buffer[static_cast<std::size_t>(i)]);
            writeAll(master, passed);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: zep_arrow_dropper PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    winsize size{};
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, terminal ? &saved : nullptr, &size);
    if (child < 0) return 1;
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    if (terminal) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    relay(master);
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
