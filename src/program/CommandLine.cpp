#include "program/CommandLine.hpp"

#include <getopt.h>

#include <array>
#include <cstring>
#include <string_view>

namespace zep {

namespace {

constexpr int kUsageStatus = 2;    // the usual status of a command-line mistake
constexpr int kAsciiOption = 256;  // a long option with no short form

constexpr std::array<option, 5> kLongOptions{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"silent", no_argument, nullptr, 's'},
    {"ascii", no_argument, nullptr, kAsciiOption},
    {nullptr, 0, nullptr, 0},
}};

// '+': stop at the first argument that is no option rather than reorder the arguments.
constexpr const char* kShortOptions = "+hVs";

bool isOptionValue(int value) {
    return value == kAsciiOption || (value > 0 && std::strchr("hVs", value) != nullptr);
}

std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    result.append(text);
    result.push_back('\'');
    return result;
}

// getopt_long reports a refused short option by its character; a refused long option (unknown,
// or given a value it does not take) by 0 or by the option's own value, having passed its word.
std::string refusal(int refused, const char* word) {
    if (refused != 0 && !isOptionValue(refused)) {
        return "unknown option " + quoted(std::string{'-', static_cast<char>(refused)});
    }
    const std::string_view text{word};
    const auto equals = text.find('=');
    if (refused != 0 && equals != std::string_view::npos) {
        return "option " + quoted(text.substr(0, equals)) + " takes no value";
    }
    return "unknown option " + quoted(text);
}

// An answer that could not be written (a full disk, a closed pipe) is a failure, not a success.
int answer(const std::string& text, std::FILE* out, std::FILE* err) {
    if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return 0;
    std::fputs("zep: cannot write the answer\n", err);
    return 1;
}

std::string usageText() {
    return "Usage: zep [OPTION]...\n"
           "Steer the smiley with the arrow keys, collect the hearts, keep off the hazards\n"
           "and flee the chaser. The record is kept in rekord.dat in the current directory.\n"
           "\n"
           "  -s, --silent   play without sound: no sound device is opened\n"
           "      --ascii    draw 7-bit stand-ins for the glyphs, whatever the locale\n"
           "  -h, --help     show this help and end\n"
           "  -V, --version  show the version and end\n";
}

std::string versionText() {
    return "zep " ZEP_VERSION
           "\n"
           "Copyright (c) 2026 the zep developers\n"
           "MIT License: free to use, change and pass on; there is NO WARRANTY.\n";
}

}  // namespace

CommandLine parseCommandLine(int argc, char* argv[]) {
    CommandLine line;
    opterr = 0;
    optind = 0;  // 0 rather than 1 makes glibc start afresh, also after an earlier parse
    for (;;) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any other thread starts
        const int value = getopt_long(argc, argv, kShortOptions, kLongOptions.data(), nullptr);
        if (value == -1) break;
        switch (value) {
            // Asked for help or the version, the rest of the line no longer matters.
            case 'h':
                line.action = CommandLine::Action::Help;
                return line;
            case 'V':
                line.action = CommandLine::Action::Version;
                return line;
            case 's':
                line.options.silent = true;
                break;
            case kAsciiOption:
                line.options.ascii = true;
                break;
            default:
                line.action = CommandLine::Action::UsageError;
                line.error = refusal(optopt, argv[optind - 1]);
                return line;
        }
    }
    if (optind < argc) {
        line.action = CommandLine::Action::UsageError;
        line.error = "unexpected argument " + quoted(argv[optind]);
    }
    return line;
}

std::optional<int> answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.action) {
        case CommandLine::Action::Play:
            return std::nullopt;
        case CommandLine::Action::Help:
            return answer(usageText(), out, err);
        case CommandLine::Action::Version:
            return answer(versionText(), out, err);
        case CommandLine::Action::UsageError:
            break;
    }
    std::fprintf(err, "zep: %s; try 'zep --help'\n", line.error.c_str());
    return kUsageStatus;
}

}  // namespace zep
