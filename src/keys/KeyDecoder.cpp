/*
 * Buffers terminal bytes and turns them into keys: feed appends, next matches at the front and
 * steps consumed_ past each match, and acceptKey filters what comes out.
 */
#include "keys/KeyDecoder.hpp"

#include <utility>

#include "keys/KeySequences.hpp"

namespace zep {

void KeyDecoder::feed(std::string_view bytes) {
    // Used bytes are erased only here, so next just moves an offset and its view into pending_
    // stays valid.
    if (consumed_ > 0) {
        pending_.erase(0, consumed_);
        consumed_ = 0;
    }
    pending_.append(bytes);
}

std::optional<Text> KeyDecoder::next(bool inputQuiet) {
    while (consumed_ < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(consumed_);
        KeyMatch match = matchKey(rest);
        if (match.kind == KeyMatch::Kind::Partial) {
            if (!inputQuiet) return std::nullopt;
            match = resolveCutSequence(rest);
        }
        consumed_ += match.length;
        if (match.kind == KeyMatch::Kind::Complete && acceptKey(match.key)) {
            return std::move(match.key);
        }
    }
    return std::nullopt;
}

bool KeyDecoder::acceptKey(Text& key) {
    // Taken from the key before it is rewritten: with lineFeedIsEnter, "\r\n" gives one Enter but
    // "\n\n" gives two.
    const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, key == "\r");
    if (key.empty()) return false;
    if (options_.lineFeedIsEnter && key == "\n") {
        if (afterCarriageReturn) return false;
        key = "\r";
    }
    return true;
}

void KeyDecoder::clear() noexcept {
    pending_.clear();
    consumed_ = 0;
    afterCarriageReturn_ = false;
}

}  // namespace zep
