// What one moved glyph costs the terminal display: the bytes it sends and the time of a
// present. The game erases a glyph with moveCursor(old) + writeLine(" ") and draws it with
// moveCursor(new) + writeLine(glyph), on an otherwise unchanged screen. Also, per window size,
// what the first screen, a repaint and a move cost in a terminal that erases in the background
// and in one that does not.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "screen/Display.hpp"
#include "screen/Screen.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalDisplay.hpp"
#include "terminal/TerminalPainter.hpp"
#include "terminal/TerminalSession.hpp"

namespace {

// Paints into memory and counts the bytes, without writing them anywhere.
class CountingDisplay : public zep::Display {
public:
    void present(const zep::Screen& screen) override {
        bytes += painter.paint(screen).size();
        ++presents;
    }
    void beep() override {}

    zep::TerminalPainter painter;
    std::size_t bytes = 0;
    std::size_t presents = 0;
};

// A busy playfield: a frame of text around the whole screen, some hazards and hearts.
void drawPlayfield(zep::Screen& screen) {
    const zep::Screen::Batch batch(screen);
    screen.clear();
    for (int row = 1; row <= 23; row += 2) {
        screen.moveCursor(row, 1);
        screen.write(std::string(78, static_cast<char>('a' + row % 26)));
    }
    screen.setColour(20);
    for (int i = 0; i < 5; ++i) {
        screen.moveCursor(4 + 3 * i, 10 + 12 * i);
        screen.writeLine("\x13");
    }
    screen.setColour(4);
    for (int i = 0; i < 5; ++i) {
        screen.moveCursor(6 + 3 * i, 15 + 11 * i);
        screen.writeLine("\x03");
    }
    screen.setColour(7);
}

// The busy playfield painted into memory, in a window as wide and high as the benchmark's two
// arguments say (80x25 fills it, a larger one puts the field in its middle), counted from zero.
struct PlayfieldInWindow {
    explicit PlayfieldInWindow(const benchmark::State& state) {
        display.painter.setLayout(zep::layoutOfWindow(static_cast<int>(state.range(0)),
                                                      static_cast<int>(state.range(1))));
        drawPlayfield(screen);
        display.bytes = 0;
        display.presents = 0;
    }

