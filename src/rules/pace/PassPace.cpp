/*
 * Gives callers that need no timing one shared object whose calls all return at once.
 */
#include "pace/PassPace.hpp"

namespace zep {

namespace {

class NoPace final : public PassPace {
public:
    void startCalibration() override {}
    void startPlay() override {}
    void endPlay() noexcept override {}
    void hold() noexcept override {}
    void resume() noexcept override {}
    void innerPassesBeforeStep(std::int64_t /*count*/) override {}
    void awaitInnerPass(std::int64_t /*n*/) override {}
};

}  // namespace

PassPace& PassPace::none() noexcept {
    // Built on the first call, so other static initialisers can use it.
    static NoPace pace;
    return pace;
}

}  // namespace zep
