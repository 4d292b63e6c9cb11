#pragma once

#include <string>
#include <string_view>

#include "records/RecordStore.hpp"

namespace zep {

// The record kept in a file, by default "rekord.dat" in the current directory (taken anew at
// each opening). The file is open only inside one call.
class RecordFile final : public RecordStore {
public:
    explicit RecordFile(std::string path = "rekord.dat");

    RecordEntry readRecord() override;
    // Replaces the file whole: a failed write leaves the previous record in place.
    void writeRecord(std::string_view holderName, Single bestScore) override;
    void writeDefaultRecord() override;

private:
    [[nodiscard]] std::string readBytes() const;
    void writeBytes(const std::string& bytes) const;
    void replaceRegularFile(const std::string& target, const std::string& bytes,
                            const unsigned* keptMode) const;
    void writeInPlace(const std::string& target, const std::string& bytes) const;
    void writeToSpecialFile(const std::string& target, const std::string& bytes) const;
    [[nodiscard]] std::string finalTarget() const;

    [[noreturn]] void failReading(int errnoValue, bool opening) const;
    // `target` is the file being written, whose directory may be missing.
    [[noreturn]] void failWriting(int errnoValue, const std::string& target) const;

    std::string path_;
};

}  // namespace zep
