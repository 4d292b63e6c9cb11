#include "records/RecordFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "records/FileErrorNumber.hpp"
#include "records/RecordFormat.hpp"

namespace zep {

namespace {

// A record is some 20 bytes; anything far larger is no record and is not read into memory.
constexpr std::size_t kLargestRecordFile = std::size_t{1} << 20U;
constexpr std::size_t kReadChunk = 4096;

// What a name that is no regular file counts as: a file that cannot be accessed.
constexpr int kNotARegularFile = EACCES;

bool directoryMissing(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st {};
    return ::stat(directory.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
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

bool directoryRefuses(int errnoValue) {
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

}  // namespace

RecordFile::RecordFile(std::string path, TemporaryNaming naming)
    : path_(std::move(path)), naming_(naming) {}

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
    struct stat st {};
    int openError = 0;
    Descriptor file = openRegularFile(path_, O_RDONLY, st, openError);
    if (!file.isOpen()) failReading(openError, true);
    // An absurdly large file is refused as an unreadable one.
    if (static_cast<std::uint64_t>(st.st_size) > kLargestRecordFile) {
        failReading(kNotARegularFile, false);
    }
    std::string bytes;
    if (const int e = readAll(file.get(), bytes); e != 0) failReading(e, false);
    if (bytes.size() > kLargestRecordFile) failReading(kNotARegularFile, false);
    file.close();
    return bytes;
}

void RecordFile::writeBytes(const std::string& bytes) const {
    struct stat st {};
    int openError = 0;
    // A file the player may not write fails here, as writing it in place would.
    Descriptor previous = openRegularFile(path_, O_WRONLY, st, openError);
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

// Through the descriptor opened and checked above, so that it is the same regular file.
void RecordFile::writeInPlace(Descriptor& file, const std::string& bytes) const {
    if (const int e = overwriteInPlace(file.get(), bytes); e != 0) failWriting(e);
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
