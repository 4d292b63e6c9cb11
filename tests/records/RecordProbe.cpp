// Reads the record file named by its argument as the game does and prints what it found: the
// holder and the score ("Eva 5000000"), or the number of the error raised ("error 57"). The
// tests run it with failures injected into its calls.

#include <cstdio>

#include "core/ProgramError.hpp"
#include "records/RecordFile.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zep_record_probe FILE\n", stderr);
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
