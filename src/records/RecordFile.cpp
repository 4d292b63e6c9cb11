#include "records/RecordFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <utility>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "records/FileErrorNumber.hpp"
#include "records/RecordFormat.hpp"

namespace zep {

namespace {

// A record is some 20 bytes; anything far larger is no record and is not read into memory.
constexpr std::size_t kLargestRecordFile = std::size_t{1} << 20U;
constexpr int kLinkHops = 40;
constexpr int kTemporaryAttempts = 100;
constexpr std::size_t kReadChunk = 4096;

// An open file, closed when it goes out of scope (also when an error is being raised).
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
    [[nodiscard]] int get() const noexcept { return fd_; }
    // Closes now; the errno of a failed close, or 0.
    int close() noexcept {
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The new content's file beside the target; removed unless it has replaced the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) ::unlink(name_.c_str());
    }
    void keep() noexcept { kept_ = true; }

private:
    std::string name_;
    bool kept_ = false;
};

// The path up to and including its last slash; empty for a name in the current directory.
std::string prefixOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool directoryMissing(const std::string& path) {
    const std::string prefix = prefixOf(path);
    struct stat st {};
    return ::stat(prefix.empty() ? "." : prefix.c_str(), &st) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

std::string uniqueSuffix() {
    static std::uint64_t counter = 0;
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t mix = (static_cast<std::uint64_t>(::getpid()) << 40U) ^
                        static_cast<std::uint64_t>(ts.tv_nsec) ^ (++counter << 20U);
    std::string suffix;
    for (int i = 0; i < 10; ++i, mix >>= 5U) {
        suffix.push_back("abcdefghijklmnopqrstuvwxyz012345"[mix & 31U]);
    }
    return suffix;
}

// Creates a file of a new name in the directory `prefix`; the kernel applies the umask to 0666.
Descriptor createTemporary(const std::string& prefix, std::string& name, int& errnoValue) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        name = prefix + ".rekord.dat." + uniqueSuffix();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            errnoValue = errno;
            return Descriptor(fd);
        }
    }
    errnoValue = EEXIST;
    return Descriptor(-1);
}

// Reads to the end, but no more than one byte past the limit; the errno of a failure, or 0.
int readAll(int fd, std::string& bytes) {
    std::array<char, kReadChunk> chunk{};
    while (bytes.size() <= kLargestRecordFile) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes every byte, through short writes; the errno of a failure, or 0.
int writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;  // the medium takes no more
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A file system that cannot sync (EINVAL) has nothing to report.
int syncFile(int fd) {
    if (::fsync(fd) == 0 || errno == EINVAL) return 0;
    return errno;
}

// Makes the rename itself durable; the record is already replaced, so a failure is ignored.
void syncDirectory(const std::string& prefix) {
    const Descriptor directory(
        ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen()) ::fsync(directory.get());
}

bool directoryRefuses(int errnoValue) {
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

}  // namespace

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {}

RecordEntry RecordFile::readRecord() {
    const std::string bytes = readBytes();
    try {
        return parseRecord(bytes);
    } catch (const ProgramError& e) {
        // The same error, told with the file's name like the failures of the opening.
        throw ProgramError(e.number(), "reading the record file " + path_);
    }
}

void RecordFile::writeRecord(std::string_view holderName, Single bestScore) {
    writeBytes(recordBytes(holderName, NumberText(bestScore)));
}

void RecordFile::writeDefaultRecord() {
    writeBytes(recordBytes(kDefaultHolder, NumberText(kDefaultBestScore)));
}

std::string RecordFile::readBytes() const {
    // Non-blocking, so that a FIFO of that name cannot hold the game at its opening.
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) failReading(errno, true);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) failReading(errno, false);
    // A device, FIFO or directory, or an absurdly large file, is refused as an unreadable one.
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kLargestRecordFile) {
        failReading(EACCES, false);
    }
    std::string bytes;
    if (const int e = readAll(file.get(), bytes); e != 0) failReading(e, false);
    if (bytes.size() > kLargestRecordFile) failReading(EACCES, false);
    file.close();
    return bytes;
}

void RecordFile::writeBytes(const std::string& bytes) const {
    const std::string target = finalTarget();
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) failWriting(errno, target);
        replaceRegularFile(target, bytes, nullptr);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        writeToSpecialFile(target, bytes);
        return;
    }
    // A file the player may not write fails here, as writing it in place would.
    Descriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!probe.isOpen()) failWriting(errno, target);
    probe.close();
    const unsigned mode = st.st_mode & 07777U;
    replaceRegularFile(target, bytes, &mode);
}

// The new record goes to a temporary file that then replaces the target, so that no failure
// leaves a torn or empty record behind.
void RecordFile::replaceRegularFile(const std::string& target, const std::string& bytes,
                                    const unsigned* keptMode) const {
    const std::string prefix = prefixOf(target);
    std::string name;
    int createError = 0;
    Descriptor file = createTemporary(prefix, name, createError);
    if (!file.isOpen()) {
        // A writable record in a directory that takes no new files is still written.
        if (keptMode != nullptr && directoryRefuses(createError)) {
            writeInPlace(target, bytes);
            return;
        }
        failWriting(createError, target);
    }
    TemporaryFile temporary(name);
    if (keptMode != nullptr && ::fchmod(file.get(), *keptMode) != 0) failWriting(errno, target);
    if (const int e = writeAll(file.get(), bytes); e != 0) failWriting(e, target);
    if (const int e = syncFile(file.get()); e != 0) failWriting(e, target);
    if (const int e = file.close(); e != 0) failWriting(e, target);
    if (::rename(name.c_str(), target.c_str()) != 0) failWriting(errno, target);
    temporary.keep();
    syncDirectory(prefix);
}

void RecordFile::writeInPlace(const std::string& target, const std::string& bytes) const {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!file.isOpen()) failWriting(errno, target);
    if (const int e = writeAll(file.get(), bytes); e != 0) failWriting(e, target);
    if (const int e = syncFile(file.get()); e != 0) failWriting(e, target);
    if (const int e = file.close(); e != 0) failWriting(e, target);
}

// A device, FIFO or directory is never replaced: it is written directly, without waiting.
void RecordFile::writeToSpecialFile(const std::string& target, const std::string& bytes) const {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) failWriting(errno, target);
    if (const int e = writeAll(file.get(), bytes); e != 0) failWriting(e, target);
    if (const int e = file.close(); e != 0) failWriting(e, target);
}

// Follows a chain of symbolic links, so that the file a link points to is the one replaced and
// the link stays as it is.
std::string RecordFile::finalTarget() const {
    std::string path = path_;
    for (int hop = 0; hop < kLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::array<char, 4096> link{};
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) failWriting(n < 0 ? errno : ENOENT, path);
        if (static_cast<std::size_t>(n) == link.size()) failWriting(ENAMETOOLONG, path);
        const std::string next(link.data(), static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : prefixOf(path).append(next);
    }
    failWriting(ELOOP, path);
}

void RecordFile::failReading(int errnoValue, bool opening) const {
    const FileStep step = opening ? FileStep::OpeningForReading : FileStep::Other;
    const bool missing = errnoValue == ENOENT && directoryMissing(path_);
    throw ProgramError(fileErrorNumber(errnoValue, step, missing),
                       "reading the record file " + path_);
}

void RecordFile::failWriting(int errnoValue, const std::string& target) const {
    const bool missing = errnoValue == ENOENT && directoryMissing(target);
    throw ProgramError(fileErrorNumber(errnoValue, FileStep::Other, missing),
                       "writing the record file " + path_);
}

}  // namespace zep