    CountingDisplay display;
    zep::Screen screen{&display};
};

// One step of the player, alternating right and left so that the scene stays the same.
void stepPlayer(zep::Screen& screen, int& column, int& direction, std::size_t& drawBytes,
                const std::size_t& bytes) {
    screen.moveCursor(12, column);
    screen.writeLine(" ");
    column += direction;
    direction = -direction;
    const std::size_t before = bytes;
    screen.moveCursor(12, column);
    screen.writeLine("\x02");
    drawBytes += bytes - before;
}

// The argument is the window's width and height: 80x25 fills it, 120x40 puts the field in the
// middle of it.
void BM_PaintMovedGlyph(benchmark::State& state) {
    PlayfieldInWindow field(state);
    CountingDisplay& display = field.display;
    zep::Screen& screen = field.screen;
    std::size_t drawBytes = 0;
    int column = 40;
    int direction = 1;
    while (state.KeepRunning())
        stepPlayer(screen, column, direction, drawBytes, display.bytes);
    const auto steps = static_cast<double>(state.iterations());
    state.counters["bytes_per_draw"] = static_cast<double>(drawBytes) / steps;
    state.counters["bytes_per_erase_and_draw"] = static_cast<double>(display.bytes) / steps;
    state.counters["present_time"] =
        benchmark::Counter(static_cast<double>(display.presents),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintMovedGlyph)->Args({80, 25})->Args({120, 40});

// The chaser's diagonal steps down and to the left to the field's first column and back up:
// moves that cross rows and reach the left edge, where a carriage return helps only at 80x25.
void BM_PaintChaserSteps(benchmark::State& state) {
    PlayfieldInWindow field(state);
    CountingDisplay& display = field.display;
    zep::Screen& screen = field.screen;
    int row = 2;
    int column = 4;
    int direction = 1;
    std::size_t steps = 0;
    while (state.KeepRunning()) {
        screen.moveCursor(row, column);
        screen.writeLine(" ");
        row += direction;
        column -= direction;
        if (column == 1 || column == 4) direction = -direction;
        screen.moveCursor(row, column);
        screen.writeLine("\x01");
        ++steps;
    }
    state.counters["bytes_per_erase_and_draw"] =
        static_cast<double>(display.bytes) / static_cast<double>(steps);
}
BENCHMARK(BM_PaintChaserSteps)->Args({80, 25})->Args({120, 40});

// The same with the real display, its one write() per present going to /dev/null.
void BM_PresentMovedGlyph(benchmark::State& state) {
    const int sink = open("/dev/null", O_RDWR | O_CLOEXEC);
    {
        zep::TerminalSession session(sink, sink, {});
        zep::TerminalDisplay display(session, zep::GlyphSet::Unicode);
        zep::Screen screen(&display);
        drawPlayfield(screen);
        std::size_t unused = 0;
        const std::size_t noBytes = 0;
        int column = 40;
        int direction = 1;
        while (state.KeepRunning())
            stepPlayer(screen, column, direction, unused, noBytes);
        state.counters["present_time"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 4,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    close(sink);
}
BENCHMARK(BM_PresentMovedGlyph);

// The game's own playfield: five hazards, five hearts, the player, the chaser, the score.
void drawSparsePlayfield(zep::Screen& screen) {
    const zep::Screen::Batch batch(screen);
    screen.clear();
    screen.write("TVOJE SCORE:");
    screen.writeLine(" 100 ");
    for (int i = 0; i < 5; ++i) {
        screen.setColour(20);
        screen.moveCursor(3 + 4 * i, 7 + 14 * i);
        screen.writeLine("\x13");
        screen.setColour(4);
        screen.moveCursor(5 + 4 * i, 12 + 13 * i);
        screen.writeLine("\x03");
    }
    screen.setColour(7);
    screen.moveCursor(12, 40);
    screen.writeLine("\x02");
    screen.moveCursor(20, 60);
    screen.writeLine("\x01");
}

// The title's banner, the game's first screen (a colour of 1 to 5; the bytes do not depend on
// which).
void drawBanner(zep::Screen& screen) {
    const zep::Screen::Batch batch(screen);
    screen.setColour(7);
    screen.clear();
    screen.setColour(2);
    for (const char* line : {"                                _________________",
                             "                                | ZEP verze 4.0 |",
                             "                                |by   Nightjar  |",
                             "                                -----------------"}) {
        screen.writeLine(line);
    }
}

// One row per window size (the arguments: columns, rows) and terminal (the third: 0 for
// xterm-256color, whose entry erases in the background, 1 for tmux-256color, whose does not):
// the bytes of the first screen (the banner, on a window whose content is unknown; without the
// session's own mode sequences), of a repaint of the playfield (as after a resize, Ctrl+L or a
// return from a stop) and of one step of the player. The time is that of a repaint.
void BM_FramesInAWindow(benchmark::State& state) {
    const char* term = state.range(2) == 0 ? "xterm-256color" : "tmux-256color";
    state.SetLabel(term);
    CountingDisplay display;
    display.painter = zep::TerminalPainter(zep::capabilitiesFrom(zep::lookUpTerminfo(term), term),
                                           zep::GlyphSet::Unicode);
    display.painter.setLayout(
        zep::layoutOfWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    zep::Screen screen(&display);
    drawBanner(screen);
    const std::size_t firstScreen = display.bytes;
    drawSparsePlayfield(screen);
    std::size_t repaints = 0;
    const std::size_t beforeRepaints = display.bytes;
    while (state.KeepRunning()) {
        display.painter.invalidate();
        display.present(screen);
        ++repaints;
    }
    const std::size_t repaintBytes = display.bytes - beforeRepaints;
    // The player's steps back and forth, after a first that finds the cursor elsewhere.
    std::size_t drawBytes = 0;
    int column = 40;
    int direction = 1;
    stepPlayer(screen, column, direction, drawBytes, display.bytes);
    constexpr int kSteps = 10;
    const std::size_t beforeMoves = display.bytes;
    for (int step = 0; step < kSteps; ++step)
        stepPlayer(screen, column, direction, drawBytes, display.bytes);
    state.counters["first_screen"] = static_cast<double>(firstScreen);
    state.counters["repaint"] =
        static_cast<double>(repaintBytes) / static_cast<double>(std::max<std::size_t>(repaints, 1));
    state.counters["move"] = static_cast<double>(display.bytes - beforeMoves) / kSteps;
}
BENCHMARK(BM_FramesInAWindow)->Apply([](benchmark::internal::Benchmark* benchmark) {
    for (const auto& [columns, rows] :
         {std::pair{80, 25}, {81, 26}, {120, 40}, {200, 60}, {300, 100}}) {
        for (const int term : {0, 1})
            benchmark->Args({columns, rows, term});
    }
});

}  // namespace
