/*
 * Writes a SavedRun as lines of "name number", with each text's bytes after the line that gives
 * its length, closed by an FNV-1a check over everything before the check line. The Reader reads
 * the same fields back in the same order. It fails at the first name, number or length that does
 * not fit, and readSavedRun returns a run only after the check matches and nothing follows it.
 */
#include "mining/run/saved_run.h"

#include "runtime/text_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kw {

namespace {

// Each field on a line of its own: a name, a space and a number; a text's
// number is its length, and its bytes follow on the next line, whatever
// they are. The last line checks every byte before it.
constexpr std::string_view Heading = "kwtool saved run 2\n";
constexpr std::string_view CheckName = "check";

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the FNV prime,
// starting from the offset basis.
std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

class Writer {
public:
    void number(std::string_view name, std::uint64_t value)
    {
        out_.append(name).append(" ").append(std::to_string(value)).append("\n");
    }
    void text(std::string_view name, std::string_view bytes)
    {
        number(name, bytes.size());
        out_.append(bytes).append("\n");
    }
    void texts(std::string_view name, const std::vector<Text>& members)
    {
        // Members go out with an empty name, so each length line starts with a space: a member
        // "abc" is written as " 3\nabc\n".
        number(name, members.size());
        for (const Text& member : members)
            text("", member);
    }
    void requests(std::string_view name, const std::deque<PendingRequest>& members)
    {
        number(name, members.size());
        for (const PendingRequest& member : members) {
            text("", member.keyword);
            // Read back as AllSourceKinds[n], so a kind comes back as itself only where its place
            // in that list equals this number.
            number("", static_cast<std::uint64_t>(member.source));
        }
    }
    std::string finish()
    {
        // The hash covers the heading and every field written before it, text bytes included; it
        // does not cover the check line itself.
        number(CheckName, fnv1a(out_));
        return std::move(out_);
    }

    std::string out_{Heading};
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool heading() { return take(Heading); }
    std::optional<std::uint64_t> number(std::string_view name)
    {
        if (!take(name) || !take(" "))
            return std::nullopt;
        std::uint64_t value = 0;
        // from_chars fails when there are no digits or when the value does not fit in 64 bits, and
        // either failure gives nullopt.
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc() || end == rest_.data())
            return std::nullopt;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        if (!take("\n"))
            return std::nullopt;
        return value;
    }
    std::optional<Text> text(std::string_view name)
    {
        const auto length = number(name);
        // The test is >= and not >, because the length must leave room for the line end after the
        // bytes; a length that runs to or past the end fails before substr.
        if (!length || *length >= rest_.size())
            return std::nullopt;
        Text bytes(rest_.substr(0, *length));
        rest_.remove_prefix(*length);
        if (!take("\n"))
            return std::nullopt;
        return bytes;
    }
    bool requests(std::string_view name, std::deque<PendingRequest>& members)
    {
        const auto count = number(name);
        // Each request needs at least seven bytes (" 0\n\n" for an empty keyword, then " 0\n"), so
        // a count above a sixth of what is left cannot fit and fails before anything is pushed.
        if (!count || *count > rest_.size() / 6)
            return false;
        for (std::uint64_t i = 0; i < *count; ++i) {
            auto keyword = text("");
            // When the keyword is missing, its source is not read, so the first failure ends the
            // whole list.
            std::optional<SourceKind> kind = keyword ? source("") : std::nullopt;
            if (!kind)
                return false;
            members.push_back({std::move(*keyword), *kind});
        }
        return true;
    }
    std::optional<SourceKind> source(std::string_view name)
    {
        const auto read = number(name);
        if (!read || *read >= AllSourceKinds.size())
            return std::nullopt;
        return AllSourceKinds[*read];
    }
    template <class Members> bool texts(std::string_view name, Members& members)
    {
        const auto count = number(name);
        // Each member takes at least three bytes: a digit and two line ends.
        if (!count || *count > rest_.size() / 3)
            return false;
        for (std::uint64_t i = 0; i < *count; ++i) {
            auto member = text("");
            if (!member)
                return false;
            members.push_back(std::move(*member));
        }
        return true;
    }
    bool int32(std::string_view name, std::int32_t& value, std::int32_t least)
    {
        const auto read = number(name);
        // Values above the int32 maximum are refused before the cast, so `least` only ever
        // compares a value that fits; place and iteration need at least 1, the counters at least
        // 0.
        if (!read || *read > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
            static_cast<std::int32_t>(*read) < least)
            return false;
        value = static_cast<std::int32_t>(*read);
        return true;
    }
    // The number of bytes read so far; readSavedRun uses it to take the prefix that the check
    // covers.
    std::size_t position(std::string_view whole) const { return whole.size() - rest_.size(); }
    bool atEnd() const { return rest_.empty(); }

private:
    bool take(std::string_view expected)
    {
        if (!rest_.starts_with(expected))
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    std::string_view rest_;
};

} // namespace

