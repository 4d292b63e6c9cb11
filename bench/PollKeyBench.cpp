// The cost of looking for a key: pollKey on an idle pseudo-terminal (one read() each), and the
// decoder alone on what a terminal sends for typical keys.
#include <benchmark/benchmark.h>

#include <string_view>

#include "fakes/PseudoTerminal.hpp"
#include "keydecoder/KeyDecoder.hpp"
#include "terminal/TerminalKeyboard.hpp"

namespace {

void BM_PollKeyIdleTerminal(benchmark::State& state) {
    const zep::fakes::PseudoTerminal terminal;
    if (!terminal.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    zep::TerminalKeyboard keyboard(terminal.slave());
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(keyboard.pollKey());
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
