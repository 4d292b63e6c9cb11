#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "recordfile/Descriptor.hpp"
#include "recordfile/RemovalOnSignal.hpp"

namespace zep {

// How the new content's file is made. Unnamed where the file system allows it: it gets a name
// only once it is complete, just before it replaces the target, so that even a process killed
// outright while writing leaves nothing behind. Named otherwise (and always with AlwaysNamed),
// and then removed on the signals that the program handles.
enum class TemporaryNaming : std::uint8_t { UnnamedWherePossible, AlwaysNamed };

// What went wrong, as an errno value (0 for nothing); `creating` tells a failure to create the
// file from a failure to fill it.
struct WriteOutcome {
    int errnoValue = 0;
    bool creating = false;
};

// The new content of a file, written beside it and then moved over it, so that until the move
// the old file stays whole. Whatever has not replaced the target is removed.
class ReplacementFile {
public:
    ReplacementFile(const std::string& target, TemporaryNaming naming);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Writes and syncs `bytes`. The file takes the owner, group and permission bits of
    // `previous` where given and where the process may, the umask's permissions otherwise.
    WriteOutcome write(const std::string& bytes, const struct stat* previous);
    // Moves the written file over the target in one step; errno of a failure, or 0. The move
    // replaces whatever stands at the target's name, a symbolic link included, and never
    // writes through it.
    int replace();

    // Removes the temporary names beside `target` that earlier programs left when they died
    // outright between naming their file and moving it (SIGKILL, a power cut). A name whose
    // writer still lives is left alone: the writer holds a lock on its file until the move.
    static void removeLeftovers(const std::string& target);

private:
    WriteOutcome writeUnnamed(const std::string& bytes, const struct stat* previous);
    WriteOutcome writeNamed(const std::string& bytes, const struct stat* previous);
    int nameUnnamed(int fd);
    [[nodiscard]] std::string freshName() const;

    std::string target_;
    std::string directory_;  // the target's directory, with its slash; empty for the current one
    TemporaryNaming naming_;
    std::string name_;  // once the file has a name
    Descriptor file_;   // the written file, open and claimed until it replaces the target
    std::optional<RemovalOnSignal> removal_;
    bool replaced_ = false;
};

}  // namespace zep
