#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "records/Descriptor.hpp"
#include "records/RecordStore.hpp"
#include "records/ReplacementFile.hpp"

namespace zep {

// The record kept in a file, by default "rekord.dat" in the current directory (taken anew at
// each opening). The file is open only inside one call.
//
// The record is only ever a regular file at that very name: a symbolic link there (wherever it
// points, even nowhere), a directory, a FIFO or a device is a file that cannot be accessed
// (error 75), and is neither read, written nor replaced.
class RecordFile final : public RecordStore {
public:
    explicit RecordFile(std::string path = "rekord.dat",
                        TemporaryNaming naming = TemporaryNaming::UnnamedWherePossible);

    RecordEntry readRecord() override;
    // Replaces the file whole: a failed write leaves the previous record in place.
    void writeRecord(std::string_view holderName, Single bestScore) override;
    void writeDefaultRecord() override;

private:
    [[nodiscard]] std::string readBytes() const;
    void writeBytes(const std::string& bytes) const;
    void replaceRegularFile(const std::string& bytes, const struct stat* previous,
                            Descriptor* previousFile) const;
    void writeInPlace(Descriptor& file, const std::string& bytes) const;

    [[noreturn]] void failReading(int errnoValue, bool opening) const;
    [[noreturn]] void failWriting(int errnoValue) const;

    std::string path_;
    TemporaryNaming naming_;
};

}  // namespace zep
