#include "terminal/TerminfoKeys.hpp"

namespace zep {

using enum ScanCode;

// clang-format off
const std::array<TerminfoKeyName, 51> kTerminfoKeyNames = {{
    {"kcuu1", Up}, {"kcud1", Down}, {"kcub1", Left}, {"kcuf1", Right},
    {"khome", Home}, {"kend", End}, {"kpp", PgUp}, {"knp", PgDn},
    {"kich1", Ins}, {"kdch1", Del}, {"kcbt", ShiftTab},
    {"kf1", F1}, {"kf2", scanCodeAfter(F1, 1)}, {"kf3", scanCodeAfter(F1, 2)},
    {"kf4", scanCodeAfter(F1, 3)}, {"kf5", scanCodeAfter(F1, 4)}, {"kf6", scanCodeAfter(F1, 5)},
    {"kf7", scanCodeAfter(F1, 6)}, {"kf8", scanCodeAfter(F1, 7)}, {"kf9", scanCodeAfter(F1, 8)},
    {"kf10", F10}, {"kf11", F11}, {"kf12", F12},
    {"kUP", Up}, {"kDN", Down}, {"kLFT", Left}, {"kRIT", Right},
    {"kHOM", Home}, {"kEND", End}, {"kPRV", PgUp}, {"kNXT", PgDn}, {"kIC", Ins}, {"kDC", Del},
    {"kUP5", CtrlUp}, {"kDN5", CtrlDown}, {"kLFT5", CtrlLeft}, {"kRIT5", CtrlRight},
    {"kHOM5", CtrlHome}, {"kEND5", CtrlEnd}, {"kPRV5", CtrlPgUp}, {"kNXT5", CtrlPgDn},
    {"kIC5", CtrlIns}, {"kDC5", CtrlDel},
    {"kUP3", AltUp}, {"kDN3", AltDown}, {"kLFT3", AltLeft}, {"kRIT3", AltRight},
    {"kHOM3", AltHome}, {"kEND3", AltEnd}, {"kPRV3", AltPgUp}, {"kNXT3", AltPgDn},
}};
// clang-format on

}  // namespace zep
