// The built game in a real terminal: the title, play, game over, the record file and the end.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

const char* const kBanner[] = {
    "                                _________________",
    "                                | ZEP verze 4.0 |",
    "                                |by   Nightjar  |",
    "                                -----------------",
};

std::string rightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Position {
    int row;
    int column;
};

std::vector<Position> findAll(const CapturedScreen& screen, const std::string& glyph) {
    std::vector<Position> found;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (screen.at(row, column).glyph == glyph) found.push_back({row, column});
        }
    }
    return found;
}

// The arrow keys that walk from `from` to `to`, the rows first or the columns first, and
// whether the way passes a cell of `avoided`.
std::pair<std::vector<std::string>, bool> walk(Position from, Position to, bool rowsFirst,
                                               const std::vector<Position>& avoided) {
    std::vector<std::string> keys;
    bool crosses = false;
    Position at = from;
    const auto step = [&](int& coordinate, int target, const char* less, const char* more) {
        while (coordinate != target) {
            keys.emplace_back(target > coordinate ? more : less);
            coordinate += target > coordinate ? 1 : -1;
            for (const Position& cell : avoided)
                crosses = crosses || (cell.row == at.row && cell.column == at.column);
        }
    };
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0) == rowsFirst) {
            step(at.row, to.row, "Up", "Down");
        } else {
            step(at.column, to.column, "Left", "Right");
        }
    }
    return {keys, crosses};
}

// The keys that take the player onto the nearest hazard it can reach without passing a heart,
// or onto the nearest hazard at all.
std::vector<std::string> keysToAHazard(Position player, std::vector<Position> hazards,
                                       const std::vector<Position>& hearts) {
    const auto distance = [&](const Position& p) {
        return std::abs(p.row - player.row) + std::abs(p.column - player.column);
    };
    std::ranges::sort(hazards, {}, distance);
    for (const Position& hazard : hazards) {
        for (const bool rowsFirst : {true, false}) {
            auto [keys, crosses] = walk(player, hazard, rowsFirst, hearts);
            if (crosses) continue;
            if (keys.empty()) keys.emplace_back("x");  // already on it: any key tests the cell
            return keys;
        }
    }
    auto keys = walk(player, hazards.front(), true, hearts).first;
    if (keys.empty()) keys.emplace_back("x");
    return keys;
}

// Games a test starts again at most while it waits for a random layout that suits it.
constexpr int kLayoutAttempts = 10;

// A fresh directory per test, where the game keeps its record file.
class GameE2E : public TmuxTest {
protected:
    void start(const std::string& prefix = {}, const std::string& arguments = {},
               std::vector<std::pair<std::string, std::string>> environment = {}) {
        run(prefix + gamePath() + arguments, std::move(environment));
        ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
    }

    // Past the title and the one-second calibration, to the drawn playfield.
    CapturedScreen enterPlay() {
        const std::optional<CapturedScreen> field = e2e::enterPlay(*tmux_);
        EXPECT_TRUE(field) << tmux_->capture().text();
        return field.value_or(tmux_->capture());
    }

    // Walks the player onto the nearest visible hazard that it can reach without collecting a
    // heart (or waits for the chaser).
    void endPlayQuickly(const CapturedScreen& field) {
        const auto player = field.find("☻");
        const auto hazards = findAll(field, "‼");
        if (player && !hazards.empty()) {
            tmux_->sendKeys(
                keysToAHazard({player->first, player->second}, hazards, findAll(field, "♥")));
        }
        ASSERT_TRUE(tmux_->waitForText("GAME OVER", seconds(60))) << tmux_->capture().text();
    }

    // The score shown after "TVOJE SCORE:" on row 14.
    std::string shownScore() const {
        const CapturedScreen screen = tmux_->capture();
        std::string score = e2e::shownScore(screen);
        EXPECT_FALSE(score.empty()) << screen.text();
        return score;
    }

    // Answers the question of a new game with `answer`.
    void answer(const std::string& text) {
        ASSERT_TRUE(tmux_->waitForText("Chces novou hru (A/N)")) << tmux_->capture().text();
        tmux_->sendText(text);
        tmux_->sendKeys({"Enter"});
    }

    // The layout of a game is random: `attempt` plays one and says whether it suited the test,
    // and games are played until one does, at most kLayoutAttempts.
    void untilALayoutSuits(const std::function<bool()>& attempt, const std::string& wanted) {
        for (int played = 0; played < kLayoutAttempts; ++played) {
            if (attempt() || HasFatalFailure()) return;
        }
        FAIL() << "none of " << kLayoutAttempts << " games had " << wanted;
    }

