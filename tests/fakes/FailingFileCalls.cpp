// Loaded into a program with LD_PRELOAD, makes the first calls of one kind on one file fail, as a
// medium or a busy system might for a moment. The environment says which:
//
//   ZEP_FAIL_FILE   the file, by the last part of its name ("rekord.dat")
//   ZEP_FAIL_CALL   "open" (an opening for reading), "read", "write" (write or pwrite),
//                   "truncate" (ftruncate) or "sync" (fsync or fdatasync)
//   ZEP_FAIL_ERRNO  the errno value that the failing calls give
//   ZEP_FAIL_TIMES  how many calls fail (1 when not set)
//   ZEP_FAIL_SKIP   how many such calls pass before the first that fails (0 when not set)
//   ZEP_FAIL_KEEP   for "write": the bytes that a failing write still puts on the file before
//                   it fails, as a medium that fills up or breaks in the middle (0 when not set)
//   ZEP_FAIL_FOR_MS fail for this many milliseconds from the first failure on, however many
//                   calls that takes, instead of ZEP_FAIL_TIMES calls: a fault that passes
//   ZEP_FAIL_LOG    a file that gets a line for each call made to fail (none when not set)
//   ZEP_FAIL_CRASH  a file: instead of failing, the chosen call is never made and the program
//                   ends there at once, as in a power cut; the file gets the bytes that the
//                   watched file (open for reading) held at its opening or its last sync,
//                   whichever came later: what the medium surely has
//
// Every other call goes through unchanged.

// The library stands in for the C library's own functions, so it must not be built against
// their fortified inline forms (which a fortified build would give `read`).
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);
using ReadCall = ssize_t (*)(int, void*, std::size_t);
using ReadCheckedCall = ssize_t (*)(int, void*, std::size_t, std::size_t);
using CloseCall = int (*)(int);
using WriteCall = ssize_t (*)(int, const void*, std::size_t);
using PwriteCall = ssize_t (*)(int, const void*, std::size_t, off_t);
// The 64-bit offset forms, whose offset is wider than off_t on 32-bit systems.
using Pwrite64Call = ssize_t (*)(int, const void*, std::size_t, off64_t);

