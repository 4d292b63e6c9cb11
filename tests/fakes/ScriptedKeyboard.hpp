#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/Keyboard.hpp"

namespace zep::fakes {

// Raised by a ScriptedKeyboard whose endless idling went on past its budget: the code under test
// polls on and on without ending, and the test fails at once, saying so, instead of running
// into the test runner's timeout.
struct ScriptRanOut : std::logic_error {
    using std::logic_error::logic_error;
};

// Keys from a script. `pollKey` hands out the next scripted key, or nothing while a pause of
// empty polls is pending; when the script is used up, input has ended.
class ScriptedKeyboard : public Keyboard {
public:
    // Far more polls past the script than any test needs (thousands), few enough to fail within
    // a fraction of a second.
    static constexpr long kDefaultEmptyPollBudget = 1'000'000;

    // `name` tells the script apart in the failure of a test that runs out of it.
    explicit ScriptedKeyboard(std::string name = "unnamed") : name_(std::move(name)) {}

    void setName(std::string name) { name_ = std::move(name); }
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
    // Once the script is used up, polls find no key instead of ending input, up to the budget
    // of such polls in a row; the next one raises ScriptRanOut.
    void idleForever() { endless_ = true; }
    void setEmptyPollBudget(long polls) noexcept { emptyPollBudget_ = polls; }

    Text pollKey() override {
        ++polls_;
        if (hook_) hook_();
        if (script_.empty()) {
            if (endless_) return idle();
            throw InputEnded{};
        }
        Text key = std::move(script_.front());
        script_.pop_front();
        idleAfterScript_ = 0;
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
        idleAfterScript_ = 0;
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
    Text idle() {
        if (++idleAfterScript_ > emptyPollBudget_) {
            throw ScriptRanOut("the keyboard script \"" + name_ +
                               "\" ran out: " + std::to_string(emptyPollBudget_) +
                               " polls in a row found no key, and the code under test still "
                               "polls (setEmptyPollBudget allows more)");
        }
        return {};
    }

    std::string name_;
    std::deque<Text> script_;
    std::function<void()> hook_;
    bool endless_ = false;
    long emptyPollBudget_ = kDefaultEmptyPollBudget;
    // Empty polls since the script was last used up (a hook may type more meanwhile).
    long idleAfterScript_ = 0;
    bool lineEditing_ = false;
    long polls_ = 0;
    long waits_ = 0;
    long discards_ = 0;
};

}  // namespace zep::fakes
