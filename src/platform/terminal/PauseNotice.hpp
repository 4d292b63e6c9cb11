#pragma once

#include <string_view>

namespace zep {

// What stands alone on the window while the game pauses (where the suspend character cannot
// stop it), in the game's own language.
inline constexpr std::string_view kPauseNotice = "Pauza - stiskni klavesu";

}  // namespace zep
