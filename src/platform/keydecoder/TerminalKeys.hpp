#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Text.hpp"
#include "keydecoder/KeyMatch.hpp"

namespace zep {

// A key as the terminal's own description says it sends it (its terminfo entry), beside the
// decoder's table of what terminals send.
struct TerminalKey {
    std::string sequence;
    Text key;
};

// The keys of one terminal that the decoder can take: sequences that start with Escape, stay
// within the longest sequence kept, and cannot be a reply (a control string, ESC [ ?).
class TerminalKeys {
public:
    TerminalKeys() = default;
    explicit TerminalKeys(const std::vector<TerminalKey>& keys);

    // The key whose whole sequence is at the front of `bytes`, the longest such; partial while
    // `bytes` are the start of a longer one; nothing when no sequence of the terminal's fits.
    [[nodiscard]] std::optional<KeyMatch> match(std::string_view bytes) const;

    [[nodiscard]] bool empty() const noexcept { return keys_.empty(); }

private:
    std::vector<TerminalKey> keys_;
};

}  // namespace zep
