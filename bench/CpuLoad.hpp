#pragma once

// What takes the processor from a program under measurement: processes that spin on one core,
// and a control group whose processes share a fixed part of one core (a CPU quota, as a
// container or a service manager sets it).

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace zep::bench {

// The last core this process may run on: the one a measured program is pinned to beside hogs.
inline int lastAllowedCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    int last = 0;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &allowed)) last = core;
    return last;
}

// While it exists, the calling thread runs on `core` alone, and so does every process it forks
// meanwhile (with all of its threads, which inherit the mask); or, `away`, anywhere but there.
class PinnedTo {
public:
    explicit PinnedTo(int core, bool away = false) {
        CPU_ZERO(&previous_);
        ::sched_getaffinity(0, sizeof previous_, &previous_);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (away) {
            mask = previous_;
            CPU_CLR(core, &mask);
        } else {
            CPU_SET(core, &mask);
        }
        if (CPU_COUNT(&mask) > 0) ::sched_setaffinity(0, sizeof mask, &mask);
    }
    PinnedTo(const PinnedTo&) = delete;
    PinnedTo& operator=(const PinnedTo&) = delete;
    ~PinnedTo() { ::sched_setaffinity(0, sizeof previous_, &previous_); }

private:
    cpu_set_t previous_;
};

// `count` processes that spin on `core` until this is destroyed (or this process ends).
class Hogs {
public:
    Hogs(int count, int core) {
        const PinnedTo pinned(core);
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) spin();
            if (pid > 0) pids_.push_back(pid);
        }
    }
    Hogs(const Hogs&) = delete;
    Hogs& operator=(const Hogs&) = delete;
    ~Hogs() {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }

private:
    [[noreturn]] static void spin() {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long turns = 0;
        for (;;) {
            turns = turns + 1;
        }
    }

    std::vector<pid_t> pids_;
};

// A control group of its own whose processes together get `percent` of one core in every
// 100 ms: cpu.max on the unified hierarchy where it has the cpu controller, else the cpu
// controller's own hierarchy (cpu.cfs_quota_us). Removed again when this is destroyed, which
// must come after its processes have ended.
class CpuQuota {
public:
    explicit CpuQuota(int percent) {
        const std::string name = "zep-bench-" + std::to_string(::getpid());
        const std::string unified = mountOf("cgroup2", "");
        if (!unified.empty() && enableCpuOn(unified)) {
            make(unified + "/" + name, "cgroup v2 cpu.max");
            if (!directory_.empty() &&
                !write("cpu.max", std::to_string(percent * 1000) + " 100000")) {
                fail("cannot write cpu.max");
            }
            return;
        }
        const std::string legacy = mountOf("cgroup", "cpu");
        if (legacy.empty()) {
            why_ = "no cgroup v2 with the cpu controller, and no cgroup v1 cpu hierarchy mounted";
            return;
        }
        make(legacy + "/" + name, "cgroup v1 cpu.cfs_quota_us");
        if (!directory_.empty() && !(write("cpu.cfs_period_us", "100000") &&
                                     write("cpu.cfs_quota_us", std::to_string(percent * 1000)))) {
            fail("cannot write cpu.cfs_quota_us");
        }
    }
    CpuQuota(const CpuQuota&) = delete;
    CpuQuota& operator=(const CpuQuota&) = delete;
    ~CpuQuota() {
        if (!directory_.empty()) ::rmdir(directory_.c_str());
    }

    [[nodiscard]] bool made() const { return !directory_.empty(); }
    // Why it could not be made.
    [[nodiscard]] const std::string& why() const { return why_; }
    // Which kind of group it is.
    [[nodiscard]] const std::string& kind() const { return kind_; }
    // The file a process writes its id to, to join the group (with all of its threads).
    [[nodiscard]] std::string procsFile() const { return directory_ + "/cgroup.procs"; }
    bool join(pid_t pid) const { return write("cgroup.procs", std::to_string(pid)); }

private:
    // Where a file system of `type` is mounted, with `option` among its options if given.
    static std::string mountOf(const std::string& type, const std::string& option) {
        std::ifstream mounts("/proc/mounts");
        std::string device;
        std::string point;
        std::string fsType;
        std::string options;
        std::string rest;
        while (mounts >> device >> point >> fsType >> options && std::getline(mounts, rest)) {
            if (fsType != type) continue;
            if (option.empty() ||
                ("," + options + ",").find("," + option + ",") != std::string::npos) {
                return point;
            }
        }
        return {};
    }

    // True when the unified hierarchy has the cpu controller for its children.
    static bool enableCpuOn(const std::string& root) {
        std::ifstream controllers(root + "/cgroup.controllers");
        std::string word;
        bool available = false;
        while (controllers >> word)
            available = available || word == "cpu";
        if (!available) return false;
        std::ofstream(root + "/cgroup.subtree_control") << "+cpu";
        std::ifstream enabled(root + "/cgroup.subtree_control");
        while (enabled >> word)
            if (word == "cpu") return true;
        return false;
    }

    void make(const std::string& directory, const char* kind) {
        if (::mkdir(directory.c_str(), 0755) != 0) {
            why_ = "cannot create " + directory;
            return;
        }
        directory_ = directory;
        kind_ = kind;
    }

    void fail(const char* why) {
        why_ = why;
        ::rmdir(directory_.c_str());
        directory_.clear();
    }

    [[nodiscard]] bool write(const std::string& file, const std::string& value) const {
        std::ofstream out(directory_ + "/" + file);
        out << value << std::flush;
        return static_cast<bool>(out);
    }

    std::string directory_;
    std::string kind_;
    std::string why_;
};

}  // namespace zep::bench
