#pragma once

namespace zep {

// The colours the game draws with, each named for what it draws (16 to 31 blink). The player
// has no colour of its own: it is drawn in the colour the last drawing left current, the
// hearts' after a wave and the chaser's after a step.
inline constexpr int kChaserColour = 7;  // the chaser, set by each of its steps
// Set as a game begins: the chaser's, which every step leaves current, so that the player and
// the chaser show from the first frame in the colours they keep.
inline constexpr int kPlayfieldColour = kChaserColour;
inline constexpr int kPlayfieldBackground = 0;
inline constexpr int kHazardColour = 20;    // hazards as they are placed: blinking red
inline constexpr int kHeartColour = 4;      // a wave's hearts
inline constexpr int kUncoveredColour = 4;  // a heart or hazard the chaser stood on, steady
inline constexpr int kGameOverColour = 20;  // "GAME OVER"
inline constexpr int kScoreColour = 1;      // the score and the record beneath it

}  // namespace zep
