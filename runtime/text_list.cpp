/*
 * Keeps a 1-based list of texts whose out-of-range access is fatal, with free functions over it
 * and two splitters that cut a text into a new list.
 */
#include "runtime/text_list.h"

#include "runtime/fatal_error.h"
#include "runtime/memory.h"
#include "text/gbk_texts.h"

#include <algorithm>
#include <cstring>

namespace kw {

void TextList::append(std::string_view text)
{
    // Reported as the bytes of the new member plus the slot that holds it.
    withAllocationCheck(text.size() + sizeof(Text), [&] { members_.emplace_back(text); });
}

const Text& TextList::member(std::int32_t position) const
{
    // A position of 0 or below raises code 4 and one past count raises code 1; member 1 is
    // members_[0].
    if (position < 1)
        raiseFatalError(4, gbk::IndexBelowOne);
    if (position > count())
        raiseFatalError(1, gbk::IndexAboveRange);
    return members_[static_cast<std::size_t>(position - 1)];
}

void TextList::release()
{
    std::vector<Text>().swap(members_);
}

std::int32_t listCount(const TextList& list)
{
    return list.count();
}

void listAppend(TextList& list, std::string_view text)
{
    list.append(text);
}

Text listMember(const TextList& list, std::int32_t position)
{
    const Text& member = list.member(position);
    // The copy is made under the allocation check, so a failure reports the member's length.
    return withAllocationCheck(member.size(), [&] { return member; });
}

void listRelease(TextList& list)
{
    list.release();
}

TextList splitText(std::string_view text, std::optional<std::string_view> delimiter, std::optional<std::int32_t> limit)
{
    TextList pieces;
    const std::string_view delim = delimiter.value_or(",");
    std::optional<std::int32_t> remaining;
    if (limit)
        remaining = std::max(*limit, 0);
    // A limit of zero or below is clamped to 0 and gives an empty list, as an empty text does.
    if (text.empty() || remaining == 0)
        return pieces;
    if (delim.empty()) {
        pieces.append(text);
        return pieces;
    }

    const std::size_t d = delim.size();
    std::size_t q = 0;
    std::size_t p = 0;
    while (p + d <= text.size()) {
        if (std::memcmp(text.data() + p, delim.data(), d) == 0) {
            pieces.append(text.substr(q, p - q));
            p += d;
            q = p;
            // Example: "a,b,c" with limit 2 gives "a" and "b", and the rest, "c", is dropped,
            // because the function returns as soon as the limit is reached.
            if (remaining && --*remaining == 0)
                return pieces;
        } else {
            // Steps a whole character at a time, so a delimiter is never matched from inside a
            // multibyte character.
            p += static_cast<std::size_t>(characterWidth(static_cast<unsigned char>(text[p])));
        }
    }
    // A trailing delimiter adds no empty last piece: "a," gives only "a".
    if (q < text.size())
        pieces.append(text.substr(q));
    return pieces;
}

TextList splitLines(std::string_view text)
{
    TextList lines;
    std::size_t from = 0;
    for (std::size_t end = text.find(LineBreak); end != std::string_view::npos; end = text.find(LineBreak, from)) {
        lines.append(text.substr(from, end - from));
        from = end + LineBreak.size();
    }
    if (from < text.size())
        lines.append(text.substr(from));
    return lines;
}

} // namespace kw