    // Starts games until one's playfield suits the test.
    CapturedScreen playfieldWhere(const std::function<bool(const CapturedScreen&)>& suits,
                                  const std::string& wanted) {
        CapturedScreen field;
        untilALayoutSuits(
            [&] {
                start();
                if (HasFatalFailure()) return false;
                field = enterPlay();
                return suits(field);
            },
            wanted);
        return field;
    }

    // Types the holder's name at the prompt of a new record and waits until it is stored.
    void nameTheRecord(const std::string& name, const std::string& score) {
        ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno")) << tmux_->capture().text();
        tmux_->sendText(name);
        tmux_->sendKeys({"Enter"});
        ASSERT_TRUE(tmux_->waitFor([&](const CapturedScreen&) {
            return readFile(record()) == name + "\r\n" + score + "\r\n";
        })) << readFile(record());
    }
};

TEST_F(GameE2E, ShowsTheTitleBannerInOneOfTheFirstFiveColours) {
    start();
    const CapturedScreen screen = tmux_->capture();
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(rightTrimmed(screen.rowText(row)), kBanner[row - 1]);
    }
    // Palette colours 1 to 5: blue, green, cyan, red, magenta.
    const int colour = screen.at(2, 35).foreground;
    EXPECT_TRUE(colour == 34 || colour == 32 || colour == 36 || colour == 31 || colour == 35)
        << colour;
    EXPECT_EQ(screen.at(1, 33).foreground, colour);
    EXPECT_FALSE(tmux_->cursorVisible());
}

// The row the player tries to move to: up, unless it stands on the top row.
int targetRow(int row) {
    return row > 1 ? row - 1 : row + 1;
}

TEST_F(GameE2E, DrawsThePlayfieldAndAnArrowMovesThePlayer) {
    CapturedScreen field;
    ASSERT_NO_FATAL_FAILURE(
        field = playfieldWhere(
            [](const CapturedScreen& screen) {
                const auto player = screen.find("☻");
                return player && screen.at(targetRow(player->first), player->second).glyph != "‼";
            },
            "the player in sight with no hazard next to it"));
    const auto hazards = findAll(field, "‼");
    EXPECT_LE(hazards.size(), 5U);
    for (const Position& hazard : hazards) {
        const CapturedCell& cell = field.at(hazard.row, hazard.column);
        EXPECT_TRUE(cell.blink) << hazard.row << "," << hazard.column;
        EXPECT_EQ(cell.foreground, 31);
    }
    for (const Position& heart : findAll(field, "♥")) {
        EXPECT_EQ(field.at(heart.row, heart.column).foreground, 31);
    }
    EXPECT_EQ(findAll(field, "☺").size(), 1U);
    const auto player = field.find("☻");
    ASSERT_TRUE(player);
    const int row = player->first;
    const int column = player->second;
    EXPECT_EQ(field.at(row, column).foreground, 37) << "the player is drawn light grey at setup";

    const int target = targetRow(row);
    tmux_->sendKeys({target < row ? "Up" : "Down"});
    const bool moved = tmux_->waitFor([&](const CapturedScreen& screen) {
        return screen.at(target, column).glyph == "☻" || screen.contains("GAME OVER");
    });
    EXPECT_TRUE(moved) << tmux_->capture().text();
}

TEST_F(GameE2E, ABurstOfTypedAheadKeysIsHandledOneKeyAtATime) {
    CapturedScreen field;
    ASSERT_NO_FATAL_FAILURE(
        field = playfieldWhere(
            [](const CapturedScreen& screen) { return screen.find("☻").has_value(); },
            "the player in sight"));
    const auto player = field.find("☻");
    ASSERT_TRUE(player);
    // More Left keys than columns, with junk between them: the player ends against the left
    // edge of its row, unless a hazard or the chaser ends the game on the way (and then the junk
    // left over may pass game over on to the question of a new game).
    std::vector<std::string> keys;
    for (int i = 0; i < 120; ++i) {
        keys.emplace_back("Left");
        if (i % 10 == 0) keys.insert(keys.end(), {"F5", "Escape", "a", "PageUp"});
    }
    tmux_->sendKeys(keys);
    const int row = player->first;
    const bool settled = tmux_->waitFor([&](const CapturedScreen& screen) {
        return screen.at(row, 1).glyph == "☻" || screen.contains("GAME OVER") ||
               screen.contains("Chces novou hru");
    });
    EXPECT_TRUE(settled) << tmux_->capture().text();
}

TEST_F(GameE2E, WithoutKeysTheChaserCatchesThePlayer) {
    start();
    enterPlay();
    ASSERT_TRUE(tmux_->waitForText("GAME OVER", seconds(60))) << tmux_->capture().text();
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(screen.rowText(12).substr(39, 9), "GAME OVER");
    EXPECT_TRUE(screen.at(12, 40).blink);
    EXPECT_EQ(screen.rowText(14).substr(34, 12), "TVOJE SCORE:");
    EXPECT_EQ(screen.at(14, 35).foreground, 34);  // blue
}

