#pragma once
// ASCII letters without regard to case, and ASCII white space, for the
// names and values of HTTP and HTML that are ASCII whatever the page's
// encoding. Every byte that is not an ASCII letter compares as it is, so a
// GBK byte never matches a letter of another case.

#include <algorithm>
#include <string_view>

namespace kw {

constexpr char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Space, tab, CR, LF and form feed: the white space of HTML, which holds
// that of HTTP.
constexpr bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool sameIgnoringAsciiCase(char a, char b)
{
    return asciiLower(a) == asciiLower(b);
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameIgnoringAsciiCase);
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

constexpr bool containsIgnoringAsciiCase(std::string_view text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(), sameIgnoringAsciiCase) != text.end();
}

// Where word first stands in text, letters compared without case; npos
// when it does not.
constexpr std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view word)
{
    const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(), sameIgnoringAsciiCase);
    return at == text.end() && !word.empty() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

// text without the ASCII white space at either end.
constexpr std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace kw
