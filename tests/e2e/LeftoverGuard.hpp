#pragma once

#include <string>

namespace zep::e2e {

// What an end-to-end test starts and makes outside its own process (a tmux server with the game
// in it, a scratch folder) goes when the test process ends, however it ends. CTest's timeout
// kills a test and its children with SIGKILL, so no destructor runs, and the tmux server, a
// daemon that has left the test's process tree, would outlive it. A guard process of its own,
// outside that tree, waits for the test process to end and then stops the servers and removes the
// folders named to it; what the test cleared away itself is simply no longer there.
class LeftoverGuard {
public:
    // The tmux server listening on `socket` is killed, and with it the programs in its panes.
    static void killServerAtExit(const std::string& socket);
    static void removeFolderAtExit(const std::string& folder);
};

}  // namespace zep::e2e
