#include "game/ProgramLoop.hpp"

#include "core/ProgramError.hpp"
#include "errors/ErrorReport.hpp"
#include "game/GameOver.hpp"
#include "game/PlayOver.hpp"
#include "game/StartGame.hpp"
#include "lineinput/LineInput.hpp"

namespace zep {

namespace {

// One game from the title banner to the answer at game over, on a state of its own.
GameOverResult playOneGame(GameServices& services) {
    GameState state{};
    GameOverStep from = GameOverStep::ShowScore;
    try {
        startGame(services, state);
    } catch (const PlayOver&) {
        // Capture or hazard: game over takes the state as it stands.
    } catch (const ProgramError& error) {
        // The game is abandoned where it failed; game over reads the record on its screen.
        services.trap.recover(error, services.records);
        from = GameOverStep::ReadRecord;
    }
    return gameOver(services, state, from);
}

ReportConsole reportConsole(GameServices& services, const ProgramEnvironment& environment) {
    return ReportConsole{
        services.screen,   services.keyboard,
        services.speaker,  !environment.inputRedirected && !environment.outputRedirected,
        environment.pause, environment.keepLine};
}

}  // namespace

void startNewGame(GameServices& services) {
    services.trap.disarm();
    services.speaker.reset();
}

int runProgram(GameServices& services, const ProgramEnvironment& environment) {
    try {
        do {
            startNewGame(services);
        } while (playOneGame(services) == GameOverResult::NewGame);
        services.speaker.reset();
        return kExitStatus;
    } catch (const ProgramError& error) {
        return stopWithError(reportConsole(services, environment), error);
    } catch (const BreakRequest&) {
        return stopAtBreak(reportConsole(services, environment));
    } catch (const InputEnded&) {
        // Input used up outside line input ends the program as a Break would.
        services.screen.writeCharacters("*Break*");
        return stopAtBreak(reportConsole(services, environment));
    }
}

}  // namespace zep
