/*
 * Checks from a table that directoryPart returns the path's text unchanged up to and including its
 * last slash, and that directoryToOpen returns the same text, or "." where it is empty.
 */
#include <gtest/gtest.h>

#include "recordfile/PathDirectory.hpp"

namespace zep {
namespace {

TEST(PathDirectoryTest, TheDirectoryIsAllUpToTheLastSlashAndABareNameLiesInTheCurrentOne) {
    struct Case {
        const char* path;
        const char* part;
        const char* toOpen;
    };
    const Case cases[] = {
        {"rekord.dat", "", "."},
        {"games/rekord.dat", "games/", "games/"},
        {"/var/games/zep/rekord.dat", "/var/games/zep/", "/var/games/zep/"},
        {"/rekord.dat", "/", "/"},
        {"games//rekord.dat", "games//", "games//"},
        {"games/", "games/", "games/"},
        {"", "", "."},
    };
    // Doubled slashes stay as written: "games//rekord.dat" gives "games//".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(directoryPart(c.path), c.part);
        EXPECT_EQ(directoryToOpen(c.path), c.toOpen);
    }
}

}  // namespace
}  // namespace zep
