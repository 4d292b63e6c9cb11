// The desktop entry started as a desktop starts it: its Exec line taken apart by the rules of
// desktop entries and run in a terminal, from the home folder, with a PATH of the system's programs
// only: the entry (as the build makes it for the built game) names the game by its full path.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

// A string value's escape \s, \n, \t or \r undone; any other character stands for itself.
char unescapedCharacter(char escaped) {
    switch (escaped) {
        case 's':
            return ' ';
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        default:
            return escaped;
    }
}

std::string unescaped(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            value += text[i];
            continue;
        }
        value += unescapedCharacter(text[++i]);
    }
    return value;
}

// The value of the key `Exec` in the group [Desktop Entry], with the escapes every string value
// may hold (\s, \n, \t, \r, \\) undone.
std::string execValue(const fs::path& entry) {
    std::ifstream in(entry);
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        if (line.starts_with('[')) group = line;
        if (group == "[Desktop Entry]" && line.starts_with("Exec=")) {
            return unescaped(std::string_view(line).substr(5));
        }
    }
    return {};
}

// An argument in double quotes from exec[i], its opening quote, to past its closing quote.
std::string quotedArgument(std::string_view exec, std::size_t& i) {
    std::string argument;
    for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() &&
            std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
            ++i;
        argument += exec[i];
    }
    ++i;  // the closing quote
    return argument;
}

// An argument without quotes, up to the next space: %% is a percent sign, a field code goes.
std::string plainArgument(std::string_view exec, std::size_t& i) {
    std::string argument;
    for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (exec[i] != '%') {
            argument += exec[i];
        } else if (++i < exec.size() && exec[i] == '%') {
            argument += '%';
        }
    }
    return argument;
}

// The program and its arguments in an Exec value: split at spaces, an argument in double quotes
// kept whole with \", \`, \$ and \\ standing for the character; %% is a percent sign, and the
// field codes for files and URLs (%f, %U, ...) have nothing to stand for in a start from a menu.
std::vector<std::string> execArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
        } else if (exec[i] == '"') {
            arguments.push_back(quotedArgument(exec, i));
        } else if (std::string argument = plainArgument(exec, i); !argument.empty()) {
            arguments.push_back(std::move(argument));  // a field code alone is none
        }
    }
    return arguments;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Every file and folder under `root`, as paths relative to it, in order.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        found.push_back(fs::relative(entry.path(), root).string());
    std::ranges::sort(found);
    return found;
}

TEST(DesktopEntryExec, IsTakenApartByTheRulesOfDesktopEntries) {
    EXPECT_EQ(execArguments(R"(zep)"), (std::vector<std::string>{"zep"}));
    EXPECT_EQ(execArguments(R"(sh -c "a \"b\" \$c \\d \`e" %U)"),
              (std::vector<std::string>{"sh", "-c", R"(a "b" $c \d `e)"}));
    EXPECT_EQ(execArguments(R"(zep 100%%)"), (std::vector<std::string>{"zep", "100%"}));
}

// Where the record of a start from the menu must end up.
struct DataFolderCase {
    const char* name;
    const char* dataHome;     // XDG_DATA_HOME, under the test's directory; empty: unset
    const char* recordUnder;  // the record's folder, under the test's directory
    friend void PrintTo(const DataFolderCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopEntryE2E : public TmuxTest, public ::testing::WithParamInterface<DataFolderCase> {};

TEST_P(DesktopEntryE2E, KeepsTheRecordInTheDataFolderAndLeavesTheHomeFolderAlone) {
    const DataFolderCase& c = GetParam();
    const fs::path home = directory_ / "home";
    fs::create_directories(home);
    // A sound device of ALSA's configuration alone: the system's would ask the sound server
    // whether it runs, and its library leaves files of its own in the home folder.
    std::ofstream(directory_ / "silence.conf") << "pcm.!default { type null }\n";

    const std::vector<std::string> arguments = execArguments(execValue(ZEP_DESKTOP_ENTRY));
    ASSERT_FALSE(arguments.empty()) << "no Exec line in " << ZEP_DESKTOP_ENTRY;
    // tmux gives a new pane its client's PATH whatever the session's is: env sets the desktop's,
    // the system's programs without the games folder, as a session's (or root's) may be.
    std::string command = "env PATH=/usr/bin:/bin";
    for (const std::string& argument : arguments) {
        command += ' ';
        command += shellQuoted(argument);
    }
    TmuxOptions options;
    options.command = command;
    options.workingDirectory = home.string();
    options.environment = {
        {"HOME", home.string()},
        {"XDG_DATA_HOME", *c.dataHome != '\0' ? (directory_ / c.dataHome).string() : ""},
        {"ALSA_CONFIG_PATH", (directory_ / "silence.conf").string()}};
    tmux_ = std::make_unique<TmuxSession>(options);

    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
    const std::optional<CapturedScreen> field = enterPlay(*tmux_);
    ASSERT_TRUE(field) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, *field);
    // Below the default record the holder is shown; a heart on the way makes a new record.
    ASSERT_TRUE(tmux_->waitFor(
        [](const CapturedScreen& screen) {
            return screen.contains("bodu.") || screen.contains("Vloz sve jmeno");
        },
        seconds(60)))
        << tmux_->capture().text();
    if (tmux_->capture().contains("Vloz sve jmeno")) {
        tmux_->sendText("Eva");
        tmux_->sendKeys({"Enter"});
    }
    tmux_->sendKeys({"Space"});
    ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)")) << tmux_->capture().text();
    tmux_->sendKeys({"n", "Enter"});
    ASSERT_EQ(tmux_->waitForExit(), 0) << tmux_->capture().text();

    const fs::path record = directory_ / c.recordUnder / "rekord.dat";
    EXPECT_TRUE(fs::is_regular_file(record)) << record;
    std::vector<std::string> expected;
    if (*c.dataHome == '\0')
        expected = {".local", ".local/share", ".local/share/zep", ".local/share/zep/rekord.dat"};
    EXPECT_EQ(tree(home), expected);
}

const DataFolderCase kDataFolders[] = {
    {"TheDefault", "", "home/.local/share/zep"},
    {"AnotherWithASpace", "my data", "my data/zep"},
};
INSTANTIATE_TEST_SUITE_P(DataFolders, DesktopEntryE2E, ::testing::ValuesIn(kDataFolders),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zep::e2e
