/*
 * Filters a terminal's key list once, at construction, then matches input against what is left by
 * a linear scan that finds the longest fit.
 */
#include "keydecoder/TerminalKeys.hpp"

#include "keydecoder/ByteClasses.hpp"
#include "keydecoder/KeySequences.hpp"

namespace zep {
namespace {

bool usable(const TerminalKey& key) {
    const std::string_view sequence = key.sequence;
    // The size check comes first because the tests after it read bytes 0 and 1.
    return !key.key.empty() && sequence.size() >= 2 && sequence.size() <= kMaxSequenceLength &&
           sequence[0] == keybyte::kEscape && !keybyte::opensString(sequence[1]) &&
           !sequence.starts_with("\x1b[?");
}

}  // namespace

TerminalKeys::TerminalKeys(const std::vector<TerminalKey>& keys) {
    for (const TerminalKey& key : keys) {
        if (usable(key)) keys_.push_back(key);
    }
}

std::optional<KeyMatch> TerminalKeys::match(std::string_view bytes) const {
    const TerminalKey* longest = nullptr;
    for (const TerminalKey& key : keys_) {
        if (key.sequence.size() > bytes.size()) {
            // Returns at once, even if a shorter key already fits: with ESC O and ESC O P listed,
            // ESC O alone is partial in either order.
            if (std::string_view(key.sequence).starts_with(bytes)) return KeyMatch::partial();
        } else if (bytes.starts_with(key.sequence) &&
                   (longest == nullptr || key.sequence.size() > longest->sequence.size())) {
            // Of two entries with the same sequence, the first listed wins.
            longest = &key;
        }
    }
    if (longest == nullptr) return std::nullopt;
    return KeyMatch::complete(longest->sequence.size(), longest->key);
}

}  // namespace zep
