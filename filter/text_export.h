#pragma once
// Saving FilterWindow's 编辑框1 as a GBK text file.

#include "form/form_model.h"
#include "text/text.h"

#include <string>

namespace kw {

// The click handler of FilterWindow's 按钮1 (GUI thread).
void exportText(FormModel& form, WindowRef filterWindow);

// Creates or truncates the file, named as the system names it, and writes
// all of data. On failure returns false and, when asked, the system's reason
// (GBK).
bool writeFile(std::string_view path, const Bytes& data, std::string* reason = nullptr);

} // namespace kw
