#pragma once
// A mining run as the program keeps it between two starts: what it was
// started with, what it found, and where it stands, so that a run the
// program did not finish can go on where it was and end as if never
// interrupted. Its bytes carry a check, so that a file cut short or
// damaged is never read as a run.

#include "mining/run/run_state.h"
#include "text/text.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kw {

struct SavedRun {
    Text seed;
    Text requiredText;
    // 编辑框2 as the run left it.
    Text resultBox;
    // The keyword list, member 1 first.
    std::vector<Text> keywords;
    RunState state;

    friend bool operator==(const SavedRun&, const SavedRun&) = default;
};

Bytes savedRunBytes(const SavedRun& run);
// nullopt for anything savedRunBytes did not make, or made and then damaged.
std::optional<SavedRun> readSavedRun(std::string_view bytes);

// How many keywords 编辑框2 holds: its lines that are not empty.
std::size_t keywordsInBox(std::string_view box);

} // namespace kw
