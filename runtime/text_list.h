#pragma once
// An ordered, growable list of Text members at positions 1 to count. It owns
// its members; appending stores a copy. Members are only ever added at the
// end; a list that has to change otherwise is replaced by a new one.

#include "text/text.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kw {

class TextList {
public:
    std::int32_t count() const { return static_cast<std::int32_t>(members_.size()); }
    void append(std::string_view text);
    // Raises fatal error 4 below position 1 and 1 past the end, in that order.
    const Text& member(std::int32_t position) const;
    void release();

    // Plain access for callers that only walk the list.
    const std::vector<Text>& members() const { return members_; }

private:
    std::vector<Text> members_;
};

std::int32_t listCount(const TextList& list);
void listAppend(TextList& list, std::string_view text);
Text listMember(const TextList& list, std::int32_t position);
void listRelease(TextList& list);

// The pieces of text between its delimiters, each a member of a new list.
// A delimiter is found only where a character begins, counting double-byte
// characters from the text's first byte. delimiter omitted means ",";
// limit omitted means no limit.
TextList splitText(std::string_view text, std::optional<std::string_view> delimiter = std::nullopt,
                   std::optional<std::int32_t> limit = std::nullopt);

// The lines of a text: the pieces between its line breaks (CR LF), with the
// piece after the last one when it is not empty, as splitText gives them,
// but with each line break found byte for byte. No GBK character ends with
// a CR, so a line break stands where it seems to even after a byte that
// begins no whole character; the result box's duplicate check reads its
// lines the same way.
TextList splitLines(std::string_view text);

} // namespace kw
