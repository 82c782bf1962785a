// The read size a response asks for through its Content-Length: the rule,
// and where a response's head puts the value it is read from.
#include "support/read_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

// A nullopt contentLength stands for a response without the header; readSize is the number of
// bytes asked for.
struct ReadSizeCase {
    std::optional<std::string> contentLength;
    std::int32_t readSize;
};

TEST(ReadSize, FollowsTheAnnouncedLength)
{
    // The rule, from the table: a missing, non-positive or unreadable value gives 10240. A
    // positive n gives n + 1, capped at 102400, so "3000" gives 3001 and "102399" gives 102400.
    // Leading blanks and a plus sign are accepted, and trailing junk is ignored.
    const std::vector<ReadSizeCase> cases = {
        {std::nullopt, 10240},
        {"0", 10240},
        {"-5", 10240},
        {"abc", 10240},
        {"", 10240},
        {"1", 2},
        {"3000", 3001},
        {"  3000xyz", 3001},
        {"+3000", 3001},
        {"102399", 102400},
        {"102400", 102400},
        {"500000", 102400},
        {"99999999999999999999999999", 102400},
        // 32 bytes do not fit the value buffer with its NUL: unreadable.
        {std::string(26, '0') + "12345", 12346},
        {std::string(27, '0') + "12345", 10240},
        {"  " + std::string(24, '0') + "12345", 12346},
        {"  " + std::string(25, '0') + "12345", 10240},
    };
    // Leading blanks count toward the buffer: 2 + 24 + 5 = 31 bytes fit, while 2 + 25 + 5 = 32 do
    // not.
    for (const ReadSizeCase& c : cases)
        EXPECT_EQ(test::readSizeFor(c.contentLength), c.readSize) << c.contentLength.value_or("(absent)");
}

TEST(ReadSize, IsReadFromTheFirstContentLengthOfAWholeHead)
{
    const struct {
        const char* name;
        std::string sent;
        std::int32_t readSize;
    } cases[] = {
        {"nothing", "", 0},
        {"no whole status line", "HTTP/1.0 200 OK", 0},
        {"no status line", "Content-Length: 5\r\n\r\nhello", 0},
        {"no Content-Length", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nhello", 10240},
        {"a Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 6},
        {"any case, blanks around", "HTTP/1.0 200 OK\r\ncontent-LENGTH: \t 5 \t\r\n\r\nhello", 6},
        {"the first of two", "HTTP/1.0 200 OK\r\nContent-Length: abc\r\nContent-Length: 5\r\n\r\nhello", 10240},
        {"cut inside its line", "HTTP/1.0 200 OK\r\nContent-Length: 5", 10240},
        {"in the body", "HTTP/1.0 200 OK\r\n\r\nContent-Length: 5\r\n", 10240},
    };
    // Reading starts only after a status line ending in CRLF; without one the result is 0. The
    // name matches in any case, and blanks and tabs around the value are dropped. Only the first
    // Content-Length counts, even when it is unreadable. A header cut before its CRLF, or one
    // after the blank line, is not read.
    for (const auto& c : cases)
        EXPECT_EQ(test::readSizeOfResponse(c.sent), c.readSize) << c.name;
}

} // namespace
} // namespace kw
