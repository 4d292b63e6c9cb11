/*
 * Checks how charset names are recognised and which input encoding each selects, then runs the
 * same functions on the charset of a locale set through the environment. That last test changes
 * LC_ALL for the whole process, so it has to put the variable back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/LocaleCharset.hpp"

namespace zep {
namespace {

TEST(LocaleCharset, OnlyAUtf8CharsetIsUtf8) {
    for (const char* name : {"UTF-8", "utf8", "UTF8", "utf-8"})
        EXPECT_TRUE(isUtf8Charset(name)) << name;
    for (const char* name : {"ANSI_X3.4-1968", "ISO-8859-1", "UTF-16", "", "UTF-8x"}) {
        EXPECT_FALSE(isUtf8Charset(name)) << name;
    }
}

TEST(LocaleCharset, GivesTheInputEncodingOfEachCharset) {
    struct Case {
        std::string_view charset;
        InputEncoding encoding;
    };
    // Spelling varies in case and hyphens. "ISO-8859-150" must not pass for "ISO-8859-15" by its
    // prefix, and names outside the known ones, the empty one included, fall back to Ascii.
    const Case cases[] = {
        {"UTF-8", InputEncoding::Utf8},           {"utf8", InputEncoding::Utf8},
        {"ISO-8859-1", InputEncoding::Latin1},    {"ISO8859-1", InputEncoding::Latin1},
        {"iso88591", InputEncoding::Latin1},      {"ISO-8859-15", InputEncoding::Latin9},
        {"ANSI_X3.4-1968", InputEncoding::Ascii}, {"US-ASCII", InputEncoding::Ascii},
        {"ISO-8859-2", InputEncoding::Ascii},     {"KOI8-R", InputEncoding::Ascii},
        {"ISO-8859-150", InputEncoding::Ascii},   {"", InputEncoding::Ascii},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inputEncodingOfCharset(c.charset), c.encoding) << c.charset;
    }
}

// The locale is read from the environment; the program's own is left as it was.
TEST(LocaleCharset, ReadsTheEnvironmentsLocaleAndLeavesTheProgramsOwn) {
    // NOLINTBEGIN(concurrency-mt-unsafe): the test runs on one thread
    const char* before = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("LC_ALL", "C", 1);
    // A null locale only queries the current setting; the copy is needed because a later setlocale
    // call may overwrite the returned string.
    const std::string own = std::setlocale(LC_CTYPE, nullptr);
    EXPECT_FALSE(isUtf8Charset(charsetOfLocale()));
    EXPECT_EQ(inputEncodingOfCharset(charsetOfLocale()), InputEncoding::Ascii);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), own);
    // Tests the pointer rather than the saved text, since an unset variable and an empty one both
    // leave that text empty.
    if (before != nullptr) {
        ::setenv("LC_ALL", saved.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    // NOLINTEND(concurrency-mt-unsafe)
}

}  // namespace
}  // namespace zep
