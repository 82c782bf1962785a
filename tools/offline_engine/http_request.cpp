/*
 * Reads the parts of an HTTP request head the engine needs: target, path and query string of the
 * request line, one query parameter at a time, percent escapes, and header values by name.
 * Everything but percentDecoded returns views into the head passed in, so that head must outlive
 * them.
 */
#include "tools/offline_engine/http_request.h"

#include <algorithm>

namespace kw::engine {

namespace {

// The value of one hex digit in either case, or -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// ASCII-only case folding, enough for header names; ranges::equal also requires equal lengths.
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

RequestTarget requestTarget(std::string_view requestHead)
{
    // "GET /s?wd=... HTTP/1.0"
    const std::string_view requestLine = requestHead.substr(0, requestHead.find("\r\n"));
    // With no space, find gives npos and npos + 1 wraps to 0, which the check below treats as no
    // target.
    const std::size_t targetStart = requestLine.find(' ') + 1;
    const std::size_t targetEnd = requestLine.rfind(' ');
    RequestTarget parts;
    // Needs two separate spaces: "GET /s?wd=a HTTP/1.1" gives start 4, end 11 and target
    // "/s?wd=a"; a line with one space leaves all three parts empty.
    if (targetStart != 0 && targetEnd != std::string_view::npos && targetEnd > targetStart)
        parts.target = requestLine.substr(targetStart, targetEnd - targetStart);
    std::string_view local = parts.target;
    if (local.starts_with("http://")) // the absolute form a proxy would get
        local.remove_prefix(std::min(local.size(), local.find('/', 7)));
    const std::size_t questionMark = local.find('?');
    parts.path = local.substr(0, questionMark);
    if (questionMark != std::string_view::npos)
        parts.queryString = local.substr(questionMark + 1);
    return parts;
}

std::optional<std::string_view> queryParameter(std::string_view queryString, std::string_view key)
{
    while (!queryString.empty()) {
        const std::size_t amp = queryString.find('&');
        const std::string_view pair = queryString.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // The first pair whose key matches wins; keys are compared undecoded, and a bare "wd"
        // without '=' counts as present with an empty value.
        if (pair.substr(0, eq) == key)
            return eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (amp == std::string_view::npos)
            break;
        queryString.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is copied as it is, so "%4" and "%zz" stay; "%E6"
        // becomes the single byte 0xE6.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> headerValues(std::string_view requestHead, std::string_view name)
{
    std::vector<std::string_view> values;
    // Scanning starts at the first CRLF, so the request line is never read as a header.
    std::size_t lineStart = requestHead.find("\r\n");
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        // The last line has no CRLF: substr with npos takes it to the end, and lineEnd npos then
        // ends the loop.
        const std::size_t lineEnd = requestHead.find("\r\n", lineStart);
        const std::string_view line = requestHead.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        // Lines without a colon, such as the blank line closing the head, are skipped.
        if (colon != std::string_view::npos && sameIgnoringCase(line.substr(0, colon), name))
            values.push_back(trimmed(line.substr(colon + 1)));
        lineStart = lineEnd;
    }
    return values;
}

} // namespace kw::engine
