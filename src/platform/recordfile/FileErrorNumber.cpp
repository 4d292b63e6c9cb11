/*
 * Folds many errno values into a few program errors with one switch; only ENOENT consults
 * `directoryMissing`, and only values without a case consult `step`.
 */
#include "recordfile/FileErrorNumber.hpp"

#include <cerrno>

#include "core/ProgramError.hpp"

namespace zep {

int fileErrorNumber(int errnoValue, FileStep step, bool directoryMissing) noexcept {
    switch (errnoValue) {
        // ENOENT alone does not tell which part of the path is absent, so the caller finds out
        // first.
        case ENOENT:
            return directoryMissing ? error::PathNotFound : error::FileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return error::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return error::PathFileAccess;
        case EMFILE:
        case ENFILE:
            return error::TooManyFiles;
        case EIO:
            return error::DeviceIo;
        // A read-only medium, or a file that another program holds (busy or locked).
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Where both names share one value, a second case label for it would not compile.
        case EWOULDBLOCK:
#endif
            return error::PermissionDenied;
        case ENOMEDIUM:
            return error::DiskNotReady;
        case EMEDIUMTYPE:
            return error::DiskMedia;
        // The medium took fewer bytes than were written.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::DiskFull;
        default:
            // ENOMEM, for one, lands here: FileNotFound from opening for reading, DeviceIo from
            // any other step.
            return step == FileStep::OpeningForReading ? error::FileNotFound : error::DeviceIo;
    }
}

}  // namespace zep
