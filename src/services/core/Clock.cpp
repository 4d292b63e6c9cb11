/*
 * Turns clock fields into a reading by plain arithmetic.
 */
#include "core/Clock.hpp"

namespace zep {

Single secondsFromTimeOfDay(int hours, int minutes, int seconds, int hundredths) noexcept {
    const int hundredthsOfDay = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
    // 23:59:59.99 is 8639999 hundredths and rounds to 86399.9921875, still below 86400.
    return Single(static_cast<double>(hundredthsOfDay) / 100.0);
}

}  // namespace zep
