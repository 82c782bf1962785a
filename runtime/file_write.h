#pragma once
// Writing a whole file so that it is never seen half written: the data goes
// to a new file in the same folder, flushed to the disk, which then takes
// the name in one step. A failure at any point leaves the old file as it
// was and no partial file behind.

#include "text/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

enum class ExistingFile { replace, keep };

// Writes all of data to the file named as the system names it, creating it
// or (with `replace`) replacing it whole; a link to a file leads to the file
// it names, a device or a pipe takes the bytes straight. On failure returns
// false and, when asked, the system's reason (GBK).
bool writeFileAs(const std::string& path, const Bytes& data, ExistingFile existing, std::string* reason = nullptr);

// The whole content of a regular file; nullopt when it cannot be read.
std::optional<Bytes> readWholeFile(const std::string& path);

} // namespace kw
