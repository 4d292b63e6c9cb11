#include "terminal/CursorStyleReply.hpp"

namespace zep {
namespace {

constexpr std::string_view kIntroducer = "\x1bP";
constexpr std::string_view kStatus = "$r";
constexpr std::string_view kTerminator = "\x1b\\";
// Longer than any answer to this question: a run past it is not one.
constexpr std::size_t kLongestReply = 32;

}  // namespace

std::string CursorStyleReply::filter(std::string_view bytes) {
    std::string keys;
    keys.reserve(bytes.size());
    for (char byte : bytes)
        take(byte, keys);
    return keys;
}

std::string CursorStyleReply::release() {
    std::string bytes;
    bytes.swap(held_);
    return bytes;
}

void CursorStyleReply::take(char byte, std::string& keys) {
    if (held_.empty() && byte != '\x1b') {
        keys += byte;
        return;
    }
    held_ += byte;
    switch (match()) {
        case Match::Partial:
            return;
        case Match::Complete:
            accept();
            held_.clear();
            return;
        case Match::None: {
            // The first byte was a key; a reply may still start later in what was held.
            keys += held_.front();
            const std::string rest = held_.substr(1);
            held_.clear();
            for (char again : rest)
                take(again, keys);
        }
    }
}

CursorStyleReply::Match CursorStyleReply::match() const noexcept {
    const std::string_view text = held_;
    const std::size_t head = kIntroducer.size() + 1 + kStatus.size();  // ESC P, 0 or 1, $ r
    for (std::size_t i = 0; i < text.size() && i < head; ++i) {
        const char c = text[i];
        const bool fits = i < 2    ? c == kIntroducer[i]
                          : i == 2 ? (c == '0' || c == '1')
                                   : c == kStatus[i - 3];
        if (!fits) return Match::None;
    }
    if (text.size() <= head) return Match::Partial;
    const std::size_t escape = text.find('\x1b', head);
    if (escape == std::string_view::npos) {
        const char last = text.back();
        if (last < 0x20 || last > 0x7e || text.size() >= kLongestReply) return Match::None;
        return Match::Partial;
    }
    if (escape + 1 == text.size()) return Match::Partial;
    return text.substr(escape) == kTerminator ? Match::Complete : Match::None;
}

// The setting comes back as it would be sent: the number, a space and the final 'q'.
void CursorStyleReply::accept() {
    answered_ = true;
    const std::size_t head = kIntroducer.size() + 1 + kStatus.size();
    std::string_view body = std::string_view(held_).substr(head);
    body.remove_suffix(kTerminator.size());
    if (held_[2] != '1' || !body.ends_with(" q")) return;
    body.remove_suffix(2);
    if (body.size() > 2) return;
    int value = 0;
    for (char c : body) {
        if (c < '0' || c > '9') return;
        value = value * 10 + (c - '0');
    }
    style_ = value;
}

}  // namespace zep
