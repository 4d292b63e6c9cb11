#include "recordfile/ReplacementFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string_view>

#include "recordfile/Descriptor.hpp"
#include "recordfile/FileWrites.hpp"
#include "recordfile/PathDirectory.hpp"
#include "system/DescriptorPath.hpp"
#include "system/MonotonicTime.hpp"

namespace zep {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 10;
constexpr std::string_view kSuffixLetters = "abcdefghijklmnopqrstuvwxyz012345";

std::string uniqueSuffix() {
    static std::uint64_t counter = 0;
    const std::uint64_t nanoseconds = monotonicNow() % kNanosecondsPerSecond;
    std::uint64_t mix =
        (static_cast<std::uint64_t>(::getpid()) << 40U) ^ nanoseconds ^ (++counter << 20U);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i, mix >>= 5U) {
        suffix.push_back(kSuffixLetters[mix & 31U]);
    }
    return suffix;
}

// A name that freshName gives for the file `base`: "." base "." and the suffix.
bool isTemporaryName(std::string_view name, std::string_view base) {
    const std::size_t prefix = base.size() + 2;
    if (name.size() != prefix + kSuffixLength || name[0] != '.' ||
        name.substr(1, base.size()) != base || name[prefix - 1] != '.') {
        return false;
    }
    return name.substr(prefix).find_first_not_of(kSuffixLetters) == std::string_view::npos;
}

// The owner is kept where the process may give the file away (root, as a rule); otherwise at
// least the group, where the process belongs to it. True when the owner was kept.
bool keepOwner(int fd, const struct stat& previous) {
    if (::fchown(fd, previous.st_uid, previous.st_gid) == 0) return true;
    // Where the group cannot be kept either, the file simply has the process's own.
    [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
    return false;
}

// A file that now belongs to someone else than before loses its set-user-ID and set-group-ID
// bits, as the kernel clears them when a file is written by another user than its owner.
int keepOwnerAndMode(int fd, const struct stat& previous) {
    mode_t mode = previous.st_mode & 07777U;
    if (!keepOwner(fd, previous)) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int fill(int fd, const std::string& bytes, const struct stat* previous) {
    if (previous != nullptr) {
        if (const int e = keepOwnerAndMode(fd, *previous); e != 0) return e;
    }
    // The file is new and empty: its bytes go from its start.
    if (const int e = writeAllAt(fd, bytes, 0); e != 0) return e;
    return syncFile(fd);
}

// Links an unnamed file under `name`. Without the privilege that AT_EMPTY_PATH asks for, the
// file's entry in /proc does the same.
int linkUnnamed(int fd, const std::string& name) {
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    const std::string self = descriptorPath(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

// A writer holds an exclusive lock on its temporary file for as long as the file has its name,
// and the sweep of leftovers removes only a name whose file it can lock: so it never takes the
// file of a game that still lives (one stopped, or writing without the directory's lock), only
// those of games that died. Where the file system has no locks, nothing is claimed or swept.

bool sameFile(int fd, const std::string& name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Claims the file just made at `name`. False when a sweep found the name before the lock (it
// holds the file, or has removed the name already): the writer leaves it and makes another.
bool claimNamed(int fd, const std::string& name) {
    // Without locks no sweep can claim it either.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    return sameFile(fd, name);
}

// Removes the temporary file at `name` when no writer holds it any more.
void removeIfAbandoned(const std::string& name) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor file(::open(name.c_str(), O_RDONLY | kFlags));
    // It has the record's permissions, which may let it be written but not read.
    if (!file.isOpen() && errno == EACCES)
        file = Descriptor(::open(name.c_str(), O_WRONLY | kFlags));
    if (!file.isOpen() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
    // Unlinked while locked, so that its writer, were it only now claiming it, finds it gone.
    if (sameFile(file.get(), name)) ::unlink(name.c_str());
}

// Makes the rename itself durable; the file is already replaced, so a failure is ignored.
void syncDirectory(const std::string& directory) {
    const Descriptor handle(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.isOpen()) ::fsync(handle.get());
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target, TemporaryNaming naming)
    : target_(target), directory_(directoryPart(target)), naming_(naming) {}

ReplacementFile::~ReplacementFile() {
    if (!name_.empty() && !replaced_) ::unlink(name_.c_str());
}

WriteOutcome ReplacementFile::write(const std::string& bytes, const struct stat* previous) {
    if (naming_ == TemporaryNaming::UnnamedWherePossible) {
        const WriteOutcome unnamed = writeUnnamed(bytes, previous);
        // Without a name the file is gone: one that could not be made or named is made again
        // under a name, which also tells the true cause of a failure to create it.
        if (!unnamed.creating) return unnamed;
    }
    return writeNamed(bytes, previous);
}

WriteOutcome ReplacementFile::writeUnnamed(const std::string& bytes, const struct stat* previous) {
    // The kernel applies the umask to 0666, as for a named file.
    Descriptor file(::open(directory_.empty() ? "." : directory_.c_str(),
                           O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file.isOpen()) return {errno, true};
    if (const int e = fill(file.get(), bytes, previous); e != 0) return {e, false};
    // Claimed before it has a name, so that no sweep can find it unclaimed.
    [[maybe_unused]] const int claimed = ::flock(file.get(), LOCK_EX | LOCK_NB);
    if (const int e = nameUnnamed(file.get()); e != 0) return {e, true};
    file_ = std::move(file);
    return {0, false};
}

// Each name is registered for removal before the call that makes it, so that a signal right
// after that call still finds it; a name that was never made is harmless to remove, and one
// that turns out to be taken is let go at once.
int ReplacementFile::nameUnnamed(int fd) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = freshName();
        removal_.emplace(name);
        const int e = linkUnnamed(fd, name);
        if (e == 0) {
            name_ = name;
            return 0;
        }
        removal_.reset();
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

WriteOutcome ReplacementFile::writeNamed(const std::string& bytes, const struct stat* previous) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = freshName();
        removal_.emplace(name);
        // The kernel applies the umask to 0666.
        Descriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.isOpen()) {
            const int e = errno;
            removal_.reset();
            if (e == EEXIST) continue;
            return {e, true};
        }
        if (!claimNamed(file.get(), name)) {
            removal_.reset();  // the sweep that holds it removes it
            continue;
        }
        name_ = name;
        if (const int e = fill(file.get(), bytes, previous); e != 0) return {e, false};
        file_ = std::move(file);
        return {0, false};
    }
    return {EEXIST, true};
}

int ReplacementFile::replace() {
    if (::rename(name_.c_str(), target_.c_str()) != 0) return errno;
    replaced_ = true;
    removal_.reset();
    syncDirectory(directory_);
    file_ = Descriptor();  // its claim goes with the name it no longer has
    return 0;
}

void ReplacementFile::removeLeftovers(const std::string& target) {
    const std::string directory = directoryPart(target);
    const std::string base = target.substr(directory.size());
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(
        ::opendir(directory.empty() ? "." : directory.c_str()), ::closedir);
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (isTemporaryName(entry->d_name, base)) removeIfAbandoned(directory + entry->d_name);
    }
}

std::string ReplacementFile::freshName() const {
    const std::string base = target_.substr(directory_.size());
    return directory_ + "." + base + "." + uniqueSuffix();
}

}  // namespace zep
