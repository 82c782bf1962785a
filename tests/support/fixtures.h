/*
 * readFixture joins the KW_TEST_FIXTURES macro's folder with the relative path and returns the
 * file's bytes unchanged, since binary mode leaves line endings alone. A file that cannot be
 * opened throws, naming the full path.
 */
#pragma once
// Files of tests/fixtures, read whole.

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kw::test {

inline std::string readFixture(std::string_view relativePath)
{
    const std::string path = std::string(KW_TEST_FIXTURES) + "/" + std::string(relativePath);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing fixture " + path);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace kw::test
