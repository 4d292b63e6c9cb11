/*
 * Checks how the command line is read and how it is answered. A table of word lists goes through
 * the parser first, and the later tests hand the parsed result on to the answering function with
 * temporary files in place of the standard streams. What was written is then compared together
 * with the exit status, including the case where the output cannot be written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/CommandLine.hpp"

namespace zep {
namespace {

using Action = CommandLine::Action;

// getopt_long wants writable words, as main() gets them.
CommandLine parse(std::initializer_list<const char*> words) {
    std::vector<std::string> storage{"zep"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings in storage, so storage must be complete before this
    // point: growing it later would move the strings and leave argv dangling.
    argv.reserve(storage.size() + 1);
    for (std::string& word : storage)
        argv.push_back(word.data());
    // The list ends with a null pointer as in main(), but the count passed on leaves it out.
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(storage.size()), argv.data());
}

// The list does not own its words. Their array lives as long as the table it was written in, so a
// Case must not outlive that table.
struct Case {
    std::initializer_list<const char*> words;
    Action action;
    bool silent;
    bool ascii;
    const char* error;
};

TEST(CommandLineTest, ReadsEveryOptionAndRefusesWhatItDoesNotKnow) {
    // Words are read from left to right and reading stops at the first help request or error,
    // while what was set before it stays. So "-sx" reports x with silent already true, "-xs"
    // reports it with silent still false, and "-s -h --bogus" gives help without complaining about
    // the last word. After "--" even "-s" is a plain argument, and so is a lone "-".
    const Case cases[] = {
        {{}, Action::Play, false, false, ""},
        {{"--silent"}, Action::Play, true, false, ""},
        {{"-s"}, Action::Play, true, false, ""},
        {{"--ascii"}, Action::Play, false, true, ""},
        {{"--ascii", "-s"}, Action::Play, true, true, ""},
        {{"--sil"}, Action::Play, true, false, ""},  // a unique prefix, as getopt_long allows
        {{"--"}, Action::Play, false, false, ""},
        {{"--help"}, Action::Help, false, false, ""},
        {{"-h"}, Action::Help, false, false, ""},
        {{"-s", "-h", "--bogus"}, Action::Help, true, false, ""},
        {{"--version"}, Action::Version, false, false, ""},
        {{"-V"}, Action::Version, false, false, ""},
        {{"--no-such-option"},
         Action::UsageError,
         false,
         false,
         "unknown option '--no-such-option'"},
        {{"-x"}, Action::UsageError, false, false, "unknown option '-x'"},
        {{"-xs"}, Action::UsageError, false, false, "unknown option '-x'"},
        {{"-sx"}, Action::UsageError, true, false, "unknown option '-x'"},
        {{"--silent=yes"}, Action::UsageError, false, false, "option '--silent' takes no value"},
        {{"--ascii=1"}, Action::UsageError, false, false, "option '--ascii' takes no value"},
        {{"rekord.dat"}, Action::UsageError, false, false, "unexpected argument 'rekord.dat'"},
        {{"-s", "extra"}, Action::UsageError, true, false, "unexpected argument 'extra'"},
        {{"--", "-s"}, Action::UsageError, false, false, "unexpected argument '-s'"},
        {{"-"}, Action::UsageError, false, false, "unexpected argument '-'"},
    };
    // All cases run in one process, so a scanning position left over from one parse would spoil
    // the next.
    for (const Case& c : cases) {
        std::string line = "zep";
        for (const char* word : c.words)
            line += std::string(" ") + word;
        SCOPED_TRACE(line);
        const CommandLine parsed = parse(c.words);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.options.silent, c.silent);
        EXPECT_EQ(parsed.options.ascii, c.ascii);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// What answerCommandLine writes to each stream, and the status it gives.
struct Answer {
    // Empty means that nothing was answered and the game should go on; a number is the exit status
    // to end with.
    std::optional<int> status;
    std::string out;
    std::string err;
};

// The rewind is needed as well as useful: a stream that was just written to must be repositioned
// before it may be read. The character is kept as an int so that EOF stays distinct from every
// byte.
std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    return text;
}

Answer answerTo(std::initializer_list<const char*> words) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
    Answer answer;
    answer.status = answerCommandLine(parse(words), out.get(), err.get());
    answer.out = contents(out.get());
    answer.err = contents(err.get());
    return answer;
}

TEST(CommandLineTest, HelpNamesEveryOptionOnItsOwnLine) {
    const Answer help = answerTo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(help.out.rfind("Usage: zep [OPTION]...\n", 0), 0U) << help.out;
    for (const char* option :
         {"  -s, --silent ", "      --ascii ", "  -h, --help ", "  -V, --version "}) {
        // The newline in front ties the option to the start of a line, and the blank at its end
        // makes sure the name stops there.
        EXPECT_NE(help.out.find(std::string("\n") + option), std::string::npos) << option;
    }
}

TEST(CommandLineTest, VersionIsTheProjectsVersionThenItsCopyrightAndLicence) {
    const Answer version = answerTo({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "zep 4.0\n"
              "Copyright (c) 2026 the zep developers\n"
              "MIT License: free to use, change and pass on; there is NO WARRANTY.\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLineTest, AUsageErrorIsOneLineOnTheErrorStreamWithStatusTwo) {
    const Answer refused = answerTo({"--no-such-option"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "zep: unknown option '--no-such-option'; try 'zep --help'\n");
}

TEST(CommandLineTest, PlayingWritesNothing) {
    const Answer play = answerTo({"--silent", "--ascii"});
    EXPECT_EQ(play.status, std::nullopt);
    EXPECT_EQ(play.out, "");
    EXPECT_EQ(play.err, "");
}

TEST(CommandLineTest, AnAnswerThatCannotBeWrittenFails) {
    // This device can be opened, but every write to it fails as on a full disk. Where it does not
    // exist the pointer is null, and the deleter is then not called.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"),
                                                               std::fclose);
    if (!full) GTEST_SKIP() << "no /dev/full";
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
    // So short a text can wait in the stream's buffer without an error, so the failure shows only
    // if the answer is flushed before the status is chosen.
    EXPECT_EQ(answerCommandLine(parse({"--version"}), full.get(), err.get()), 1);
    EXPECT_EQ(contents(err.get()), "zep: cannot write the answer\n");
}

}  // namespace
}  // namespace zep
