/*
 * Runs a sound server as a child process for a test, along with the recorder and the probes that
 * talk to it. The constructor makes two private folders, writes the client configuration into them
 * and only then spawns the server, polling it until it answers. The server, the recorder and the
 * probes all start through one fork-and-exec path with the same environment, and all are reaped
 * here. A recording must be started after construction and stopped before its file is read as
 * complete.
 */
#include "e2e/PulseServer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "e2e/LeftoverGuard.hpp"

namespace zep::e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

bool pulsePluginInstalled() {
    std::error_code ignored;
    // Looks one level down, as in /usr/lib/x86_64-linux-gnu/alsa-lib. An unreadable /usr/lib gives
    // an empty iteration, hence false, not an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ignored)) {
        if (fs::exists(entry.path() / "alsa-lib/libasound_module_pcm_pulse.so", ignored)) {
            return true;
        }
    }
    return false;
}

fs::path privateDirectory(const std::string& prefix) {
    // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
    // real path.
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    chmod(pattern.c_str(), 0700);
    LeftoverGuard::removeFolderAtExit(pattern);
    return pattern;
}

// Waits up to `timeout` for a child to end; false if it is still running.
bool reap(pid_t pid, milliseconds timeout, int* status = nullptr) {
    const auto deadline = steady_clock::now() + timeout;
    while (steady_clock::now() < deadline) {
        // With WNOHANG, 0 means the child is still running. Once the pid is returned the child is
        // reaped, and that pid must not be signalled or waited for again.
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
}

void stop(pid_t pid, int signal) {
    // kill() with -1 would signal every process the user may signal, so a pid that was never set
    // stops here.
    if (pid <= 0) return;
    // A frozen process would leave SIGTERM or SIGINT pending and sit out the three seconds, so it
    // is continued first.
    kill(pid, SIGCONT);
    kill(pid, signal);
    if (!reap(pid, milliseconds(3000))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

std::string PulseServer::unavailableReason() {
    if (access("/usr/bin/pulseaudio", X_OK) != 0) return "pulseaudio is not installed";
    if (access("/usr/bin/parec", X_OK) != 0) return "pulseaudio-utils is not installed";
    if (!pulsePluginInstalled()) return "libasound2-plugins (ALSA's pulse plugin) is not installed";
    return {};
}

PulseServer::PulseServer()
    : home_(privateDirectory("zep-pulse-home-")), runtime_(privateDirectory("zep-pulse-run-")) {
    std::ofstream(home_ / ".asoundrc") << "pcm.!default { type pulse }\n"
                                          "ctl.!default { type pulse }\n";
    // No client may start a server of its own behind the test's back.
    fs::create_directories(home_ / ".config/pulse");
    std::ofstream(home_ / ".config/pulse/client.conf") << "autospawn = no\n";
    // With -n the default startup script is skipped, so only the two modules named here are
    // loaded.
    server_ = spawn({"/usr/bin/pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                     "--system=false", "--disallow-exit", "-n", "-L",
                     "module-null-sink sink_name=nullsink", "-L", "module-native-protocol-unix"},
                    home_ / "server.log");
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (!answers()) {
        // The deadline is checked between probes: one begun at 9.9 s may take its full 2 s, so
        // failure can come after about 12 s.
        if (steady_clock::now() > deadline) {
            // The destructor does not run when a constructor throws, so the server has to be ended
            // here.
            stop(server_, SIGKILL);
            throw std::runtime_error("the sound server did not start; see " +
                                     (home_ / "server.log").string());
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

PulseServer::~PulseServer() {
    stop(recorder_, SIGINT);
    stop(server_, SIGTERM);
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    fs::remove_all(runtime_, ignored);
}

// The server and every client keep what they make (the socket, the cookie, state) in the two
// private folders, and a client reaches this server whatever the caller's PULSE_ variables say.
std::vector<std::pair<std::string, std::string>> PulseServer::environment() const {
    return {{"HOME", home_.string()},
            {"XDG_RUNTIME_DIR", runtime_.string()},
            {"PULSE_RUNTIME_PATH", (runtime_ / "pulse").string()},
            {"PULSE_STATE_PATH", (home_ / ".config/pulse").string()},
            {"PULSE_SERVER", "unix:" + (runtime_ / "pulse/native").string()}};
}

// NOLINTBEGIN(concurrency-mt-unsafe): called before the test starts any thread
void PulseServer::exportEnvironment() const {
    for (const auto& [name, value] : environment())
        setenv(name.c_str(), value.c_str(), 1);
    unsetenv("ALSA_CONFIG_PATH");
}
// NOLINTEND(concurrency-mt-unsafe)

void PulseServer::freeze() const {
    kill(server_, SIGSTOP);
}

void PulseServer::thaw() const {
    kill(server_, SIGCONT);
}

void PulseServer::startRecording(const fs::path& file) {
    // The file is headerless: 48000 samples of 2 bytes make 96000 bytes a second.
    recorder_ = spawn({"/usr/bin/parec", "--device=nullsink.monitor", "--raw", "--format=s16le",
                       "--rate=48000", "--channels=1", "--latency-msec=10"},
                      file, home_ / "recorder.log");
}

void PulseServer::stopRecording() {
    stop(recorder_, SIGINT);
    // Keeps the destructor from signalling a pid that has been reaped and may belong to another
    // process by then.
    recorder_ = -1;
}

pid_t PulseServer::spawn(const std::vector<std::string>& command, const fs::path& output,
                         const fs::path& errors) const {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The child only calls what is safe after a fork, so its environment is made here.
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment()) {
        variables.push_back(name + '=');
        variables.back() += value;
    }
    // Inherited values of these names are dropped, since a duplicate name would leave it open
    // which one a program reads.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        if (!text.starts_with("HOME=") && !text.starts_with("XDG_RUNTIME_DIR=") &&
            !text.starts_with("PULSE_")) {
            variables.emplace_back(text);
        }
    }
    // Pointers are taken only now that the list is complete; growing it could move the strings.
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // A session of its own keeps the terminal's signals, such as Ctrl-C, from the child.
        setsid();
        // A test that dies without its destructors leaves no server or recorder behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err =
            errors.empty() ? out : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

bool PulseServer::answers() const {
    const pid_t pid = spawn({"/usr/bin/pactl", "info"}, home_ / "pactl.log");
    int status = -1;
    // A frozen server leaves pactl waiting, so the probe is killed after two seconds and counts as
    // no answer.
    if (!reap(pid, milliseconds(2000), &status)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zep::e2e
