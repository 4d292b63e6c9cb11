#pragma once

#include <cstddef>
#include <string>

namespace zep {

// The old bytes of a file at most this long are kept to be put back; a longer file (no record
// the game writes comes near it) keeps what lies beyond the new bytes, which the reader never
// reaches, so that nothing of it is lost either.
inline constexpr std::size_t kInPlaceKeptBytes = std::size_t{1} << 20U;

// Makes the regular file open for reading and writing at `fd` hold `bytes`, where no new file
// can be made beside it. Each step is synced before the next: a record that grows first makes
// the file long enough (the old record followed by zero bytes, which the reader drops), then the
// new bytes go over the old ones, and a record that shrinks is cut to its length last. So
// whatever a power cut or a signal leaves is the old record or the new one, whole (a new record
// shorter than the old may be followed for a moment by the old one's tail, which the reader
// never reaches). A failure puts the old bytes back, as far as the system lets them be written,
// and gives its errno; 0 for success.
int rewriteInPlace(int fd, const std::string& bytes);

}  // namespace zep
