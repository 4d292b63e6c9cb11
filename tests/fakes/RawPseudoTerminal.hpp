#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zep::fakes {

// A pseudo-terminal whose slave side is in raw mode with VMIN=0 and VTIME=0, as the game's
// terminal session leaves a real terminal: a read of the slave returns at once. Writing to
// the master side is typing.
class RawPseudoTerminal {
public:
    RawPseudoTerminal() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    RawPseudoTerminal(const RawPseudoTerminal&) = delete;
    RawPseudoTerminal& operator=(const RawPseudoTerminal&) = delete;
    ~RawPseudoTerminal() {
        closeMaster();
        if (slave_ >= 0) ::close(slave_);
    }

    [[nodiscard]] bool open() const { return master_ >= 0 && slave_ >= 0; }
    [[nodiscard]] int master() const { return master_; }
    [[nodiscard]] int slave() const { return slave_; }

    // Hangs the terminal up, as a closed terminal window does.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace zep::fakes
