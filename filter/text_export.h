#pragma once
// Saving FilterWindow's 编辑框1 as a GBK text file.

#include "form/form_model.h"
#include "text/text.h"

#include <string>

namespace kw {

// The click handler of FilterWindow's 按钮1 (GUI thread).
void exportText(FormModel& form, WindowRef filterWindow);

// writeFileAs, creating the file or replacing it whole.
bool writeFile(std::string_view path, const Bytes& data, std::string* reason = nullptr);

} // namespace kw
