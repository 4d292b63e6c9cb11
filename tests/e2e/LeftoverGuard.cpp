#include "e2e/LeftoverGuard.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace zep::e2e {
namespace {

// Reads the list until the test process, the only holder of the pipe's other end, has ended;
// then kills each server that is left, which names its socket on its command line, and every
// program started in its panes, which carry the socket in their TMUX variable (a server that no
// longer answers would not take a request to end, nor a game held by a tracer a hang-up). Each
// folder goes last, once nothing can write into it any more.
constexpr const char* kGuardScript =
    "list=$(cat)\n"
    "patterns=$(printf '%s\\n' \"$list\" | while read -r kind path; do\n"
    "  [ \"$kind\" = server ] && printf '%s\\n' \"-S $path \" \"TMUX=$path,\"\n"
    "done)\n"
    // Every process with its command line and environment, but the guard's own.
    "[ -n \"$patterns\" ] && ps axwwe -o pid=,ppid=,args= | grep -F -e \"$patterns\" |\n"
    "  while read -r pid parent rest; do\n"
    "    [ \"$pid\" = $$ ] || [ \"$parent\" = $$ ] || kill -9 \"$pid\"\n"
    "  done\n"
    "printf '%s\\n' \"$list\" | while read -r kind path; do\n"
    "  [ \"$kind\" = folder ] && rm -rf -- \"$path\"\n"
    "done\n"
    "exit 0\n";

// The write end of the guard's pipe, started with the first thing to guard. Close-on-exec, so
// that only the test process holds it: not the tmux server or any program the test starts.
int startGuard() {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe for the guard failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Not the test's output: CTest waits for every holder of that pipe to close it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // setsid -f forks the shell off and returns at once: the guard is then no child of the test.
    std::array<const char*, 7> argv = {"setsid",     "-f",        "sh",   "-c",
                                       kGuardScript, "zep-guard", nullptr};
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                    const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    int status = 0;
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        close(ends[1]);
        throw std::runtime_error("the guard of the test's leftovers did not start");
    }
    return ends[1];
}

void guard(std::string_view kind, const std::string& path) {
    static const int pipe = startGuard();
    std::string line = std::string(kind) + " " + path + "\n";
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = write(pipe, rest.data(), rest.size());
        if (written <= 0) throw std::runtime_error("the guard of the test's leftovers is gone");
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void LeftoverGuard::killServerAtExit(const std::string& socket) {
    guard("server", socket);
}

void LeftoverGuard::removeFolderAtExit(const std::string& folder) {
    guard("folder", folder);
}

}  // namespace zep::e2e