TEST_F(GameE2E, ARecordHolderIsShownAndTheRecordFileIsKept) {
    const std::string held = "Eva\r\n 1E+30 \r\n";
    writeFile(record(), held);
    start();
    endPlayQuickly(enterPlay());
    ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(rightTrimmed(screen.rowText(16)).substr(29), "Dosavadni rekord drzi Eva.");
    EXPECT_EQ(rightTrimmed(screen.rowText(17)).substr(34), "Ma 1E+30 bodu.");
    EXPECT_EQ(readFile(record()), held);

    // A key ends the wait (GameOverTest: every key but an arrow), and the question follows.
    tmux_->sendKeys({"Space"});
    answer("ano");
    // Any other answer clears the screen and asks again, at the top.
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& s) {
        return s.rowText(1).rfind("Chces novou hru (A/N)", 0) == 0 && !s.contains("ano");
    })) << tmux_->capture().text();
    answer("n");
    EXPECT_EQ(tmux_->waitForExit(), 0);
    EXPECT_FALSE(tmux_->capture().contains("Chces novou hru")) << "the shell's screen is back";
    expectTerminalRestored(*tmux_);
}

TEST_F(GameE2E, WithoutARecordFileTheDefaultRecordIsWrittenAndShown) {
    // A score of a few thousand, below the default record: survival adds about 2,500 points a
    // second, and the way to a hazard may have to pass a heart.
    ASSERT_NO_FATAL_FAILURE(untilALayoutSuits(
        [&] {
            fs::remove(record());
            start();
            if (HasFatalFailure()) return false;
            endPlayQuickly(enterPlay());
            return !HasFatalFailure() && std::stod(shownScore()) < 100000;
        },
        "a way to a hazard that passes no heart"));
    ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
    const CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(rightTrimmed(screen.rowText(16)).substr(29), "Dosavadni rekord drzi NIGHTJAR.");
    EXPECT_EQ(rightTrimmed(screen.rowText(17)).substr(34), "Ma 100000 bodu.");
    EXPECT_EQ(readFile(record()), "NIGHTJAR\r\n 100000 \r\n");
    tmux_->sendKeys({"x"});
    answer("n");
    EXPECT_EQ(tmux_->waitForExit(), 0);
}

TEST_F(GameE2E, ABeatenRecordAsksForTheNameStoresItAndShowsItNextGame) {
    writeFile(record(), "Eva\r\n 1 \r\n");
    start();
    const CapturedScreen field = enterPlay();
    // This game outlives two of the chaser's steps, so that the quick next one likely scores less.
    const auto chaser = field.find("☺");
    ASSERT_TRUE(chaser);
    EXPECT_TRUE(tmux_->waitFor(
        [&](const CapturedScreen& screen) {
            const auto now = screen.find("☺");
            return !now || std::max(std::abs(now->first - chaser->first),
                                    std::abs(now->second - chaser->second)) >= 2;
        },
        seconds(10)))
        << tmux_->capture().text();
    endPlayQuickly(tmux_->capture());
    std::string score = shownScore();
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno")) << tmux_->capture().text();
    CapturedScreen screen = tmux_->capture();
    EXPECT_EQ(rightTrimmed(screen.rowText(16)).substr(35), "Zlomil jsi rekord!");
    EXPECT_EQ(screen.rowText(17).substr(0, 15), "Vloz sve jmeno ");
    EXPECT_TRUE(tmux_->cursorVisible());
    ASSERT_NO_FATAL_FAILURE(nameTheRecord("Ola", score));

    // A next game that scores more is a record again, which Ola takes once more before the next.
    ASSERT_NO_FATAL_FAILURE(untilALayoutSuits(
        [&] {
            tmux_->sendKeys({"x"});
            answer("a");
            EXPECT_TRUE(tmux_->waitForText("ZEP verze 4.0")) << tmux_->capture().text();
            endPlayQuickly(enterPlay());
            if (HasFailure()) return true;
            const std::string next = shownScore();
            if (std::stod(next) <= std::stod(score)) return true;
            nameTheRecord("Ola", next);
            score = next;
            return false;
        },
        "a next game that scored less than the first"));
    ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
    screen = tmux_->capture();
    EXPECT_EQ(rightTrimmed(screen.rowText(16)).substr(29), "Dosavadni rekord drzi Ola.");
    EXPECT_EQ(rightTrimmed(screen.rowText(17)).substr(34), "Ma" + rightTrimmed(score) + " bodu.");
    tmux_->sendKeys({"x"});
    answer("N");
    EXPECT_EQ(tmux_->waitForExit(), 0);
    expectTerminalRestored(*tmux_);
}

