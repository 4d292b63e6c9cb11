// Reads a record file as the game does and prints what it found: the holder and the score
// ("Eva 5000000"), or the number of the error raised ("error 57"). With --rewrite-in-place NAME
// SCORE it rewrites the file in place with that record instead, as the game does where the
// directory takes no new file, and prints "done" or the errno of the failure ("errno 28"). With
// --write NAME SCORE it stores that record as the game does at game over, and prints "done" or
// the error. The tests run it with failures injected into its calls, or held in them.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "core/Single.hpp"
#include "recordfile/InPlaceRewrite.hpp"
#include "recordfile/RecordFile.hpp"
#include "recordfile/RecordFormat.hpp"

namespace {

int rewrite(const char* path, const std::string& bytes) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    const int e = fd < 0 ? errno : zep::rewriteInPlace(fd, bytes);
    if (fd >= 0) ::close(fd);
    if (e == 0) {
        std::puts("done");
    } else {
        std::printf("errno %d\n", e);
    }
    return 0;
}

int store(const char* path, const char* name, const char* score) {
    try {
        zep::RecordFile(path).writeRecord(name, zep::Single(std::stof(score)));
        std::puts("done");
    } catch (const zep::ProgramError& e) {
        std::printf("error %d\n", e.number());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[2]) == "--rewrite-in-place") {
        const zep::Single score(std::stof(argv[4]));
        return rewrite(argv[1], zep::recordBytes(argv[3], zep::NumberText(score)));
    }
    if (argc == 5 && std::string_view(argv[2]) == "--write")
        return store(argv[1], argv[3], argv[4]);
    if (argc != 2) {
        std::fputs("usage: zep_record_probe FILE [--rewrite-in-place|--write NAME SCORE]\n",
                   stderr);
        return 2;
    }
    try {
        const zep::RecordEntry entry = zep::RecordFile(argv[1]).readRecord();
        std::printf("%s %.0f\n", entry.holderName.c_str(), static_cast<double>(entry.bestScore));
    } catch (const zep::ProgramError& e) {
        std::printf("error %d\n", e.number());
    }
    return 0;
}
