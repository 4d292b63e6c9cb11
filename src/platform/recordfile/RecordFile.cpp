#include "recordfile/RecordFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <utility>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "recordfile/DirectoryLock.hpp"
#include "recordfile/FileErrorNumber.hpp"
#include "recordfile/InPlaceRewrite.hpp"
#include "recordfile/PathDirectory.hpp"
#include "recordfile/RecordFormat.hpp"

namespace zep {

namespace {

constexpr std::size_t kReadChunk = 4096;

// What a name that is no regular file, or a file with more names than this one, counts as: a
// file that cannot be accessed.
constexpr int kNotARegularFile = EACCES;

// A failure that may pass is tried again after pauses of 20 ms, doubling up to a quarter of a
// second, until the patience is spent; the last try comes when it is. Reading at game over has a
// third of a second (tries after 20, 40, 80 and 160 ms), so that a failure that stays soon
// reaches the error trap. Looking again before a write has two seconds: a medium that recovers
// or a shortage that eases within them never lets the default record replace a good one.
constexpr std::chrono::milliseconds kReadingPatience{300};
constexpr std::chrono::milliseconds kLookingAgainPatience{2000};
constexpr std::chrono::nanoseconds kFirstPause = std::chrono::milliseconds{20};
constexpr std::chrono::nanoseconds kLongestPause = std::chrono::milliseconds{250};

bool mayPass(int errnoValue) {
    switch (errnoValue) {
        case EIO:
        case EINTR:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EMFILE:
        case ENFILE:
        case ENOMEM:
            return true;
        default:
            return false;
    }
}

bool directoryMissing(const std::string& path) {
    struct stat st {};
    return ::stat(directoryToOpen(path).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Opens the regular file at `path` itself, never what a symbolic link there points to. The
// name is looked at first, so that a device or FIFO is not even opened; the open refuses a link
// that has taken the name since (O_NOFOLLOW), and a FIFO cannot make it wait (O_NONBLOCK); the
// opened file is checked once more. On failure the descriptor is closed and `errnoValue` set.
Descriptor openRegularFile(const std::string& path, int access, struct stat& st, int& errnoValue) {
    if (::lstat(path.c_str(), &st) != 0) {
        errnoValue = errno;
        return {};
    }
    errnoValue = kNotARegularFile;
    if (!S_ISREG(st.st_mode)) return {};
    Descriptor file(::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        // A link (ELOOP) or a FIFO without a reader (ENXIO) that has taken the name meanwhile.
        if (errno != ELOOP && errno != ENXIO) errnoValue = errno;
        return {};
    }
    if (::fstat(file.get(), &st) != 0) {
        errnoValue = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) return {};
    errnoValue = 0;
    return file;
}

// The file's bytes a chunk at a time, as far as the reader asks. A failure of reading ends the
// bytes there and is kept.
class FileSource final : public RecordSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}

    std::string_view more() override {
        for (;;) {
            const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
            if (n >= 0) return {chunk_.data(), static_cast<std::size_t>(n)};
            if (errno != EINTR) {
                errnoValue_ = errno;
                return {};
            }
        }
    }
    [[nodiscard]] int errnoValue() const noexcept { return errnoValue_; }

private:
    int fd_;
    int errnoValue_ = 0;
    std::array<char, kReadChunk> chunk_{};
};

// One try at reading the record: the record, or the errno of a failure of the system and
// whether it came at the opening. The fields that do not read raise their error at once.
struct ReadAttempt {
    std::optional<RecordEntry> entry;
    int errnoValue = 0;
    bool opening = false;
};

ReadAttempt readOnce(const std::string& path) {
    struct stat st {};
    int openError = 0;
    const Descriptor file = openRegularFile(path, O_RDONLY, st, openError);
    if (!file.isOpen()) return {std::nullopt, openError, true};
    FileSource source(file.get());
    try {
        RecordEntry entry = parseRecord(source);
        if (source.errnoValue() != 0) return {std::nullopt, source.errnoValue(), false};
        return {std::move(entry), 0, false};
    } catch (const ProgramError& e) {
        // The fields ran into a failure of reading, not into the end of the file.
        if (source.errnoValue() != 0) return {std::nullopt, source.errnoValue(), false};
        // The same error, told with the file's name like the failures of the opening.
        throw ProgramError(e.number(), "reading the record file " + path);
    }
}

bool directoryRefuses(int errnoValue) {
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

}  // namespace

RecordFile::RecordFile(std::string path, TemporaryNaming naming, Timeline& timeline)
    : path_(std::move(path)), naming_(naming), timeline_(timeline) {}

RecordEntry RecordFile::readRecord() {
    // Every game over clears what games that died left, when no other game is at the file.
    if (const DirectoryLock lock(directoryToOpen(path_), std::chrono::milliseconds{0});
        lock.held()) {
        ReplacementFile::removeLeftovers(path_);
    }
    try {
        RecordEntry entry = readPatiently(kReadingPatience);
        standing_.saw(entry);
        return entry;
    } catch (const ProgramError&) {
        standing_.saw(std::nullopt);
        throw;
    }
}

void RecordFile::writeRecord(std::string_view holderName, Single bestScore) {
    const DirectoryLock lock(directoryToOpen(path_));
    if (lock.held()) ReplacementFile::removeLeftovers(path_);
    const std::optional<RecordEntry> now = lookAgain();
    standing_.saw(now);
    if (!StandingRecord::stillBeaten(now, bestScore)) return;
    writeBytes(recordBytes(holderName, NumberText(bestScore)));
}

void RecordFile::writeDefaultRecord() {
    const DirectoryLock lock(directoryToOpen(path_));
    if (lock.held()) ReplacementFile::removeLeftovers(path_);
    if (!standing_.defaultMayReplace(lookAgain())) return;
    writeBytes(recordBytes(kDefaultHolder, NumberText(kDefaultBestScore)));
}

RecordEntry RecordFile::readPatiently(std::chrono::milliseconds patience) const {
    const Instant deadline = timeline_.now() + patience;
    std::chrono::nanoseconds pause = kFirstPause;
    for (;;) {
        ReadAttempt read = readOnce(path_);
        if (read.entry) return std::move(*read.entry);
        const Instant now = timeline_.now();
        if (!mayPass(read.errnoValue) || now >= deadline) {
            failReading(read.errnoValue, read.opening);
        }
        timeline_.sleepUntil(now + std::min(pause, deadline - now));
        pause = std::min(pause * 2, kLongestPause);
    }
}

// The record that the file holds now; empty for one that cannot be read, which any record beats.
std::optional<RecordEntry> RecordFile::lookAgain() const {
    try {
        return readPatiently(kLookingAgainPatience);
    } catch (const ProgramError&) {
        return std::nullopt;
    }
}

void RecordFile::writeBytes(const std::string& bytes) const {
    struct stat st {};
    int openError = 0;
    // A file the player may not write fails here, as writing it in place would. It is opened
    // for reading too where it may be, so that an in-place write can put its old bytes back.
    Descriptor previous = openRegularFile(path_, O_RDWR, st, openError);
    if (openError == EACCES) previous = openRegularFile(path_, O_WRONLY, st, openError);
    if (openError == ENOENT) {
        replaceRegularFile(bytes, nullptr, nullptr);
    } else if (!previous.isOpen()) {
        failWriting(openError);
    } else {
        replaceRegularFile(bytes, &st, &previous);
    }
}

// The new record goes to a file of its own that then replaces the old one, so that no failure
// leaves a torn or empty record behind. Should a link take the name before the replacement, the
// rename replaces the link itself: nothing is ever written through one.
void RecordFile::replaceRegularFile(const std::string& bytes, const struct stat* previous,
                                    Descriptor* previousFile) const {
    ReplacementFile replacement(path_, naming_);
    const WriteOutcome outcome = replacement.write(bytes, previous);
    // A writable record in a directory that takes no new files is still written.
    if (outcome.creating && previousFile != nullptr && directoryRefuses(outcome.errnoValue)) {
        writeInPlace(*previousFile, bytes);
        return;
    }
    if (outcome.errnoValue != 0) failWriting(outcome.errnoValue);
    if (const int e = replacement.replace(); e != 0) failWriting(e);
}

// Through the descriptor opened and checked above, so that it is the same regular file; one
// that has another name as well (a hard link, perhaps to someone's own file) is left alone, and
// so is one that may be written but not read, whose old bytes could not be put back.
void RecordFile::writeInPlace(Descriptor& file, const std::string& bytes) const {
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) failWriting(errno);
    if (st.st_nlink > 1) failWriting(kNotARegularFile);
    if ((::fcntl(file.get(), F_GETFL) & O_ACCMODE) != O_RDWR) failWriting(kNotARegularFile);
    if (const int e = rewriteInPlace(file.get(), bytes); e != 0) failWriting(e);
    if (const int e = file.close(); e != 0) failWriting(e);
}

void RecordFile::failReading(int errnoValue, bool opening) const {
    const FileStep step = opening ? FileStep::OpeningForReading : FileStep::Other;
    const bool missing = errnoValue == ENOENT && directoryMissing(path_);
    throw ProgramError(fileErrorNumber(errnoValue, step, missing),
                       "reading the record file " + path_);
}

void RecordFile::failWriting(int errnoValue) const {
    const bool missing = errnoValue == ENOENT && directoryMissing(path_);
    throw ProgramError(fileErrorNumber(errnoValue, FileStep::Other, missing),
                       "writing the record file " + path_);
}

}  // namespace zep
