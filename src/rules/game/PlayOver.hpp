#pragma once

namespace zep {

// Thrown when play ends, by capture or by a hazard: whatever remains of the current passes is
// abandoned, and game over takes the state as it stands.
struct PlayOver {};

}  // namespace zep
