#include "recordfile/InPlaceRewrite.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "recordfile/FileWrites.hpp"

namespace zep {

namespace {

// Reads the first `size` bytes of the file; the errno of a failure, or 0.
int readAllAt(int fd, std::string& into, std::size_t size) {
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;  // shorter than it was a moment ago
        done += static_cast<std::size_t>(n);
    }
    into.resize(done);
    return 0;
}

// The file as it was: the kept bytes written back and its old length set again. A write the
// medium refuses (a file-size limit, a full disk) refuses it at the very place where the new
// bytes were refused too, so what it cannot put back was never changed.
void putBack(int fd, const std::string& old, off_t oldLength) {
    [[maybe_unused]] const int written = writeAllAt(fd, old, 0);
    [[maybe_unused]] const int cut = ::ftruncate(fd, oldLength);
    [[maybe_unused]] const int synced = syncFile(fd);
}

// Sets the file's length and syncs it; the errno of a failure, or 0.
int setLength(int fd, off_t length) {
    if (::ftruncate(fd, length) != 0) return errno;
    return syncFile(fd);
}

}  // namespace

int rewriteInPlace(int fd, const std::string& bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    const auto oldLength = static_cast<std::size_t>(st.st_size);
    const auto newLength = static_cast<off_t>(bytes.size());
    const bool keptWhole = oldLength <= std::max(kInPlaceKeptBytes, bytes.size());
    std::string old;
    if (const int e = readAllAt(fd, old, keptWhole ? oldLength : bytes.size()); e != 0) return e;
    const auto fail = [&](int e) {
        putBack(fd, old, st.st_size);
        return e;
    };
    // A record that grows gets its length on the medium before its bytes: bytes that got there
    // first would be read within the old length, the new record cut short.
    if (oldLength < bytes.size()) {
        if (const int e = setLength(fd, newLength); e != 0) return fail(e);
    }
    if (const int e = writeAllAt(fd, bytes, 0); e != 0) return fail(e);
    if (const int e = syncFile(fd); e != 0) return fail(e);
    if (!keptWhole || oldLength <= bytes.size()) return 0;
    if (const int e = setLength(fd, newLength); e != 0) return fail(e);
    return 0;
}

}  // namespace zep
