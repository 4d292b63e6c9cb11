/*
 * Supplies the pace that ignores every notice, as one shared object created at the first call of
 * none().
 */
#include "game/PassPace.hpp"

namespace zep {

namespace {

class NoPace final : public PassPace {
public:
    void startCalibration() override {}
    void startPlay() override {}
    void innerPassesBeforeStep(std::int64_t /*count*/) override {}
};

}  // namespace

PassPace& PassPace::none() noexcept {
    static NoPace pace;
    return pace;
}

}  // namespace zep
