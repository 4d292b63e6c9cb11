#include <gtest/gtest.h>

#include <string>

#include "core/ProgramError.hpp"

namespace zep {
namespace {

// The report shows the error's message and where it happened; a number the program does not
// know still gets a message.
TEST(ProgramErrorTest, CarriesItsNumberPlaceAndMessage) {
    struct Case {
        int number;
        const char* message;
    };
    const Case cases[] = {
        {error::Overflow, "Overflow"},
        {error::FileNotFound, "File not found"},
        {error::PathFileAccess, "Path/File access error"},
        {0, "Unprintable error"},
        {7, "Unprintable error"},
        {-1, "Unprintable error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(errorMessage(c.number), c.message);
        const ProgramError e(c.number, "reading the record");
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.where(), "reading the record");
        EXPECT_STREQ(e.what(), c.message);
    }
}

}  // namespace
}  // namespace zep
