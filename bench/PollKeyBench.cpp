// The cost of looking for a key: pollKey on an idle pseudo-terminal (one read() each), and the
// decoder alone on what a terminal sends for typical keys.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "console/KeyDecoder.hpp"
#include "console/TerminalKeyboard.hpp"

namespace {

void BM_PollKeyIdleTerminal(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &raw);
    {
        zep::TerminalKeyboard keyboard(slave);
        for ([[maybe_unused]] auto _ : state)
            benchmark::DoNotOptimize(keyboard.pollKey());
    }
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_PollKeyIdleTerminal);

void BM_DecoderWithNoBytes(benchmark::State& state) {
    zep::KeyDecoder decoder;
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(decoder.next());
}
BENCHMARK(BM_DecoderWithNoBytes);

// One feed and the keys it gives, per input.
void decodeEach(benchmark::State& state, std::string_view bytes) {
    zep::KeyDecoder decoder;
    for ([[maybe_unused]] auto _ : state) {
        decoder.feed(bytes);
        while (auto key = decoder.next())
            benchmark::DoNotOptimize(key);
    }
}

void BM_DecodeArrow(benchmark::State& state) {
    decodeEach(state, "\x1b[A");
}
BENCHMARK(BM_DecodeArrow);

void BM_DecodeLetter(benchmark::State& state) {
    decodeEach(state, "a");
}
BENCHMARK(BM_DecodeLetter);

// A burst of typed-ahead keys: letters, an accented letter, Ctrl+Right, Backspace, Enter.
void BM_DecodeTypedAheadBurst(benchmark::State& state) {
    decodeEach(state, "ab\xc3\xa9\x1b[1;5C\x7f\r");
}
BENCHMARK(BM_DecodeTypedAheadBurst);

}  // namespace