Bytes savedRunBytes(const SavedRun& run)
{
    Writer out;
    out.text("seed", run.seed);
    out.text("required", run.requiredText);
    out.text("box", run.resultBox);
    out.texts("keywords", run.keywords);
    out.text("keyword", run.state.keyword);
    out.number("source", static_cast<std::uint64_t>(run.state.source));
    out.number("place", static_cast<std::uint64_t>(run.state.place));
    out.number("iteration", static_cast<std::uint64_t>(run.state.iteration));
    out.requests("repeats", run.state.awaitingRepeat);
    out.number("asking-repeat", run.state.askingRepeat ? 1 : 0);
    out.number("failed", static_cast<std::uint64_t>(run.state.failedFetches));
    out.number("walls", static_cast<std::uint64_t>(run.state.wallsInRow));
    // paceDue and resting are not stored, so a run read back starts with paceDue false.
    return Bytes(out.finish());
}

std::optional<SavedRun> readSavedRun(std::string_view bytes)
{
    Reader in(bytes);
    SavedRun run;
    RunState& state = run.state;
    std::int32_t askingRepeat = 0;
    std::int32_t walls = 0;
    if (!in.heading())
        return std::nullopt;
    auto seed = in.text("seed");
    // Each text is read only if the one before it was, which keeps the reads in the order
    // savedRunBytes wrote them.
    auto required = seed ? in.text("required") : std::nullopt;
    auto box = required ? in.text("box") : std::nullopt;
    if (!box || !in.texts("keywords", run.keywords))
        return std::nullopt;
    auto keyword = in.text("keyword");
    const std::optional<SourceKind> source = keyword ? in.source("source") : std::nullopt;
    if (!source || !in.int32("place", state.place, 1) || !in.int32("iteration", state.iteration, 1) ||
        !in.requests("repeats", state.awaitingRepeat) || !in.int32("asking-repeat", askingRepeat, 0) ||
        askingRepeat > 1 || !in.int32("failed", state.failedFetches, 0) || !in.int32("walls", walls, 0))
        return std::nullopt;
    // The hash runs over bytes up to where "check " begins. If the check line is missing, number
    // gives nullopt, which compares unequal to expected, so the read fails.
    const std::uint64_t expected = fnv1a(bytes.substr(0, in.position(bytes)));
    // Bytes after the check line make the whole read fail.
    if (in.number(CheckName) != expected || !in.atEnd())
        return std::nullopt;
    run.seed = std::move(*seed);
    run.requiredText = std::move(*required);
    run.resultBox = std::move(*box);
    state.keyword = std::move(*keyword);
    state.source = *source;
    state.askingRepeat = askingRepeat == 1;
    state.wallsInRow = walls;
    // A run read back rests where it was kept, to go on from there.
    state.resting = true;
    return run;
}

std::size_t keywordsInBox(std::string_view box)
{
    const TextList lines = splitLines(box);
    // Lines are taken from splitLines, so a trailing line break adds no empty line; a box with the
    // lines "a", "" and "b" gives 2.
    return static_cast<std::size_t>(
        std::count_if(lines.members().begin(), lines.members().end(), [](const Text& line) { return !line.empty(); }));
}

} // namespace kw
