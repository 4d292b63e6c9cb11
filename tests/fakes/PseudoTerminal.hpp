#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>

#include "screen/Screen.hpp"

namespace zep::fakes {

// A pseudo-terminal of 80x25: the slave side is the program's terminal, and writing to the
// master side is typing. In raw mode the slave has VMIN=1 and VTIME=0, as the game's terminal
// session leaves a real terminal (a read waits for a byte); otherwise it is as a terminal window
// opens it.
class PseudoTerminal {
public:
    enum class Mode : std::uint8_t { AsOpened, Raw };

    explicit PseudoTerminal(Mode mode = Mode::Raw) {
        winsize size{};
        size.ws_col = kScreenColumns;
        size.ws_row = kScreenRows;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        if (mode == Mode::Raw) makeRaw();
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() {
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
    void makeRaw() const {
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(slave_, TCSANOW, &raw);
    }

    int master_ = -1;
    int slave_ = -1;
};

}  // namespace zep::fakes
