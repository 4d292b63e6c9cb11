/*
 * Runs RecordFile against real files, each test in a fresh directory, and compares the error
 * number that errorOf catches and the bytes on disk with what is expected. A test first sets up
 * what stands at the record's name, or the modes of the file and its directory, and then reads or
 * writes through RecordFile. Several tests also check that a refused write left the old bytes and
 * no stray file. The process's current directory is shared between tests, so the one that changes
 * it puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgramError.hpp"
#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RecordFile.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

using RecordFileTest = RecordDirectory;

TEST_F(RecordFileTest, DefaultRecordIsTwentyBytes) {
    RecordFile(path()).writeDefaultRecord();
    // The name's 8 bytes, the score's 8 with its two spaces, and two line ends of 2 bytes each
    // make the 20.
    EXPECT_EQ(contents(), "NIGHTJAR\r\n 100000 \r\n");
}

TEST_F(RecordFileTest, DefaultNameIsTakenInTheCurrentDirectoryAtEachOpening) {
    const fs::path before = fs::current_path();
    // Made before either change of directory: a path fixed at construction would send both records
    // to the directory the test started in.
    RecordFile file;
    fs::create_directory(dir_ / "a");
    fs::create_directory(dir_ / "b");
    fs::current_path(dir_ / "a");
    file.writeRecord("A", Single(1.0));
    fs::current_path(dir_ / "b");
    // Read before anything is written in "b", so that finding no file shows that the record in "a"
    // is no longer the one meant.
    const int missing = errorOf([&] { (void)file.readRecord(); });
    file.writeRecord("B", Single(2.0));
    // TearDown removes "b", and a later test in this process would otherwise start in a directory
    // that is gone.
    fs::current_path(before);
    EXPECT_EQ(missing, error::FileNotFound);
    EXPECT_EQ(contents("a/rekord.dat"), "A\r\n 1 \r\n");
    EXPECT_EQ(contents("b/rekord.dat"), "B\r\n 2 \r\n");
}

TEST_F(RecordFileTest, ParseErrorsComeThroughReading) {
    put("rekord.dat", "");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::InputPastEnd);
    // 1E400 is beyond even a double, whose largest value is about 1.8E308, so the score overflows
    // instead of being read as some number.
    put("rekord.dat", "Eva\r\n1E400\r\n");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::Overflow);
}

TEST_F(RecordFileTest, MissingFileIsNotFoundAndMissingDirectoryIsPathNotFound) {
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::FileNotFound);
    // The system gives ENOENT here as it does for the missing file above; only the missing parent
    // directory tells the two apart.
    RecordFile nowhere(path("missing/rekord.dat"));
    EXPECT_EQ(errorOf([&] { (void)nowhere.readRecord(); }), error::PathNotFound);
    EXPECT_EQ(errorOf([&] { nowhere.writeDefaultRecord(); }), error::PathNotFound);
    // A file where a directory should be.
    put("plain", "x");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path("plain/rekord.dat")).readRecord(); }),
              error::PathNotFound);
}

TEST_F(RecordFileTest, ErrorNamesTheOperationAndTheFile) {
    try {
        (void)RecordFile(path()).readRecord();
        // The expectation sits in the handler, so without this an operation that raises nothing
        // would pass.
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.where(), "reading the record file " + path());
    }
    // A directory at the record's name makes the write fail, whoever runs the test.
    fs::create_directory(path());
    try {
        RecordFile(path()).writeDefaultRecord();
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.where(), "writing the record file " + path());
    }
}

// What can stand at the record's name instead of a regular file, set up in directory `d`.
struct Obstacle {
    const char* what;
    // Gets an existing, empty directory and must leave something named rekord.dat in it.
    std::function<void(const fs::path& d)> make;
};

const std::vector<Obstacle> kObstacles = {
    {"a link to a record",
     [](const fs::path& d) {
         // A good record, so that a reader that followed the link would return Eva and 250 instead
         // of raising an error.
         std::ofstream(d / "real.dat", std::ios::binary) << "Eva\r\n 250 \r\n";
         fs::create_symlink("real.dat", d / "rekord.dat");
     }},
    {"a link to a file that is no record",
     [](const fs::path& d) {
         std::ofstream(d / "notes.txt", std::ios::binary) << "not a record\n";
         fs::create_symlink("notes.txt", d / "rekord.dat");
     }},
    {"a dangling link",
     [](const fs::path& d) { fs::create_symlink("missing.dat", d / "rekord.dat"); }},
    {"a link to a link to a record",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         std::ofstream(d / "sub" / "real.dat", std::ios::binary) << "Eva\r\n 250 \r\n";
         // A relative link is resolved from the directory it lies in, so this one means
         // sub/real.dat.
         fs::create_symlink("real.dat", d / "sub" / "middle");
         fs::create_symlink("sub/middle", d / "rekord.dat");
     }},
    {"a link in a loop",
     [](const fs::path& d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
         // Following a loop fails with ELOOP, which fileErrorNumber turns into 76; the 75 expected
         // below is the answer for the name itself.
         fs::create_symlink("a", d / "rekord.dat");
     }},
    {"a link to a directory",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         fs::create_symlink("sub", d / "rekord.dat");
     }},
    {"a link to a device",
     [](const fs::path& d) { fs::create_symlink("/dev/null", d / "rekord.dat"); }},
    {"a directory", [](const fs::path& d) { fs::create_directory(d / "rekord.dat"); }},
    {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "rekord.dat").c_str(), 0600), 0); }},
};

// Nothing is read through the name, and nothing is written, replaced or created, whatever a
// link points to.
TEST_F(RecordFileTest, ANameThatIsNoRegularFileCannotBeAccessedAndStaysAsItIs) {
    int number = 0;
    for (const TemporaryNaming naming :
         {TemporaryNaming::UnnamedWherePossible, TemporaryNaming::AlwaysNamed}) {
        for (const Obstacle& obstacle : kObstacles) {
            SCOPED_TRACE(obstacle.what);
            // Two namings times nine obstacles give the directories "1" to "18", so no obstacle
            // meets what an earlier one left.
            const fs::path d = dir_ / std::to_string(++number);
            fs::create_directory(d);
            obstacle.make(d);
            // Taken once the obstacle stands. It covers the whole of dir_, so a leftover temporary
            // file or a changed link target shows as a difference.
            const auto before = snapshot();
            RecordFile file((d / "rekord.dat").string(), naming);
            // The number is the same for every obstacle, even the dangling link. A plain opening
            // of the FIFO for reading would wait for a writer and hang the test.
            EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::PathFileAccess);
            EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), error::PathFileAccess);
            EXPECT_EQ(errorOf([&] { file.writeRecord("Eva", Single(999.0)); }),
                      error::PathFileAccess);
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// The bytes this process has read from files so far.
std::uint64_t bytesRead() {
    // Each line is a key with its colon and a number; rchar counts the bytes that read calls
    // returned, even those served from the page cache.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

// Only the start of a file is read, however long it is: a record followed by anything gives that
// record, and a first line that never ends is cut off early.
TEST_F(RecordFileTest, ALongFileIsReadOnlyAsFarAsTheRecordNeeds) {
    struct Case {
        const char* what;
        std::string start;
        std::uintmax_t size;
        int number;  // the error raised, or 0 for the record Eva 5000000
    };
    const std::vector<Case> cases{
        {"two mebibytes after the record", "Eva\r\n 5000000 \r\n" + std::string(4096, '#'),
         std::uintmax_t{2} << 20U, 0},
        {"a name line of a gibibyte", "Eva", std::uintmax_t{1} << 30U, error::InputPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("rekord.dat", c.start);
        fs::resize_file(path(), c.size);  // the rest holds zero bytes, and costs no disk
        const std::uint64_t before = bytesRead();
        RecordEntry entry;
        const int number = errorOf([&] { entry = RecordFile(path()).readRecord(); });
        // The bound of one mebibyte is half the smaller file, so reading either file whole would
        // break it, while the little that bytesRead itself reads fits easily.
        EXPECT_LT(bytesRead() - before, std::uint64_t{1} << 20U);
        EXPECT_EQ(number, c.number);
        if (c.number == 0) {
            EXPECT_EQ(entry.holderName, "Eva");
            EXPECT_EQ(entry.bestScore.value(), 5000000.0F);
        }
    }
}

TEST_F(RecordFileTest, ReadOnlyFileRefusesWritingAndStaysWhole) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    const std::string old = "Old\r\n 1 \r\n";
    put("rekord.dat", old);
    ::chmod(path().c_str(), 0444);
    // The directory still takes new files, so putting a new file in place of this one would
    // succeed; the file's own mode must be what refuses the write.
    EXPECT_EQ(errorOf([&] { RecordFile(path()).writeDefaultRecord(); }), error::PathFileAccess);
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_F(RecordFileTest, WritableFileInReadOnlyDirectoryIsWrittenInPlace) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    put("rekord.dat", "Old\r\n 1 \r\n");
    ::chmod(dir_.c_str(), 0555);
    // The new record has 12 bytes and the old one 10, so the file also has to grow in place.
    RecordFile(path()).writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    // Without a file to write in place, nothing can be created there.
    EXPECT_EQ(errorOf([&] { RecordFile(path("other.dat")).writeDefaultRecord(); }),
              error::PathFileAccess);
}

// A file with a second name, perhaps someone's own file, is never written through, not even
// where the directory takes no new file and the record could only be written in place.
TEST_F(RecordFileTest, AHardLinkInADirectoryThatTakesNoNewFilesIsLeftAlone) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    const std::string own = "the player's own notes\r\n";
    put("notes.txt", own);
    // Both names now belong to one file, so a write through rekord.dat would change notes.txt as
    // well.
    fs::create_hard_link(path("notes.txt"), path());
    ::chmod(dir_.c_str(), 0555);
    RecordFile file(path());
    // Reading is not refused: the single line passes for the holder's name, and the file ends
    // before a score.
    EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::InputPastEnd);
    EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), error::PathFileAccess);
    EXPECT_EQ(errorOf([&] { file.writeRecord("Eva", Single(250.0)); }), error::PathFileAccess);
    EXPECT_EQ(contents("notes.txt"), own);
    EXPECT_EQ(contents(), own);
    // The one other name is notes.txt; a second would be a leftover of the refused writes.
    EXPECT_EQ(strayFiles("rekord.dat"), 1);
}

TEST_F(RecordFileTest, UnreadableFileIsAnAccessError) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    // The record itself is good, so the error can only come from the mode, which lets the owner
    // write but not read.
    put("rekord.dat", "Eva\r\n 250 \r\n");
    ::chmod(path().c_str(), 0200);
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::PathFileAccess);
}

}  // namespace
}  // namespace zep
