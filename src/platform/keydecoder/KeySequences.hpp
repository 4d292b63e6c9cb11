#pragma once

#include <cstddef>
#include <string_view>

#include "keydecoder/InputEncoding.hpp"
#include "keydecoder/KeyMatch.hpp"
#include "keydecoder/TerminalKeys.hpp"

namespace zep {

// Matches the key at the front of `bytes` (not empty) against what xterm-compatible terminals,
// tmux/screen, rxvt and the Linux console send. A line feed comes out as 10 (Ctrl+J). Bytes
// above 0x7f are typed text in `encoding`.
// The terminal's own `keys` come before that table, and Escape before one of them is its Alt form.
KeyMatch matchKey(std::string_view bytes, InputEncoding encoding,
                  const TerminalKeys& keys = TerminalKeys());

// The key a cut sequence stands for once the input has gone quiet: a lone Escape is the Escape
// key, Escape and a letter is Alt with it, Escape and another byte that may begin a longer
// sequence is Escape (the byte comes next, as a key of its own), and Escape before any of
// these is their Alt form; anything else is dropped.
KeyMatch resolveCutSequence(std::string_view bytes);

// The first key of bytes held for a reply that did not come in time (for which
// `mayBecomeDeviceReply` holds): they were typed after all, so a lone Escape is Escape, ESC P
// is Alt+P and the bytes after it come next as keys; a C1 opener is dropped.
KeyMatch resolveHeldReply(std::string_view bytes);

// Longest sequence kept while waiting for its end; longer ones are garbage and skipped.
inline constexpr std::size_t kMaxSequenceLength = 64;

}  // namespace zep
