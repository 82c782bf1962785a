#pragma once
// The page writers of the eras, behind eraPage. What they are given is
// already in the era's encoding.

#include <string>
#include <vector>

namespace kw::engine {

struct PageWords {
    std::string query;                // as the page shows it (not empty)
    std::vector<std::string> related; // none: the page has no block
    std::string filler;               // stands before the block
};

std::string page2008(const PageWords& words);
std::string page2019(const PageWords& words);
std::string page2026(const PageWords& words);

std::string homePage2008();
std::string homePage2019();
std::string homePage2026();

} // namespace kw::engine
