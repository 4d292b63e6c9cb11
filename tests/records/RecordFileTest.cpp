/*
 * Checks reading and writing of the record file against a real file system. Each test gets a fresh
 * directory, prepares files, links, devices or permissions in it, and then compares the bytes, the
 * error number and the directory's contents afterwards. Much of it guards one promise: a write
 * either puts the whole new record in place or leaves the old one as it was, with no temporary
 * file behind. Some tests change state of the whole process, such as the umask, the current
 * directory or a resource limit, and put it back before checking results.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/ProgramError.hpp"
#include "records/RecordFile.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

class RecordFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zep-record-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the string itself, so dir_ can be set
        // only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Restore write access so that everything can be removed.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        // The overloads with an error code do not throw, so a failed clean-up does not hide the
        // test's own result.
        fs::remove_all(dir_, ignored);
    }

    [[nodiscard]] std::string path(const std::string& name = "rekord.dat") const {
        return (dir_ / name).string();
    }
    void put(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next step. Binary mode keeps each \r\n as written.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so comparing with a non-empty text
    // also proves that the file exists.
    [[nodiscard]] std::string contents(const std::string& name = "rekord.dat") const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the directory other than those a test made.
    [[nodiscard]] int strayFiles(const std::string& except) const {
        int count = 0;
        // Names beginning with a dot are listed too, so a hidden temporary file would be counted.
        // Subdirectories are not searched.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename() != except) ++count;
        }
        return count;
    }

    fs::path dir_;
};

// Gives 0 when nothing is thrown, so a missing error fails the comparison with an expected number.
// Other exceptions pass through and fail the test.
int errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ProgramError& e) {
        return e.number();
    }
    return 0;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

TEST_F(RecordFileTest, WritesAndReadsBackARecord) {
    RecordFile file(path());
    file.writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    const RecordEntry entry = file.readRecord();
    EXPECT_EQ(entry.holderName, "Eva");
    EXPECT_EQ(entry.bestScore.value(), 250.0F);
}

TEST_F(RecordFileTest, DefaultRecordIsTwentyBytes) {
    RecordFile(path()).writeDefaultRecord();
    // The name takes 8 bytes, the number with its two blanks 8, and the two line ends 2 each, 20
    // in all.
    EXPECT_EQ(contents(), "NIGHTJAR\r\n 100000 \r\n");
}

TEST_F(RecordFileTest, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
    // The old text is longer on purpose: writing over it without cutting it off would leave its
    // tail behind the new record.
    put("rekord.dat", "an old record that is longer than the new one\r\n 1 \r\n");
    ::chmod(path().c_str(), 0640);
    RecordFile(path()).writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_F(RecordFileTest, NewFileTakesTheUmask) {
    // The mask 027 takes write from the group and everything from others, so 0666 becomes 0640. It
    // applies to the whole process and is restored before the check.
    const mode_t old = ::umask(027);
    RecordFile(path()).writeDefaultRecord();
    ::umask(old);
    EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RecordFileTest, DefaultNameIsTakenInTheCurrentDirectoryAtEachOpening) {
    const fs::path before = fs::current_path();
    RecordFile file;
    fs::create_directory(dir_ / "a");
    fs::create_directory(dir_ / "b");
    fs::current_path(dir_ / "a");
    file.writeRecord("A", Single(1.0));
    fs::current_path(dir_ / "b");
    // No record exists in b yet. Finding one here would mean that the name was still tied to
    // directory a. The result is kept and checked only after the old current directory is back.
    const int missing = errorOf([&] { (void)file.readRecord(); });
    file.writeRecord("B", Single(2.0));
    fs::current_path(before);
    EXPECT_EQ(missing, error::FileNotFound);
    EXPECT_EQ(contents("a/rekord.dat"), "A\r\n 1 \r\n");
    EXPECT_EQ(contents("b/rekord.dat"), "B\r\n 2 \r\n");
}

TEST_F(RecordFileTest, ParseErrorsComeThroughReading) {
    put("rekord.dat", "");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::InputPastEnd);
    // 1E400 lies beyond even a double's range of about 1.8E308.
    put("rekord.dat", "Eva\r\n1E400\r\n");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::Overflow);
}

TEST_F(RecordFileTest, MissingFileIsNotFoundAndMissingDirectoryIsPathNotFound) {
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::FileNotFound);
    // Opening a file fails with the same system error, ENOENT, whether the file or its directory
    // is missing, so the error number alone cannot give these two results.
    RecordFile nowhere(path("missing/rekord.dat"));
    EXPECT_EQ(errorOf([&] { (void)nowhere.readRecord(); }), error::PathNotFound);
    EXPECT_EQ(errorOf([&] { nowhere.writeDefaultRecord(); }), error::PathNotFound);
    // A file where a directory should be.
    put("plain", "x");
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path("plain/rekord.dat")).readRecord(); }),
              error::PathNotFound);
}

TEST_F(RecordFileTest, ErrorNamesTheOperationAndTheFile) {
    // errorOf keeps only the number, so the exception is caught here to see its text.
    try {
        (void)RecordFile(path()).readRecord();
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.where(), "reading the record file " + path());
    }
    fs::create_directory(path());
    try {
        RecordFile(path()).writeDefaultRecord();
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.where(), "writing the record file " + path());
    }
}

TEST_F(RecordFileTest, DirectoryOfThatNameIsRefusedForReadingAndWriting) {
    fs::create_directory(path());
    RecordFile file(path());
    EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::PathFileAccess);
    EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), error::PathFileAccess);
    EXPECT_TRUE(fs::is_directory(path()));
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

// An ordinary open of a FIFO waits for the other end, so a blocking open would hang this test
// instead of failing it.
TEST_F(RecordFileTest, FifoOfThatNameFailsWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    RecordFile file(path());
    EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::PathFileAccess);
    // No reader on the other end.
    EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), error::DeviceIo);
    EXPECT_TRUE(fs::is_fifo(path()));
}

TEST_F(RecordFileTest, LinkToADeviceIsNeverReadNorReplaced) {
    // /dev/zero never ends, so reading it to the end would never return.
    fs::create_symlink("/dev/zero", path());
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::PathFileAccess);

    fs::remove(path());
    fs::create_symlink("/dev/full", path());
    // The disk-full error shows that the write went through the link to the device. Had the link
    // been replaced by a regular file, the write would have succeeded.
    EXPECT_EQ(errorOf([&] { RecordFile(path()).writeDefaultRecord(); }), error::DiskFull);
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(RecordFileTest, LinkChainStaysAndItsFinalFileIsReplaced) {
    fs::create_directory(dir_ / "sub");
    put("sub/real.dat", "Old\r\n 1 \r\n");
    fs::create_symlink("real.dat", dir_ / "sub" / "middle");  // relative to its own directory
    // The chain is rekord.dat, sub/middle, sub/real.dat. The second link says only "real.dat", so
    // resolving it from anywhere but sub would miss the file.
    fs::create_symlink("sub/middle", path());
    RecordFile file(path());
    file.writeRecord("Eva", Single(250.0));
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "sub" / "middle"));
    EXPECT_EQ(contents("sub/real.dat"), "Eva\r\n 250 \r\n");
    EXPECT_EQ(file.readRecord().holderName, "Eva");
}

TEST_F(RecordFileTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("target.dat", path());
    RecordFile(path()).writeDefaultRecord();
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(contents("target.dat"), "NIGHTJAR\r\n 100000 \r\n");
}

TEST_F(RecordFileTest, LinkLoopIsPathNotFound) {
    fs::create_symlink("b", path("a"));
    fs::create_symlink("a", path("b"));
    // The record's name leads into a circle of a and b, so following links must stop at some point
    // with an error.
    fs::create_symlink("a", path());
    EXPECT_EQ(errorOf([&] { RecordFile(path()).writeDefaultRecord(); }), error::PathNotFound);
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::PathNotFound);
}

TEST_F(RecordFileTest, FileOverOneMebibyteIsRefused) {
    const std::string record = "Eva\r\n 250 \r\n";
    put("rekord.dat", record);
    // Growing the file fills it with zero bytes after the record. Exactly 1,048,576 bytes are
    // still accepted and the record is read as usual; one byte more is refused.
    fs::resize_file(path(), std::uintmax_t{1} << 20U);
    EXPECT_EQ(RecordFile(path()).readRecord().bestScore.value(), 250.0F);
    fs::resize_file(path(), (std::uintmax_t{1} << 20U) + 1);
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::PathFileAccess);
}

// A file size limit makes the write of the new record fail part way, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Going over the limit raises SIGXFSZ, which ends the process by default. It must be
        // ignored before the limit is lowered, so that the write fails with an error instead.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered, since an ordinary process can raise that again up to the
        // hard one.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A copy would restore the saved state a second time, perhaps in the middle of another limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_{};
};

TEST_F(RecordFileTest, FailedWriteKeepsTheOldRecordWholeAndLeavesNoTemporaryFile) {
    const std::string old = "Old\r\n 1 \r\n";
    put("rekord.dat", old);
    int number = 0;
    {
        // The new record is 12 bytes long, so the limit of 5 stops it part way. The block ends
        // before the checks because the limit holds for every file the process writes.
        const FileSizeLimit limit(5);
        number = errorOf([&] { RecordFile(path()).writeRecord("Eva", Single(250.0)); });
    }
    EXPECT_EQ(number, error::DiskFull);
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_F(RecordFileTest, ReadOnlyFileRefusesWritingAndStaysWhole) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    const std::string old = "Old\r\n 1 \r\n";
    put("rekord.dat", old);
    ::chmod(path().c_str(), 0444);
    // The directory is still writable, so putting a new file in its place would succeed; the
    // refusal has to come from the permissions of the file itself.
    EXPECT_EQ(errorOf([&] { RecordFile(path()).writeDefaultRecord(); }), error::PathFileAccess);
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_F(RecordFileTest, WritableFileInReadOnlyDirectoryIsWrittenInPlace) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    put("rekord.dat", "Old\r\n 1 \r\n");
    ::chmod(dir_.c_str(), 0555);
    // No temporary file can be created in this directory, so the record has to be written into the
    // existing file. TearDown gives the write permission back.
    RecordFile(path()).writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    // Without a file to write in place, nothing can be created there.
    EXPECT_EQ(errorOf([&] { RecordFile(path("other.dat")).writeDefaultRecord(); }),
              error::PathFileAccess);
}

TEST_F(RecordFileTest, UnreadableFileIsAnAccessError) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    put("rekord.dat", "Eva\r\n 250 \r\n");
    ::chmod(path().c_str(), 0200);
    EXPECT_EQ(errorOf([&] { (void)RecordFile(path()).readRecord(); }), error::PathFileAccess);
}

}  // namespace
}  // namespace zep
