#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>

#include "fakes/PseudoTerminal.hpp"

namespace zep {

// A pseudo-terminal as a terminal window opens it, for the session and the display on it: what
// the terminal received, and a change of the window's size.
class TerminalOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(terminal_.open());
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    // Everything the terminal received so far; waits briefly for output still on its way.
    std::string output() const {
        std::string got;
        std::array<char, 4096> buffer{};
        pollfd in{master_, POLLIN, 0};
        while (poll(&in, 1, 100) > 0) {
            const ssize_t n = read(master_, buffer.data(), buffer.size());
            if (n <= 0) break;
            got.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

    void resizeTo(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
        kill(getpid(), SIGWINCH);
    }

    fakes::PseudoTerminal terminal_{fakes::PseudoTerminal::Mode::AsOpened};
    const int master_ = terminal_.master();
    const int slave_ = terminal_.slave();
};

}  // namespace zep
