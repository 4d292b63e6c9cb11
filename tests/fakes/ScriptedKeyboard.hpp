#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "core/Keyboard.hpp"

namespace zep::fakes {

// Keys from a script. `pollKey` hands out the next scripted key, or nothing while a pause of
// empty polls is pending; when the script is used up, input has ended.
class ScriptedKeyboard : public Keyboard {
public:
    // A key text, or empty for one poll that finds no key.
    void type(std::string_view key) { script_.emplace_back(key); }
    void typeText(std::string_view chars) {
        for (char c : chars)
            script_.emplace_back(1, c);
    }
    void idle(int polls) {
        for (int i = 0; i < polls; ++i)
            script_.emplace_back();
    }
    // Called on every poll and every wait, before the script is consulted (lets a test act at a
    // given moment).
    void onPoll(std::function<void()> hook) { hook_ = std::move(hook); }
    // Once the script is used up, polls find no key instead of ending input.
    void idleForever() { endless_ = true; }

    Text pollKey() override {
        ++polls_;
        if (hook_) hook_();
        if (script_.empty()) {
            if (endless_) return {};
            throw InputEnded{};
        }
        Text key = std::move(script_.front());
        script_.pop_front();
        return key;
    }

    Text waitKey() override {
        ++waits_;
        if (hook_) hook_();
        while (!script_.empty() && script_.front().empty())
            script_.pop_front();
        if (script_.empty()) throw InputEnded{};
        Text key = std::move(script_.front());
        script_.pop_front();
        return key;
    }

    void discardWaitingKeys() override {
        ++discards_;
        // Typed-ahead keys are those the script holds before its next pause.
        while (!script_.empty() && !script_.front().empty())
            script_.pop_front();
    }

    void setLineEditing(bool editing) override { lineEditing_ = editing; }

    [[nodiscard]] bool lineEditing() const { return lineEditing_; }
    [[nodiscard]] std::size_t pending() const { return script_.size(); }
    [[nodiscard]] long polls() const { return polls_; }
    [[nodiscard]] long waits() const { return waits_; }
    [[nodiscard]] long discards() const { return discards_; }

private:
    std::deque<Text> script_;
    std::function<void()> hook_;
    bool endless_ = false;
    bool lineEditing_ = false;
    long polls_ = 0;
    long waits_ = 0;
    long discards_ = 0;
};

}  // namespace zep::fakes
