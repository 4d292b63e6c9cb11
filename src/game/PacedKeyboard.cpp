#include "game/PacedKeyboard.hpp"

#include <utility>

namespace zep {

void PacedKeyboard::measureBare(const std::function<void()>& measurement) {
    const std::uint32_t ballast = std::exchange(ballast_, 0);
    keeping_ = true;
    measurement();
    keeping_ = false;
    ballast_ = ballast;
}

Text PacedKeyboard::pollKey() {
    work_.spend(ballast_);
    if (keeping_) {
        keepWaitingKey();
        return {};
    }
    if (!keptKeys_.empty()) return takeKey();
    return keys_.pollKey();
}

Text PacedKeyboard::waitKey() {
    if (pendingTuning_) {
        const std::function<void()> tuning = std::exchange(pendingTuning_, nullptr);
        tuning();
    }
    if (!keptKeys_.empty()) return takeKey();
    return keys_.waitKey();
}

void PacedKeyboard::discardWaitingKeys() {
    keptKeys_.clear();
    keys_.discardWaitingKeys();
}

Text PacedKeyboard::takeKey() {
    Text first = std::move(keptKeys_.front());
    keptKeys_.pop_front();
    return first;
}

void PacedKeyboard::keepWaitingKey() {
    // Once redirected input is used up, the keys kept so far are all there is; the end is
    // raised again by the first poll after them.
    if (inputEnded_) return;
    try {
        Text key = keys_.pollKey();
        if (!key.empty()) keptKeys_.push_back(std::move(key));
    } catch (const InputEnded&) {
        inputEnded_ = true;
    }
}

}  // namespace zep