template <typename Call>
Call following(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

enum class Call : std::uint8_t { None, Open, Read, Write, Truncate, Sync };

struct Settings {
    std::string_view file;
    Call call = Call::None;
    int errnoValue = 0;
    int times = 1;
    int skip = 0;
    std::size_t keep = 0;
    long forMs = -1;
    const char* log = nullptr;
    const char* crash = nullptr;
};

Call callNamed(std::string_view name) {
    if (name == "open") return Call::Open;
    if (name == "read") return Call::Read;
    if (name == "write") return Call::Write;
    if (name == "truncate") return Call::Truncate;
    if (name == "sync") return Call::Sync;
    return Call::None;
}

int numberOr(const char* text, int otherwise) {
    return text == nullptr ? otherwise : std::atoi(text);
}

Settings load() {
    Settings s;
    const char* file = std::getenv("ZEP_FAIL_FILE");     // NOLINT(concurrency-mt-unsafe): read once
    const char* call = std::getenv("ZEP_FAIL_CALL");     // NOLINT(concurrency-mt-unsafe)
    const char* number = std::getenv("ZEP_FAIL_ERRNO");  // NOLINT(concurrency-mt-unsafe)
    const char* times = std::getenv("ZEP_FAIL_TIMES");   // NOLINT(concurrency-mt-unsafe)
    s.log = std::getenv("ZEP_FAIL_LOG");                 // NOLINT(concurrency-mt-unsafe)
    s.crash = std::getenv("ZEP_FAIL_CRASH");             // NOLINT(concurrency-mt-unsafe)
    if (file == nullptr || call == nullptr || number == nullptr) return s;
    s.file = file;
    s.call = callNamed(call);
    s.errnoValue = std::atoi(number);
    s.times = numberOr(times, 1);
    s.skip = numberOr(std::getenv("ZEP_FAIL_SKIP"), 0);  // NOLINT(concurrency-mt-unsafe)
    s.keep = static_cast<std::size_t>(
        numberOr(std::getenv("ZEP_FAIL_KEEP"), 0));          // NOLINT(concurrency-mt-unsafe)
    s.forMs = numberOr(std::getenv("ZEP_FAIL_FOR_MS"), -1);  // NOLINT(concurrency-mt-unsafe)
    return s;
}

const Settings& settings() {
    static const Settings s = load();
    return s;
}

std::atomic<int> failuresMade{0};
// The descriptors open on the file, for the failures of reading.
std::array<std::atomic<bool>, 4096> watched{};

bool namesTheFile(const char* path) {
    const Settings& s = settings();
    if (path == nullptr || s.file.empty()) return false;
    const std::string_view name(path);
    const auto slash = name.rfind('/');
    return (slash == std::string_view::npos ? name : name.substr(slash + 1)) == s.file;
}

void note() {
    const char* log = settings().log;
    if (log == nullptr) return;
    static const auto open = following<OpenCall>("open");
    static const auto close = following<CloseCall>("close");
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    static const auto write = following<ssize_t (*)(int, const void*, std::size_t)>("write");
    (void)write(fd, "failed\n", 7);
    close(fd);
}

// The watched file's bytes as last synced, for a crash; a record file is far shorter.
std::array<char, 1U << 16U> syncedBytes{};
std::size_t syncedLength = 0;

void keepSynced(int fd) {
    const ssize_t n = ::pread(fd, syncedBytes.data(), syncedBytes.size(), 0);
    syncedLength = n < 0 ? 0 : static_cast<std::size_t>(n);
}

[[noreturn]] void crash() {
    static const auto open = following<OpenCall>("open");
    static const auto write = following<WriteCall>("write");
    const int fd = open(settings().crash, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) (void)write(fd, syncedBytes.data(), syncedLength);
    ::_exit(1);
}

std::atomic<int> callsPassed{0};
std::atomic<long> firstFailureMs{-1};

long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Whether the fault still lasts, for a fault of a time: from the first failure on.
bool stillFailingForATime() {
    const long now = monotonicMs();
    long first = -1;
    firstFailureMs.compare_exchange_strong(first, now);
    return now - (first < 0 ? now : first) < settings().forMs;
}

// Takes one of the failures still to be made; false once they are all made.
bool takeFailure() {
    if (callsPassed.fetch_add(1) < settings().skip) return false;
    if (settings().crash != nullptr) crash();
    if (settings().forMs >= 0) {
        if (!stillFailingForATime()) return false;
        failuresMade.fetch_add(1);
        note();
        return true;
    }
    int made = failuresMade.load();
    while (made < settings().times) {
        if (failuresMade.compare_exchange_weak(made, made + 1)) {
            note();
            return true;
        }
    }
    return false;
}

bool failsOpening(const char* path, int flags) {
    return settings().call == Call::Open && (flags & O_ACCMODE) == O_RDONLY && namesTheFile(path) &&
           takeFailure();
}

bool isWatched(int fd) {
    return fd >= 0 && static_cast<std::size_t>(fd) < watched.size() &&
           watched[static_cast<std::size_t>(fd)].load();
}

bool fails(Call call, int fd) {
    return settings().call == call && isWatched(fd) && takeFailure();
}

int opened(int fd, const char* path) {
    if (fd >= 0 && static_cast<std::size_t>(fd) < watched.size()) {
        watched[static_cast<std::size_t>(fd)].store(namesTheFile(path));
    }
    if (settings().crash != nullptr && isWatched(fd)) keepSynced(fd);
    return fd;
}

// Whether the call takes a mode after its flags.
bool creates(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The result of a sync that was made; the bytes it synced are what a crash leaves for sure.
int afterSync(int result, int fd) {
    if (result == 0 && settings().crash != nullptr && isWatched(fd)) keepSynced(fd);
    return result;
}

int fail() {
    errno = settings().errnoValue;
    return -1;
}

}  // namespace

extern "C" {

// A fortified program opens through these where its flags are not known at compile time (and
// take no mode), as a build with Debian's flags does.
// NOLINTBEGIN(bugprone-reserved-identifier): the C library's own names, stood in for
int __open_2(const char* path, int flags) {
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<int (*)(const char*, int)>("__open_2");
    return opened(next(path, flags), path);
}

int __open64_2(const char* path, int flags) {
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<int (*)(const char*, int)>("__open64_2");
    return opened(next(path, flags), path);
}

int __openat_2(int directory, const char* path, int flags) {
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<int (*)(int, const char*, int)>("__openat_2");
    return opened(next(directory, path, flags), path);
}
// NOLINTEND(bugprone-reserved-identifier)

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (creates(flags)) {
        std::va_list arguments;
        va_start(arguments, flags);
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start is the line above
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<OpenCall>("open");
    return opened(next(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (creates(flags)) {
        std::va_list arguments;
        va_start(arguments, flags);
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start is the line above
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<OpenCall>("open64");
    return opened(next(path, flags, mode), path);
}

int openat(int directory, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (creates(flags)) {
        std::va_list arguments;
        va_start(arguments, flags);
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start is the line above
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (failsOpening(path, flags)) return fail();
    static const auto next = following<OpenAtCall>("openat");
    return opened(next(directory, path, flags, mode), path);
}

ssize_t read(int fd, void* buffer, std::size_t count) {
    if (fails(Call::Read, fd)) return fail();
    static const auto next = following<ReadCall>("read");
    return next(fd, buffer, count);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's own name, stood in for
ssize_t __read_chk(int fd, void* buffer, std::size_t count, std::size_t size) {
    if (fails(Call::Read, fd)) return fail();
    static const auto next = following<ReadCheckedCall>("__read_chk");
    return next(fd, buffer, count, size);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
    static const auto next = following<WriteCall>("write");
    if (fails(Call::Write, fd)) {
        (void)next(fd, buffer, std::min(count, settings().keep));
        return fail();
    }
    return next(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
    static const auto next = following<PwriteCall>("pwrite");
    if (fails(Call::Write, fd)) {
        (void)next(fd, buffer, std::min(count, settings().keep), offset);
        return fail();
    }
    return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, std::size_t count, off64_t offset) {
    static const auto next = following<Pwrite64Call>("pwrite64");
    if (fails(Call::Write, fd)) {
        (void)next(fd, buffer, std::min(count, settings().keep), offset);
        return fail();
    }
    return next(fd, buffer, count, offset);
}

int ftruncate(int fd, off_t length) {
    if (fails(Call::Truncate, fd)) return fail();
    static const auto next = following<int (*)(int, off_t)>("ftruncate");
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    if (fails(Call::Truncate, fd)) return fail();
    static const auto next = following<int (*)(int, off64_t)>("ftruncate64");
    return next(fd, length);
}

int fsync(int fd) {
    if (fails(Call::Sync, fd)) return fail();
    static const auto next = following<int (*)(int)>("fsync");
    return afterSync(next(fd), fd);
}

int fdatasync(int fd) {
    if (fails(Call::Sync, fd)) return fail();
    static const auto next = following<int (*)(int)>("fdatasync");
    return afterSync(next(fd), fd);
}

int close(int fd) {
    if (fd >= 0 && static_cast<std::size_t>(fd) < watched.size()) {
        watched[static_cast<std::size_t>(fd)].store(false);
    }
    static const auto next = following<CloseCall>("close");
    return next(fd);
}

}  // extern "C"