TEST_F(GameE2E, AReadOnlyRecordFileEndsWithTheErrorReport) {
    writeFile(record(), "Eva\r\n 1 \r\n");
    ASSERT_EQ(chmod(record().c_str(), 0444), 0);
    // Root may write any file: run the game as an unprivileged user then.
    const std::optional<std::string> prefix = unprivilegedPrefix();
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run " << gamePath();
    ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
    start(*prefix);
    endPlayQuickly(enterPlay());
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno")) << tmux_->capture().text();
    tmux_->sendText("Eva");
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Path/File access error"));
    EXPECT_EQ(readFile(record()), "Eva\r\n 1 \r\n");
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    expectTerminalRestored(*tmux_);
}

TEST_F(GameE2E, CommandLineAnswersLeaveTheTerminalAlone) {
    struct Case {
        const char* arguments;
        int status;
        const char* out;  // the start of standard output
        const char* err;
    };
    const Case cases[] = {
        {" --help", 0, "Usage: zep [OPTION]...\n", ""},
        {" -V", 0, "zep 4.0\n", ""},
        {" --no-such-option", 2, "", "zep: unknown option '--no-such-option'; try 'zep --help'\n"},
        {" stray", 2, "", "zep: unexpected argument 'stray'; try 'zep --help'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const fs::path out = directory_ / "out";
        const fs::path err = directory_ / "err";
        TmuxOptions options;
        options.command = gamePath() + c.arguments + " >" + out.string() + " 2>" + err.string();
        const TmuxSession tmux(options);
        EXPECT_EQ(tmux.waitForExit(), c.status);
        EXPECT_EQ(readFile(out).rfind(c.out, 0), 0U) << readFile(out);
        EXPECT_EQ(readFile(err), c.err);
        EXPECT_EQ(tmux.capture().text().find_first_not_of(" \n"), std::string::npos);
        expectTerminalRestored(tmux);
    }
}

TEST_F(GameE2E, AsciiDrawsSevenBitStandInsInAUtf8Locale) {
    start({}, " --ascii", {{"LC_ALL", "C.UTF-8"}});
    tmux_->sendKeys({"x"});
    std::string field;
    ASSERT_TRUE(tmux_->waitFor(
        [&](const CapturedScreen& screen) {
            field = screen.text();
            return !screen.contains("ZEP verze") && screen.find("X").has_value();
        },
        seconds(10)))
        << tmux_->capture().text();
    const auto wide = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
    EXPECT_EQ(std::find_if(field.begin(), field.end(), wide), field.end()) << field;
}

// The sound devices that the program holds open: ALSA's and the input device of the PC speaker.
std::vector<std::string> openSoundDevices(int pid) {
    std::vector<std::string> devices;
    std::error_code failed;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failed)) {
        const std::string target = fs::read_symlink(entry.path(), failed).string();
        if (target.starts_with("/dev/snd/") || target.starts_with("/dev/input/")) {
            devices.push_back(target);
        }
    }
    return devices;
}

// ALSA's default device is a file in the test's directory: it appears once a speaker opens it.
class SoundE2E : public GameE2E {
protected:
    void SetUp() override {
        GameE2E::SetUp();
        std::ofstream(directory_ / "capture.conf")
            << "pcm.!default { type file; slave.pcm \"null\"; file \"" << wave().string()
            << "\"; format \"wav\" }\n";
        // A record out of reach, so that game over shows the holder and asks no name.
        writeFile(record(), "Eva\r\n 1E+30 \r\n");
    }

    void startWith(const std::string& arguments) {
        start({}, arguments,
              {{"ALSA_CONFIG_PATH",
                "/usr/share/alsa/alsa.conf:" + (directory_ / "capture.conf").string()}});
    }

    // From the title to the end of the program: play, game over with its note, and "n".
    void playOneGameAndQuit(const std::function<void()>& duringPlay = {}) {
        const CapturedScreen field = enterPlay();
        if (duringPlay) duringPlay();
        endPlayQuickly(field);
        ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
        tmux_->sendKeys({"Space"});
        answer("n");
        EXPECT_EQ(tmux_->waitForExit(), 0);
    }

    fs::path wave() const { return directory_ / "sound.wav"; }
};

TEST_F(SoundE2E, TheSoundDeviceIsOpenedByDefault) {
    startWith("");
    playOneGameAndQuit();
    EXPECT_TRUE(fs::exists(wave()));
}

TEST_F(SoundE2E, SilentPlaysAWholeGameWithNoSoundDeviceOpened) {
    startWith(" --silent");
    const int pid = tmux_->programPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(openSoundDevices(pid), std::vector<std::string>{});
    playOneGameAndQuit([&] { EXPECT_EQ(openSoundDevices(pid), std::vector<std::string>{}); });
    EXPECT_FALSE(fs::exists(wave()));
}

}  // namespace
}  // namespace zep::e2e
