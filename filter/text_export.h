#pragma once
// Saving FilterWindow's 编辑框1 as a GBK text file.

#include "form/form_model.h"
#include "text/text.h"

#include <string>

namespace kw {

// The click handler of FilterWindow's 按钮1 (GUI thread).
void exportText(FormModel& form, WindowRef filterWindow);

// Writes all of data to the file named as the system names it, creating it
// or replacing it whole: the data goes to a new file in the same folder,
// flushed to the disk, which then takes the name in one step, so that a
// failure at any point leaves the old file as it was and no partial file
// behind. On failure returns false and, when asked, the system's reason
// (GBK).
bool writeFile(std::string_view path, const Bytes& data, std::string* reason = nullptr);

} // namespace kw
