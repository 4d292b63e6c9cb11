#include "errors/ErrorReport.hpp"

#include <string>

namespace zep {

namespace {

void awaitOneKey(const ReportConsole& console) {
    Screen& screen = console.screen;
    screen.lineBreak();
    screen.writeCharacters("Hit any key to return to system");
    if (console.pause) console.pause();
    // Keys pressed before or during the pause must not end the wait.
    console.keyboard.discardWaitingKeys();
    try {
        static_cast<void>(console.keyboard.waitKey());
    } catch (const InputEnded&) {
        // No key will ever come: the program ends all the same.
    }
    screen.lineBreak();
}

}  // namespace

int stopWithError(const ReportConsole& console, const ProgramError& error) {
    Screen& screen = console.screen;
    screen.lineBreak();
    screen.writeCharacters(errorMessage(error.number()));
    if (!error.where().empty()) screen.writeCharacters(" while " + error.where());
    screen.lineBreak();
    return stopAfterBreak(console);
}

int stopAfterBreak(const ReportConsole& console) {
    // The record file is opened and closed within each record call, so no file is open here.
    console.speaker.reset();
    if (console.interactive) awaitOneKey(console);
    return kExitStatus;
}

}  // namespace zep
