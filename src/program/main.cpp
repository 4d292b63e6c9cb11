// zep: steer the smiley, collect the hearts, dodge the hazards, flee the chaser.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "game/GameServices.hpp"
#include "game/ProgramLoop.hpp"
#include "pace/PassClock.hpp"
#include "program/CommandLine.hpp"
#include "recordfile/RecordFile.hpp"
#include "screen/Screen.hpp"
#include "sounddevices/SoundDevices.hpp"
#include "system/StandardErrorDetour.hpp"
#include "system/SystemClock.hpp"
#include "system/SystemTimeline.hpp"
#include "system/WriteAll.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/LocaleCharset.hpp"
#include "terminal/StandardDescriptors.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalDisplay.hpp"
#include "terminal/TerminalKeyboard.hpp"
#include "terminal/TerminalSession.hpp"

namespace {

// The keyboard's ties to the session and the display: the terminal's own keys, the redraws it
// asks for, the keys kept over a stop, the pause, and the answers the session awaits.
void connectKeyboard(zep::TerminalKeyboard& keys, zep::TerminalSession& session,
                     zep::TerminalDisplay& display) {
    keys.setTerminalKeys(zep::TerminalKeys(session.capabilities().keys));
    keys.setWaitHook([&display] { display.refreshIfResized(); });
    keys.setRedrawHook([&display] { display.redraw(); });
    keys.setKeptInputSource(&zep::TerminalSession::takeKeptInput);
    keys.setPauseHooks({.requested = &zep::TerminalSession::takePauseRequest,
                        .show = [&display] { display.showPause(); },
                        .end = [&display] { display.endPause(); }});
    keys.setWakeSource(zep::TerminalSession::wakeDescriptor());
    keys.setCursorStyleHook(
        [&session](std::optional<int> style) { session.takeCursorStyle(style); });
    if (session.asksCursorStyle()) keys.awaitCursorStyleReply();
}

int play(const zep::PlayOptions& options) {
    // The locale's character set, read once, says both how to draw and how typed text arrives.
    // It is read before the session takes descriptors of its own, so that even a process with
    // hardly any left still finds its locale.
    const std::string charset = zep::charsetOfLocale();
    // Only the game writes on its screen: the sound library's warnings go to ZEP_LOG, or nowhere.
    // The log is checked before the terminal is taken, so that a refusal is read on the shell's
    // screen; the session turns standard error aside whenever it holds the terminal.
    zep::prepareStandardErrorDetour(std::getenv("ZEP_LOG"));
    zep::TerminalSession session(STDIN_FILENO, STDOUT_FILENO, zep::capabilitiesOfTerminal());
    const zep::GlyphSet glyphs =
        options.ascii ? zep::GlyphSet::Ascii : zep::glyphSetOfCharset(charset);
    zep::TerminalDisplay display(session, glyphs);
    zep::Screen screen(&display);
    // One steady timeline keeps every time of the program: the keyboard's and the passes'.
    zep::Timeline& timeline = zep::systemTimeline();
    zep::TerminalKeyboard terminalKeys(STDIN_FILENO, zep::inputEncodingOfCharset(charset),
                                       timeline);
    connectKeyboard(terminalKeys, session, display);
    zep::SystemClock clock;
    zep::PassClock passes(terminalKeys, timeline);
    // The sound device is opened once the banner is out, so that its loading never holds it up.
    auto speaker =
        options.silent ? zep::openSilentSpeaker() : zep::openSystemSpeaker({.openWhenAsked = true});
    zep::RandomGenerator random;
    zep::RecordFile records;
    zep::ErrorTrap trap;

    zep::GameServices services{.screen = screen,
                               .keyboard = passes.keyboard(),
                               .speaker = *speaker,
                               .clock = clock,
                               .random = random,
                               .records = records,
                               .trap = trap,
                               .calibrationClock = passes.calibrationClock(),
                               .pace = passes};
    // The banner comes first; then the sound device opens on its own thread while the title
    // waits for its key.
    passes.keyboard().beforeFirstWait([&speaker] { speaker->openDevice(); });
    std::string lastWords;
    const zep::ProgramEnvironment environment{
        .inputRedirected = !session.inputIsTerminal(),
        .outputRedirected = !session.outputIsTerminal(),
        .pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(700)); },
        .keepLine = [&lastWords](std::string_view line) { (lastWords += line) += '\n'; },
    };
    const int status = zep::runProgram(services, environment);
    // The alternate screen goes with the session: why the program stopped is said again on the
    // shell's screen.
    session.restore();
    if (session.usesAlternateScreen()) zep::writeAll(STDOUT_FILENO, lastWords);
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    zep::openNullOnClosedStandardDescriptors();
    // Help, the version and a usage error are answered before the terminal or the sound is touched.
    const zep::CommandLine line = zep::parseCommandLine(argc, argv);
    if (const auto status = zep::answerCommandLine(line, stdout, stderr)) return *status;
    try {
        return play(line.options);
    } catch (const std::exception& failure) {
        // Only a fault of the program itself gets here; the terminal is already restored.
        std::fprintf(stderr, "zep: %s\n", failure.what());
        return 1;
    }
}
