/*
 * Runs the end of a game: the score screen, the record read and perhaps replaced, a wait for a
 * key, then the question about a new game. A ProgramError from these steps goes to the trap; once
 * caught, the sequence resumes at the record, which is the default one by then.
 */
#include "game/GameOver.hpp"

#include <string_view>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "game/FieldColours.hpp"
#include "game/Movement.hpp"
#include "game/Playfield.hpp"
#include "lineinput/LineInput.hpp"

namespace zep {

namespace {

void announceNewRecord(GameServices& services, const GameState& state) {
    Screen& screen = services.screen;
    screen.moveCursor(16, 36);
    screen.writeLine("Zlomil jsi rekord!");
    const Text name = readLine(screen, services.keyboard, "Vloz sve jmeno ");
    // If this write fails and the trap catches it, the default of 100000 is what gets read next: a
    // score of 120000 asks for the name again, while 90000 shows the default holder.
    services.records.writeRecord(name, state.score);
}

void showHolder(Screen& screen, const RecordEntry& record) {
    screen.moveCursor(16, 30);
    screen.write("Dosavadni rekord drzi ");
    screen.write(record.holderName);
    screen.writeLine(".");
    screen.moveCursor(17, 35);
    screen.write("Ma");
    screen.write(NumberText(record.bestScore));
    screen.writeLine("bodu.");
}

}  // namespace

GameOverResult gameOver(GameServices& services, const GameState& state, GameOverStep from) {
    // A recovered error resumes at reading the record; looping keeps each game one frame deep.
    for (;;) {
        try {
            if (from == GameOverStep::ShowScore) showGameOver(services, state);
            settleRecord(services, state);
            waitForNonArrowKey(services.keyboard);
            return askForNewGame(services);
        } catch (const ProgramError& error) {
            // An error that the trap does not catch, or one from writing the default record,
            // leaves the loop from here, so a lasting file fault cannot repeat it forever.
            services.trap.recover(error, services.records);
            from = GameOverStep::ReadRecord;
        }
    }
}

void showGameOver(GameServices& services, const GameState& state) {
    Screen& screen = services.screen;
    screen.clear();
    screen.setColour(kGameOverColour);
    screen.selectTextMode(0);
    screen.moveCursor(12, 40);
    screen.writeLine("GAME OVER");
    screen.moveCursor(14, 35);
    screen.setColour(kScoreColour);
    screen.write("TVOJE SCORE:");
    screen.writeLine(NumberText(state.score));
    services.speaker.playNote("C");
}

void settleRecord(GameServices& services, const GameState& state) {
    const RecordEntry record = services.records.readRecord();
    // Only a strictly higher score beats the record.
    if (state.score > record.bestScore) {
        announceNewRecord(services, state);
    } else {
        showHolder(services.screen, record);
    }
}

void waitForNonArrowKey(Keyboard& keyboard) {
    // Blocking, like the title's wait: arrows are taken and dropped one by one as they come.
    while (movementOf(keyboard.waitKey())) {
    }
}

GameOverResult askForNewGame(GameServices& services) {
    for (;;) {
        // Any other line, even an empty one or "an", clears the screen and asks again; only the
        // single letter, in either case, is accepted.
        services.screen.clear();
        const Text answer = readLine(services.screen, services.keyboard, "Chces novou hru (A/N)");
        if (answer == "a" || answer == "A") return GameOverResult::NewGame;
        if (answer == "n" || answer == "N") return GameOverResult::EndProgram;
    }
}

}  // namespace zep
