#pragma once

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/RecordStore.hpp"
#include "core/Timeline.hpp"
#include "recordfile/Descriptor.hpp"
#include "recordfile/ReplacementFile.hpp"
#include "recordfile/StandingRecord.hpp"
#include "system/SystemTimeline.hpp"

namespace zep {

// The record kept in a file, by default "rekord.dat" in the current directory (taken anew at
// each opening). The file is open only inside one call.
//
// The record is only ever a regular file at that very name, with no other name: a symbolic link
// there (wherever it points, even nowhere), a directory, a FIFO or a device is a file that cannot
// be accessed (error 75), and is neither read, written nor replaced; a file with a second (hard)
// link is never written through.
//
// Games sharing the directory take turns: a new record, and the default record after a failure,
// are decided and written under an exclusive lock on the directory, against the file as it is
// then. A failure of reading that may pass (a medium's hiccup, a momentary lack of descriptors
// or memory) is tried again for a while before it counts: longer when looking again before a
// write, where giving up would let the default record replace a good one. A game that holds the
// lock also removes the temporary names that games killed outright left beside the file.
class RecordFile final : public RecordStore {
public:
    explicit RecordFile(std::string path = "rekord.dat",
                        TemporaryNaming naming = TemporaryNaming::UnnamedWherePossible,
                        Timeline& timeline = systemTimeline());

    RecordEntry readRecord() override;
    // Replaces the file whole, unless it now holds a record at least as high (stored by another
    // game since this one read it). A failed write leaves the previous record in place.
    void writeRecord(std::string_view holderName, Single bestScore) override;
    // Unless the file now holds a record that another game stored since this one last read it.
    void writeDefaultRecord() override;

private:
    [[nodiscard]] RecordEntry readPatiently(std::chrono::milliseconds patience) const;
    [[nodiscard]] std::optional<RecordEntry> lookAgain() const;
    void writeBytes(const std::string& bytes) const;
    void replaceRegularFile(const std::string& bytes, const struct stat* previous,
                            Descriptor* previousFile) const;
    void writeInPlace(Descriptor& file, const std::string& bytes) const;

    [[noreturn]] void failReading(int errnoValue, bool opening) const;
    [[noreturn]] void failWriting(int errnoValue) const;

    std::string path_;
    TemporaryNaming naming_;
    Timeline& timeline_;
    StandingRecord standing_;
};

}  // namespace zep
