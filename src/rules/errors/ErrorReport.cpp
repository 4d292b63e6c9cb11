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
    std::string line(errorMessage(error.number()));
    if (!error.where().empty()) line += " while " + error.where();
    screen.writeCharacters(line);
    screen.lineBreak();
    if (console.keepLine) console.keepLine(line);
    return stopAfterBreak(console);
}

int stopAtBreak(const ReportConsole& console) {
    if (console.keepLine) console.keepLine("*Break*");
    return stopAfterBreak(console);
}

int stopAfterBreak(const ReportConsole& console) {
    // The record file is opened and closed within each record call, so no file is open here.
    console.speaker.reset();
    if (console.interactive) awaitOneKey(console);
    return kExitStatus;
}

}  // namespace zep
